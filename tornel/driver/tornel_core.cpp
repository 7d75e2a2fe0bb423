#include "tornel/driver/tornel_core.h"

#include <algorithm>

#include "platform/dates.h"
#include "platform/delimited_text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tornel/compile/error_report.h"
#include "tornel/driver/compile_run.h"
#include "tornel/driver/tables.h"
#include "tornel/settings/table_file.h"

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
  explicit RunScope(bool& running) : running_(running) { running_ = true; }
  ~RunScope() { running_ = false; }

 private:
  bool& running_;
};

}  // namespace

TornelCore::TornelCore(std::string exe_path, app::RunHooks hooks)
    : cdsProjProp(MakeCdsProjProp()),
      run(platform::ExtractFilePath(exe_path)),
      exe_path_(std::move(exe_path)) {
  run.hooks = std::move(hooks);
  run.cdsProjProp = &cdsProjProp;
  run.SetCancelProc(true);
  settings_file_ = platform::ChangeFileExt(exe_path_, ".xml");
  table_file_ = platform::ChangeFileExt(exe_path_, "_" + cdsProjProp.Name() + ".xml");
  report_file_ = platform::ChangeFileExt(exe_path_, ".txt");
  log_file_ = platform::ChangeFileExt(exe_path_, ".log");
  logs_dir_ = platform::ChangeFileExt(exe_path_, ".logs");
  json_file_ = platform::ChangeFileExt(exe_path_, ".json");
  junit_file_ = platform::ChangeFileExt(exe_path_, ".junit.xml");

  FIniFile = std::make_unique<TMXmlIniFile>(settings_file_);
  EdtRutFuen = FIniFile->ReadString(kSection, "RUTPROJ", "");
  FSlFiltProj = platform::SplitDelimited(FIniFile->ReadString(kSection, "FILTPROJ", ""), ',',
                                         platform::Delimiting::kLoose);
  const int year = platform::CurrentTwoDigitYear();
  SpnEdtVerProdMin = year;
  SpnEdtVerProdMax = year + 4;
  SpnEdtVerProd = std::clamp(FIniFile->ReadInteger(kSection, "VERPROD", year), SpnEdtVerProdMin,
                             SpnEdtVerProdMax);
  chkVerRelease = FIniFile->ReadBool(kSection, "CHKRELEASE", true);
  chkVerBuild = FIniFile->ReadBool(kSection, "CHKBUILD", false);
  sedVerBuild = std::clamp(FIniFile->ReadInteger(kSection, "VERBUILD", 99), 0, 999999);
  SpnEdtCompSimul = std::clamp(FIniFile->ReadInteger(kSection, "COMPSIMUL", 1), 1, kCompSimulMax);
  VerProjProp = FIniFile->ReadBool(kSection, "VER_PROJ_PROP", false);
  try {
    CargarTablaXml(cdsProjProp, table_file_);
    if (cdsProjProp.RecordCount() == 0) AppendDefaultProperties(cdsProjProp);
  } catch (const std::exception& e) {
    // The window opens with an empty table this time; the next start,
    // without the file, seeds the defaults again.
    Error(e.what());
  }
}

TornelCore::~TornelCore() = default;

void TornelCore::Error(const std::string& text) const {
  run.hooks.dialogs->Error(kTituloAplicacion, text);
}

bool TornelCore::FormDestroy() {
  try {
    GuardarTablaXml(cdsProjProp, table_file_);
    FIniFile->WriteString(kSection, "RUTPROJ", EdtRutFuen);
    FIniFile->WriteString(kSection, "FILTPROJ",
                          platform::JoinDelimited(FSlFiltProj, ',', platform::Delimiting::kLoose));
    FIniFile->WriteInteger(kSection, "VERPROD", SpnEdtVerProd);
    FIniFile->WriteBool(kSection, "CHKRELEASE", chkVerRelease);
    FIniFile->WriteBool(kSection, "CHKBUILD", chkVerBuild);
    FIniFile->WriteInteger(kSection, "VERBUILD", sedVerBuild);
    FIniFile->WriteInteger(kSection, "COMPSIMUL", SpnEdtCompSimul);
    FIniFile->UpdateFile();
    return true;
  } catch (const std::exception& e) {
    Error(e.what());
    return false;
  }
}

void TornelCore::EdtRutFuenChange() {
  if (running_) return;
  run.ClearResults();
}

void TornelCore::TakeParameters(int32_t product_version, bool write_versions) {
  run.gSmVerProduct = product_version;
  run.FModVersion = write_versions;
  run.FSlFiltProj = FSlFiltProj;
  run.chkVerRelease = chkVerRelease;
  run.chkVerBuild = chkVerBuild;
  run.sedVerBuild = sedVerBuild;
  run.simultaneous = std::clamp(SpnEdtCompSimul, 1, kCompSimulMax);
  run.gSlClieProy.clear();
  run.gSlServProy.clear();
}

void TornelCore::CompilarParametros(const std::string& pStDirectorio, int32_t pSmProdVer,
                                    const std::string& pStModVersion) {
  RunScope scope(running_);
  run.gBoMostrarProgreso = false;
  if (platform::FileExists(report_file_)) {
    // An old report left in place would read as this run's errors.
    const platform::Status deleted = platform::DeleteFile(report_file_);
    if (!deleted.ok())
      Error("No se pudo borrar el reporte anterior " + report_file_ + ": " + deleted.message());
  }
  run.ClearResults();
  TakeParameters(pSmProdVer, pStModVersion == "S");
  run.SetCancelProc(false);
  BeginReport(false, platform::DirectoryExists(pStDirectorio) ? platform::ExpandFileName(pStDirectorio)
                                                               : pStDirectorio);

  auto final_step = [&](bool failed) {
    if (run.errores.gBoErrores) WriteTextReport(run.errores.CdsErrores, report_file_);
    run.gSlClieProy.clear();
    run.gSlServProy.clear();
    EndReport(failed ? 1 : 0, failed);
  };
  try {
    if (!platform::FileExists(run.gStCompilador + "rsvars.bat")) {
      run.errores.AgregarMensajeError(kSinRsvars);
      run.Status(std::string("inicio: error: ") + kSinRsvars);
    } else if (!platform::DirectoryExists(pStDirectorio)) {
      run.errores.AgregarMensajeError(kDirectorioInvalido);
      run.Status(std::string("inicio: error: ") + kDirectorioInvalido);
    } else {
      // Absolute once, so the folder means the same for every build.
      LoggedStages(platform::ExpandFileName(pStDirectorio));
    }
  } catch (...) {
    final_step(true);
    throw;
  }
  final_step(false);
  run.Status("fin: " + std::to_string(run.errores.Count()) + " errores" +
             (run.errores.gBoErrores ? ", reporte en " + report_file_ : std::string()));
}

void TornelCore::LoggedStages(const std::string& directory) {
  // A run without its log files still runs; the log stays in memory.
  const platform::Status opened = run.MmoLogComp.OpenFile(log_file_);
  if (!opened.ok()) run.Status("log: no se pudo crear " + log_file_ + ": " + opened.message());
  else run.report.log_file = log_file_;
  // The last run's build logs go; a folder that cannot be made or emptied
  // leaves the builds without logs of their own.
  run.logs_dir.clear();
  platform::Status logs = platform::ForceDirectories(logs_dir_);
  if (logs.ok()) {
    for (const platform::DirEntry& e : platform::ListDirectory(logs_dir_)) {
      if (e.is_dir || !platform::MatchesMask(e.name, "*.log")) continue;
      logs = platform::DeleteFile(platform::JoinPath(logs_dir_, e.name));
      if (!logs.ok()) break;
    }
  }
  if (logs.ok())
    run.logs_dir = logs_dir_;
  else
    run.Status("log: no se pudo preparar " + logs_dir_ + ": " + logs.message());
  struct CloseLog {
    RunState& run;
    ~CloseLog() {
      const platform::Status written = run.MmoLogComp.FileStatus();
      if (!written.ok())
        run.Status("log: no se pudo escribir " + run.MmoLogComp.FilePath() + ": " + written.message());
      run.MmoLogComp.CloseFile();
    }
  } close_log{run};
  RunStages(run, directory);
}

void TornelCore::BeginReport(bool window, const std::string& directory) {
  run.report = RunReport();
  run.report.window = window;
  run.report.source_folder = directory;
  run.report.product_version = run.gSmVerProduct;
  run.report.versions_written = run.FModVersion;
  run.report.simultaneous = run.simultaneous;
  run.report.start = std::time(nullptr);
}

void TornelCore::EndReport(std::optional<int> exit_status, bool failed) {
  RunReport& r = run.report;
  r.end = std::time(nullptr);
  r.exit_status = exit_status;
  r.failed = failed;
  r.cancelled = run.FCancelProc && !failed;
  const MemTable& rows = run.errores.CdsErrores;
  for (int i = 0; i < rows.RecordCount(); ++i)
    if (const auto* text = std::get_if<std::string>(&rows.Value(i, rows.FieldIndex("TXT_ERRO"))))
      r.error_rows.push_back(WithoutMarkup(*text));
  if (!r.window && run.errores.gBoErrores && platform::FileExists(report_file_)) r.report_file = report_file_;
  // A project not built says why: the first error row under its name or its
  // pair's code, else the run's end.
  for (ProjectResult& p : r.projects) {
    if (p.outcome != ProjectResult::Outcome::kNotBuilt || !p.reason.empty()) continue;
    for (const std::string& row : r.error_rows)
      if (row.starts_with(p.name + "  ") || (!p.pair.empty() && row.starts_with(p.pair + "  "))) {
        p.reason = row;
        break;
      }
    if (p.reason.empty()) p.reason = r.cancelled ? kEjecucionCancelada : "no se compiló";
  }
  for (const auto& [path, text] : {std::pair{json_file_, RunJson(r)}, std::pair{junit_file_, RunJUnit(r)}}) {
    try {
      platform::WriteFileAtomic(path, text);
    } catch (const std::exception& e) {
      run.Status(std::string("resultados: ") + e.what());
    }
  }
}

TornelCore::WindowRunResult TornelCore::RunFromWindow(bool pBoAplicarFiltro) {
  if (running_) return {};
  RunScope scope(running_);
  run.FBoFiltProj = pBoAplicarFiltro && !FSlFiltProj.empty();
  run.gBoMostrarProgreso = true;
  run.ClearResults();
  if (!platform::FileExists(run.gStCompilador + "rsvars.bat")) {
    Error(kSinRsvars);
    return {};
  }
  if (!platform::DirectoryExists(EdtRutFuen)) {
    Error(kDirectorioInvalido);
    return {Outcome::kNotStarted, true};
  }
  TakeParameters(SpnEdtVerProd, true);
  run.SetCancelProc(false);

  WindowRunResult result;
  BeginReport(true, platform::ExpandFileName(EdtRutFuen));
  std::string failure;
  try {
    LoggedStages(platform::ExpandFileName(EdtRutFuen));
    result.outcome = run.errores.gBoErrores ? Outcome::kWithErrors
                     : run.FCancelProc      ? Outcome::kCancelled
                                            : Outcome::kSucceeded;
  } catch (const std::exception& e) {
    failure = e.what();
    result.outcome = Outcome::kFailed;
  }
  // The run ends here, not when the user closes its box: a job that watches
  // the result files sees them now.
  EndReport(std::nullopt, result.outcome == Outcome::kFailed);
  switch (result.outcome) {
    case Outcome::kWithErrors: Error("El proceso terminó con errores. Valide por favor."); break;
    case Outcome::kCancelled: run.hooks.dialogs->Information(kTituloAplicacion, "El proceso fue cancelado."); break;
    case Outcome::kSucceeded:
      run.hooks.dialogs->Information(kTituloAplicacion, "El proceso terminó exitosamente.");
      break;
    case Outcome::kFailed: Error(failure); break;
    case Outcome::kNotStarted: break;
  }
  run.gSlClieProy.clear();
  run.gSlServProy.clear();
  run.SetCancelProc(true);
  return result;
}

}  // namespace tornel
