// What one compile run finds and produces, and how every stage sees a run.
// RunState holds the project files found, the tables it fills, the compile
// log and the cancel flag; the core owns one for its whole life, so the
// tables keep the last run's results until the next run starts. A stage
// takes a CompileRun: that state, the run's options (read only), the hooks
// to whoever drives it and the runner its builds go through.
#pragma once

#include <string>
#include <vector>

#include "app/progress.h"
#include "app/run_hooks.h"
#include "tornel/compile/build_step.h"
#include "tornel/compile/error_report.h"
#include "tornel/compile/output_capture.h"
#include "tornel/dataset/mem_table.h"
#include "tornel/driver/run_options.h"
#include "tornel/driver/run_report.h"

namespace tornel {

// The application's title: the caption of the run's boxes.
inline constexpr char kTituloAplicacion[] = "Utilitario de compilación Masiva Morvel HCM";

struct RunState {
  RunState();

  // The project files found, in search order; the pair analysis removes the
  // servers it pairs from gSlServProy.
  std::vector<std::string> gSlClieProy;
  std::vector<std::string> gSlServProy;
  std::string first_client;  // the first of each kind, for the hand-off
  std::string first_server;

  // What the run fills.
  MemTable CdsGrpFuente;
  ErrorTable errores;
  CompileLog MmoLogComp;
  RunReport report;      // for the build job: Tornel.json, Tornel.junit.xml
  std::string logs_dir;  // each build's own log goes here; none when empty

  // True whenever no run is going on, and once the user cancelled.
  bool FCancelProc = true;

  // Empties the tables and the log of the last run.
  void ClearResults();
  // Sets the cancel flag; the Cancel button is usable exactly while it is
  // false.
  void SetCancelProc(bool Value, const app::RunHooks& hooks);
};

class CompileRun {
 public:
  CompileRun(const RunOptions& options, RunState& state, const app::RunHooks& hooks, BuildRunner& runner)
      : options(options), state(state), hooks(hooks), runner(runner) {}

  const RunOptions& options;
  RunState& state;
  const app::RunHooks& hooks;
  BuildRunner& runner;

  void SetCancelProc(bool Value) const { state.SetCancelProc(Value, hooks); }
  // The progress display of a loop of count items, already showing message;
  // none when the run shows no progress.
  app::ProgressScope StartProgress(int count, const std::string& message) const;
  // One status line, and a pump so a window shows what the line reports.
  void Status(const std::string& line) const;
  // What the single-project build step needs.
  BuildTools Tools() const;
};

}  // namespace tornel
