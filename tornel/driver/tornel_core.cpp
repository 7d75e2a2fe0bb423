/*
 * Runs a compile for the main window or unattended, around the stages that RunStages carries out.
 * Both entry points mark the run as in progress, clear the last results, build a RunOptions copy,
 * enable cancel, begin the run report, run the stages with the log files open, and end the report,
 * which writes the JSON and JUnit files. The unattended run records start problems as error rows
 * and rethrows escaped failures after writing its reports. The window run shows problems and its
 * summary in dialogs. All paths derive from the executable's path by changing its extension.
 */
#include "tornel/driver/tornel_core.h"

#include "base/dates.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tornel/compile/build_step.h"
#include "tornel/compile/error_report.h"
#include "tornel/dataset/table_file.h"
#include "tornel/driver/compile_run.h"
#include "tornel/driver/tables.h"

namespace tornel {
namespace {

constexpr const char* kSection = "INIC";
constexpr const char* kSinRsvars =
    "El archivo Batch RSVARS.bat no fue encontrado en el directorio de la aplicación. Valide por "
    "favor.";
constexpr const char* kDirectorioInvalido = "El directorio ingresado no es válido o no existe.";

// Marks a run in progress for its whole extent, whatever way it ends.
class RunScope {
 public:
  // The constructor sets the flag and the destructor clears it, so an exception that leaves a run
  // still marks it as finished.
  explicit RunScope(bool& running) : running_(running) { running_ = true; }
  ~RunScope() { running_ = false; }

 private:
  bool& running_;
};

// Why a run cannot start over directory; none when it can.
const char* StartProblem(const std::string& compiler_dir, const std::string& directory) {
  // The build script is checked first, so a missing script is reported even when the folder is bad
  // too; RunFromWindow compares the returned pointer with kDirectorioInvalido to decide whether to
  // focus the directory field.
  if (!platform::FileExists(BuildScript(compiler_dir))) return kSinRsvars;
  if (!platform::DirectoryExists(directory)) return kDirectorioInvalido;
  return nullptr;
}

}  // namespace

TornelCore::TornelCore(std::string exe_path, app::RunHooks hooks)
    : cdsProjProp(MakeCdsProjProp()), exe_path_(std::move(exe_path)), hooks_(std::move(hooks)) {
  // For example, an executable ".../bin/Tornel" gives Tornel.xml, Tornel_cdsProjProp.xml,
  // Tornel.txt, Tornel.log, Tornel.logs, Tornel.json and Tornel.junit.xml in the same folder.
  settings_file_ = platform::ChangeFileExt(exe_path_, ".xml");
  table_file_ = platform::ChangeFileExt(exe_path_, "_" + cdsProjProp.Name() + ".xml");
  report_file_ = platform::ChangeFileExt(exe_path_, ".txt");
  log_file_ = platform::ChangeFileExt(exe_path_, ".log");
  logs_dir_ = platform::ChangeFileExt(exe_path_, ".logs");
  json_file_ = platform::ChangeFileExt(exe_path_, ".json");
  junit_file_ = platform::ChangeFileExt(exe_path_, ".junit.xml");
  // Cancel starts true, meaning no run is going on, and the hook disables the Cancel button.
  SetCancelProc(true);

  FIniFile = std::make_unique<TMXmlIniFile>(settings_file_);
  // For a two-digit year of 24, the allowed product versions run from 24 to 28.
  const int year = base::CurrentTwoDigitYear();
  product_version_min = year;
  product_version_max = year + 4;
  options = ReadOptions(*FIniFile, product_version_min, product_version_max);
  try {
    CargarTablaXml(cdsProjProp, table_file_);
    // Defaults are seeded only when the table loaded with no rows; a load that throws leaves the
    // table without them.
    if (cdsProjProp.RecordCount() == 0) AppendDefaultProperties(cdsProjProp);
  } catch (const std::exception& e) {
    // The window opens with an empty table this time; the next start,
    // without the file, seeds the defaults again.
    Error(e.what());
  }
}

TornelCore::~TornelCore() = default;

void TornelCore::Error(const std::string& text) const { hooks_.dialogs->Error(kTituloAplicacion, text); }

void TornelCore::SetCancelProc(bool Value) { run.SetCancelProc(Value, hooks_); }

// The steps run in order and the first exception skips the rest, so a failed table save leaves the
// settings file unwritten.
bool TornelCore::FormDestroy() {
  try {
    GuardarTablaXml(cdsProjProp, table_file_);
    WriteOptions(*FIniFile, options);
    FIniFile->UpdateFile();
    return true;
  } catch (const std::exception& e) {
    Error(e.what());
    return false;
  }
}

void TornelCore::EdtRutFuenChange() {
  // A stage of a running run may still be filling these tables, so a folder change then is
  // ignored.
  if (running_) return;
  run.ClearResults();
}

RunOptions TornelCore::OptionsForRun(const TornelOptions& own) const {
  RunOptions o(own);
  // The build script is looked for in this folder, the executable's own.
  o.gStCompilador = platform::ExtractFilePath(exe_path_);
  o.TakeProperties(cdsProjProp);
  return o;
}

void TornelCore::CompilarParametros(const std::string& pStDirectorio, int32_t pSmProdVer,
                                    const std::string& pStModVersion) {
  CompilarParametros(options, pStDirectorio, pSmProdVer, pStModVersion);
}

void TornelCore::CompilarParametros(const TornelOptions& own, const std::string& pStDirectorio,
                                    int32_t pSmProdVer, const std::string& pStModVersion) {
  // Unlike RunFromWindow, this entry does not check for a run already in progress.
  RunScope scope(running_);
  if (platform::FileExists(report_file_)) {
    // An old report left in place would read as this run's errors.
    const platform::Status deleted = platform::DeleteFile(report_file_);
    if (!deleted.ok())
      Error("No se pudo borrar el reporte anterior " + report_file_ + ": " + deleted.message());
  }
  run.ClearResults();
  RunOptions o = OptionsForRun(own);
  o.product_version = pSmProdVer;
  // Only an exact "S" turns version modification on; "s" or "N" leave it off.
  o.FModVersion = pStModVersion == "S";
  // A folder that does not exist is kept as given, and StartProblem reports it below.
  o.source_folder =
      platform::DirectoryExists(pStDirectorio) ? platform::ExpandFileName(pStDirectorio) : pStDirectorio;
  const CompileRun compile = StagesWith(o);
  run.gSlClieProy.clear();
  run.gSlServProy.clear();
  // From here on a cancel sets the flag back to true; EndReport reads it to mark the run as
  // cancelled.
  compile.SetCancelProc(false);
  BeginReport();

  // The text report is written only when there are errors; the exit status is 1 after an escaped
  // failure, else 0.
  auto final_step = [&](bool failed) {
    if (run.errores.gBoErrores()) WriteTextReport(run.errores.CdsErrores, report_file_);
    run.gSlClieProy.clear();
    run.gSlServProy.clear();
    EndReport(o, failed ? 1 : 0, failed);
  };
  try {
    if (const char* problem = StartProblem(o.gStCompilador, pStDirectorio)) {
      // A start problem becomes an error row, so the run still ends normally with a text report
      // and result files, not with an exception.
      run.errores.AgregarMensajeError(problem);
      compile.Status(std::string("inicio: error: ") + problem);
    } else {
      // Absolute once, so the folder means the same for every build.
      LoggedStages(compile, o.source_folder);
    }
  } catch (...) {
    // The reports are written before the failure is rethrown, so a job sees result files even for
    // a run that failed.
    final_step(true);
    throw;
  }
  final_step(false);
  compile.Status("fin: " + std::to_string(run.errores.Count()) + " errores" +
                 (run.errores.gBoErrores() ? ", reporte en " + report_file_ : std::string()));
}

void TornelCore::LoggedStages(const CompileRun& compile, const std::string& directory) {
  // A run without its log files still runs; the log stays in memory.
  const platform::Status opened = run.MmoLogComp.OpenFile(log_file_);
  if (!opened.ok()) compile.Status("log: no se pudo crear " + log_file_ + ": " + opened.message());
  else run.report.log_file = log_file_;
  // The last run's build logs go; a folder that cannot be made or emptied
  // leaves the builds without logs of their own.
  run.logs_dir.clear();
  platform::Status logs = platform::ForceDirectories(logs_dir_);
  if (logs.ok()) {
    // Only *.log files are deleted; folders and other files stay, and the first delete that fails
    // stops the loop.
    for (const platform::DirEntry& e : platform::ListDirectory(logs_dir_)) {
      if (e.is_dir || !platform::MatchesMask(e.name, "*.log")) continue;
      logs = platform::DeleteFile(platform::JoinPath(logs_dir_, e.name));
      if (!logs.ok()) break;
    }
  }
  if (logs.ok())
    run.logs_dir = logs_dir_;
  else
    compile.Status("log: no se pudo preparar " + logs_dir_ + ": " + logs.message());
  // The destructor closes the log even when RunStages throws, reporting first if the file could
  // not be written.
  struct CloseLog {
    const CompileRun& compile;
    ~CloseLog() {
      CompileLog& log = compile.state.MmoLogComp;
      const platform::Status written = log.FileStatus();
      if (!written.ok()) compile.Status("log: no se pudo escribir " + log.FilePath() + ": " + written.message());
      log.CloseFile();
    }
  } close_log{compile};
  RunStages(compile, directory);
}

void TornelCore::BeginReport() {
  run.report = RunReport();
  run.report.start = std::time(nullptr);
}

void TornelCore::EndReport(const RunOptions& options, std::optional<int> exit_status, bool failed) {
  RunReport& r = run.report;
  r.end = std::time(nullptr);
  r.exit_status = exit_status;
  r.failed = failed;
  // Only a run that did not fail can count as cancelled, and only if the flag was set back to true
  // during it.
  r.cancelled = run.FCancelProc && !failed;
  r.error_rows = run.errores.Rows();
  // The text report's path is recorded only for runs without a progress display that ended with
  // errors and whose file exists.
  if (!options.gBoMostrarProgreso && run.errores.gBoErrores() && platform::FileExists(report_file_))
    r.report_file = report_file_;
  // A project not built says why: the first error row under its name or its
  // pair's code, else the run's end.
  for (ProjectResult& p : r.projects) {
    // The two spaces after the name keep "MGNAAA" from taking a row of "MGNAAAX"; a pair's code
    // matches the same way.
    if (p.outcome != ProjectResult::Outcome::kNotBuilt || !p.reason.empty()) continue;
    for (const std::string& row : r.error_rows)
      if (row.starts_with(p.name + "  ") || (!p.pair.empty() && row.starts_with(p.pair + "  "))) {
        p.reason = row;
        break;
      }
    if (p.reason.empty()) p.reason = r.cancelled ? kEjecucionCancelada : "no se compiló";
  }
  for (const auto& [path, text] :
       {std::pair{json_file_, RunJson(r, options)}, std::pair{junit_file_, RunJUnit(r)}}) {
    try {
      // Each file is written on its own; a failure is shown as a status line and neither stops the
      // other file nor leaves EndReport.
      platform::WriteFileAtomic(path, text);
    } catch (const std::exception& e) {
      hooks_.Status(std::string("resultados: ") + e.what());
      hooks_.Pump();
    }
  }
}

TornelCore::WindowRunResult TornelCore::RunFromWindow(bool pBoAplicarFiltro) {
  // A second press during a run returns kNotStarted without touching the running one.
  if (running_) return {};
  RunScope scope(running_);
  RunOptions o = OptionsForRun(options);
  o.FBoFiltProj = pBoAplicarFiltro && !options.program_filter.empty();
  o.gBoMostrarProgreso = true;
  o.FModVersion = true;
  run.ClearResults();
  // The check uses the saved folder before expansion; a problem here returns before BeginReport,
  // so the result files are left as they were.
  if (const char* problem = StartProblem(o.gStCompilador, options.source_folder)) {
    Error(problem);
    return {Outcome::kNotStarted, problem == kDirectorioInvalido};
  }
  o.source_folder = platform::ExpandFileName(options.source_folder);
  const CompileRun compile = StagesWith(o);
  run.gSlClieProy.clear();
  run.gSlServProy.clear();
  compile.SetCancelProc(false);

  WindowRunResult result;
  BeginReport();
  std::string failure;
  try {
    LoggedStages(compile, o.source_folder);
    // Errors win over a cancel: a cancelled run with error rows reports kWithErrors.
    result.outcome = run.errores.gBoErrores() ? Outcome::kWithErrors
                     : run.FCancelProc      ? Outcome::kCancelled
                                            : Outcome::kSucceeded;
  } catch (const std::exception& e) {
    failure = e.what();
    result.outcome = Outcome::kFailed;
  }
  // The run ends here, not when the user closes its box: a job that watches
  // the result files sees them now.
  EndReport(o, std::nullopt, result.outcome == Outcome::kFailed);
  switch (result.outcome) {
    case Outcome::kWithErrors: Error("El proceso terminó con errores. Valide por favor."); break;
    case Outcome::kCancelled: hooks_.dialogs->Information(kTituloAplicacion, "El proceso fue cancelado."); break;
    case Outcome::kSucceeded:
      hooks_.dialogs->Information(kTituloAplicacion, "El proceso terminó exitosamente.");
      break;
    case Outcome::kFailed: Error(failure); break;
    case Outcome::kNotStarted: break;
  }
  run.gSlClieProy.clear();
  run.gSlServProy.clear();
  // The flag goes back to true for an idle core, which also disables the Cancel button.
  compile.SetCancelProc(true);
  return result;
}

}  // namespace tornel
