// Everything one compile run works on, in one plain object that every stage
// takes explicitly: the parameters the run was started with, the project
// files it found, the tables it fills, the compile log, the cancel flag and
// the hooks to whoever drives it. The core owns one for its whole life; the
// tables keep the last run's results until the next run starts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/progress.h"
#include "app/run_hooks.h"
#include "tornel/compile/build_step.h"
#include "tornel/compile/error_report.h"
#include "tornel/compile/output_capture.h"
#include "tornel/driver/run_report.h"
#include "tornel/settings/mem_table.h"

namespace tornel {

// The application's title: the caption of the run's boxes.
inline constexpr char kTituloAplicacion[] = "Utilitario de compilación Masiva Morvel HCM";

struct RunState {
  // gStCompilador: Tornel's folder with a trailing delimiter, where the
  // build script lies.
  explicit RunState(std::string compiler_dir);

  // What the run was started with.
  int32_t gSmVerProduct = 0;  // 0 to 65535, the range of a version field
  bool FModVersion = false;   // write the new versions into the project files
  bool FBoFiltProj = false;   // the program filter applies
  std::vector<std::string> FSlFiltProj;
  bool gBoMostrarProgreso = false;  // progress windows, in a run from the window
  bool chkVerRelease = true;        // "Inc. Release"
  bool chkVerBuild = false;         // "Build"
  int sedVerBuild = 99;             // the build number with "Build"
  const MemTable* cdsProjProp = nullptr;  // the project properties applied to pairs
  // Builds run at once; 1 builds one project after the other.
  int simultaneous = 1;
  std::string gStCompilador;

  // Built in at window creation.
  std::vector<std::string> FValidPackages;
  std::vector<std::string> FIgnoreProjs;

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
  // Runs the build script; a test may put a fake in its place.
  std::unique_ptr<BuildRunner> build_runner = std::make_unique<ProcessRunner>();

  // True whenever no run is going on, and once the user cancelled.
  bool FCancelProc = true;
  app::RunHooks hooks;

  // Sets the cancel flag; the Cancel button is usable exactly while it is
  // false.
  void SetCancelProc(bool Value);
  bool ProyectoEnFiltro(std::string_view code) const;
  // Empties the tables and the log of the last run.
  void ClearResults();
  // The progress display of a loop of count items, already showing message;
  // none when the run shows no progress.
  app::ProgressScope StartProgress(int count, const std::string& message) const;
  // One status line, and a pump so a window shows what the line reports.
  void Status(const std::string& line) const;
  // What the single-project build step needs.
  BuildTools Tools();
};

}  // namespace tornel
