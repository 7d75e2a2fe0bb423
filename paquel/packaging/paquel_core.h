// The packaging run below the window: one program folder (or, in mass mode,
// every subfolder of a folder) checked and laid out as a release, each
// program's warnings and errors collected in its own message list. The
// window owns one and shows its state; an unattended run drives it alone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run_hooks.h"
#include "paquel/checks/pq_string_list.h"
#include "paquel/checks/program.h"
#include "paquel/checks/source_state.h"
#include "paquel/packaging/program_report.h"
#include "paquel/packaging/zip_writer.h"
#include "platform/ini_file.h"

namespace paquel {

struct CheckSettings;
struct ProgramCheck;
class PathSet;

class PaquelCore {
 public:
  struct Hooks {
    // Pump (between files of the checks, the copies and the deletion, and
    // at least every 100 ms while an archive is written) and status lines.
    app::RunHooks run;
    // One progress step: the bar advances by one, the text shows.
    std::function<void(const std::string&)> avanzar;
    // The bar's maximum and position, set by the run itself.
    std::function<void(int maximum, int position)> barra;
  };

  using ArchiveWriter = std::function<void(const std::string& path,
                                           const std::vector<ZipEntry>& entries,
                                           const ZipOptions& options)>;

  // ini_path: the settings file whose CONFIG keys set the paths and switches
  // and whose hand-kept sections the run reads.
  PaquelCore(std::string ini_path, Hooks hooks);

  // The paths and switches of the window.
  std::string EdtRuta;
  std::string EdtRutaDestino;
  bool ChkConexiones = true;
  bool ChkIncluirWCF = true;
  bool ChkPackage = true;
  bool ChkBorrar = true;
  bool ChkMoverCarpeta = false;
  bool ChkEmpMasiva = false;
  bool ChkComprimir = true;
  bool gBoSugerirNomb = true;
  std::string gStRutaRepositorio;
  bool gBoEjecParams = false;

  // Writes each release archive; tests stand in a slow one.
  ArchiveWriter archive_writer = WriteZip;

  // Threads that make the checks of the programs to come while a mass run
  // packages the current one; 0 makes every check in its turn. The
  // results are the same either way.
  unsigned check_threads = CheckThreadsFromEnvironment();

  // State of the program being processed, cleared at its start: the flags
  // and objects its source checks share, and its code.
  SourceCheckState state;
  std::string gStNomPrograma;

  struct RunResult {
    std::vector<std::string> lines;  // the result list, program after program
    int programs = 0;                // program folders processed
    int failed = 0;                  // of them, ended by an error
    // Each program processed, for the result files of build jobs.
    std::vector<ProgramReport> reports;
    // Mass-mode folders passed over: no program folder.
    std::vector<std::string> passed_over;
    // The line of a run that found no program folder, also the last of
    // lines; empty otherwise. Such a run did nothing and failed.
    std::string no_program;
  };
  // The packaging run. An error before the first program (empty paths, a
  // mass-mode folder that cannot be listed) is thrown. In interactive single
  // mode a program's error is thrown too, after its lines were collected.
  // Either way LastRun() then holds what the run did.
  RunResult SpbGenerarClick();
  const RunResult& LastRun() const { return last_run_; }

  // Writes the result list to path, CR LF line ends.
  static void WriteReport(const std::vector<std::string>& lineas, const std::string& path);

  // Copies everything inside one folder into another; failures are the
  // user's to see in the result, not errors of the program.
  void CopiarDirectorio(const std::string& pStDirOrigen, const std::string& pStDirDestino) const;

  // PAQUEL_HILOS when it is a whole number from 0 to 64, else one thread per
  // core.
  static unsigned CheckThreadsFromEnvironment();

 private:
  // A mass run whose checks are made ahead on worker threads (see
  // packaging_run.cpp).
  void RunAhead(const std::vector<std::string>& carpetas, const CheckSettings& ajustes,
                RunResult& result);
  // The checks of one folder in its turn, on this thread.
  ProgramCheck CheckInTurn(const std::string& carpeta, const CheckSettings& ajustes);
  // One program after its checks: their findings given out, then the
  // release organized. escritos, when given, notes where it wrote.
  void ProcessProgram(const std::string& carpeta, ProgramCheck checked, RunResult& result,
                      PathSet* escritos);
  void OrganizeRelease(const Program& p, TPqStringList& mensajes, PathSet* escritos,
                       std::optional<ProgramReport::Archive>& archivo);
  void Advance(const std::string& text);

  platform::IniFile FIniFile;
  Hooks hooks_;
  RunResult last_run_;
};

}  // namespace paquel
