// What the main window holds below its widgets: the saved parameters of a
// compile run, the project-properties table, and the run itself, unattended
// (CompilarParametros) or started by the Accept button (RunFromWindow).
// The window owns one and shows its state; an unattended run drives it
// alone. All of it runs on one thread; long steps call the pump hook so a
// window stays live.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_hooks.h"
#include "tornel/dataset/mem_table.h"
#include "tornel/driver/run_options.h"
#include "tornel/driver/run_state.h"
#include "tornel/settings/xml_ini_file.h"

namespace tornel {

class TornelCore {
 public:
  // Loads the saved parameters and the project-properties table that lie
  // beside exe_path (its ".xml" and "_cdsProjProp.xml" files). A table file
  // that cannot be loaded is shown as an error. hooks.dialogs is required.
  TornelCore(std::string exe_path, app::RunHooks hooks);
  ~TornelCore();
  TornelCore(const TornelCore&) = delete;
  TornelCore& operator=(const TornelCore&) = delete;

  // Saves the table file and then the parameters; an error is shown and the
  // remaining steps skipped. Answers whether everything was saved.
  bool FormDestroy();

  // The unattended run, with the saved options or with the run's own copy
  // of them. Returns when the run reached its end; a failure that escaped
  // the run is thrown after the text error report was written.
  void CompilarParametros(const std::string& pStDirectorio, int32_t pSmProdVer,
                          const std::string& pStModVersion);
  void CompilarParametros(const TornelOptions& own, const std::string& pStDirectorio, int32_t pSmProdVer,
                          const std::string& pStModVersion);

  // The run of the Accept button, once the window has asked whether the
  // program filter applies. Shows its summary (or why it did not start)
  // through the dialogs hook.
  enum class Outcome {
    kNotStarted,  // checks failed, or a run is already in progress
    kWithErrors,  // "&Errores" becomes usable
    kCancelled,
    kSucceeded,
    kFailed,  // a failure escaped the run
  };
  struct WindowRunResult {
    Outcome outcome = Outcome::kNotStarted;
    bool focus_directory = false;  // the directory field was not a folder
  };
  WindowRunResult RunFromWindow(bool pBoAplicarFiltro);
  bool Running() const { return running_; }

  // A new source folder empties the results of the last run (refused while
  // a run is in progress).
  void EdtRutFuenChange();
  void SetCancelProc(bool Value);
  bool CancelProc() const { return run.FCancelProc; }

  // The parameters the window shows and edits, loaded from and saved to the
  // settings file; a run takes a copy.
  TornelOptions options;
  // The range of the product version: this year's two digits to four more.
  int product_version_min = 0;
  int product_version_max = 0;
  // The project properties; the rows that apply go with a run's options.
  MemTable cdsProjProp;

  // What the runs find and produce: the tables and log of the last run.
  RunState run;
  // How the stages see a run of this core with options.
  CompileRun StagesWith(const RunOptions& options) { return {options, run, hooks_, runner_}; }

  // The copy a run takes of own, with what belongs to every run of this
  // core: the build script's folder and the project properties that apply.
  RunOptions OptionsForRun(const TornelOptions& own) const;

  const std::string& SettingsFile() const { return settings_file_; }
  const std::string& TableFile() const { return table_file_; }
  const std::string& ReportFile() const { return report_file_; }
  // The run's whole compile log, replaced at each run.
  const std::string& LogFile() const { return log_file_; }
  // For build jobs: each build's own log (a folder), the run's results and
  // its table of builds, replaced at each run.
  const std::string& LogsDir() const { return logs_dir_; }
  const std::string& JsonFile() const { return json_file_; }
  const std::string& JUnitFile() const { return junit_file_; }

 private:
  void Error(const std::string& text) const;
  // The stages over directory, with the log files open.
  void LoggedStages(const CompileRun& compile, const std::string& directory);
  // The run's record for build jobs: begun at the run's start, ended and
  // written with the run's options when the run ends.
  void BeginReport();
  void EndReport(const RunOptions& options, std::optional<int> exit_status, bool failed);

  std::string exe_path_;
  std::string settings_file_;
  std::string table_file_;
  std::string report_file_;
  std::string log_file_;
  std::string logs_dir_;
  std::string json_file_;
  std::string junit_file_;
  std::unique_ptr<TMXmlIniFile> FIniFile;
  app::RunHooks hooks_;
  ProcessRunner runner_;
  bool running_ = false;
};

}  // namespace tornel
