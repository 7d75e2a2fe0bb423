// The packaging run below the window: one program folder (or, in mass mode,
// every subfolder of a folder) checked and laid out as a release, each
// program's warnings and errors collected in its own message list. The
// window owns one and shows its state; an unattended run drives it alone.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run_hooks.h"
#include "paquel/checks/pq_string_list.h"
#include "paquel/checks/program.h"
#include "paquel/checks/source_state.h"
#include "paquel/packaging/paquel_options.h"
#include "paquel/packaging/program_report.h"
#include "paquel/packaging/write_recorder.h"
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

  // ini_path: the settings file whose CONFIG keys give the options and
  // whose hand-kept sections the run reads.
  PaquelCore(std::string ini_path, Hooks hooks);

  // The options of the next run. The window sets them from its controls
  // before each run; a run reads them and never changes them.
  PaquelOptions options;

  // Writes each release archive; tests stand in a slow one.
  ArchiveWriter archive_writer = WriteZip;

  // Threads that make the checks of the programs to come while a mass run
  // packages the current one; 0 makes every check in its turn. The
  // results are the same either way.
  unsigned check_threads = CheckThreadsFromEnvironment();

  // State of the program being processed, cleared at its start: the flags
  // and objects its source checks share.
  SourceCheckState state;

  struct RunResult {
    std::vector<std::string> lines;  // the result list, program after program
    // Each program processed, for the result files of build jobs.
    std::vector<ProgramReport> reports;
    // Mass-mode folders passed over: no program folder.
    std::vector<std::string> passed_over;
    // The line of a run that found no program folder, also the last of
    // lines; empty otherwise. Such a run did nothing and failed.
    std::string no_program;

    int programs() const;  // program folders processed
    int failed() const;    // of them, ended by an error
  };
  // The packaging run. An error before the first program (empty paths, a
  // mass-mode folder that cannot be listed) is thrown. In interactive single
  // mode a program's error is thrown too, after its lines were collected.
  // Either way LastRun() then holds what the run did.
  RunResult SpbGenerarClick();
  const RunResult& LastRun() const { return last_run_; }

  // Writes the result list to path, CR LF line ends.
  static void WriteReport(const std::vector<std::string>& lines, const std::string& path);

  // PAQUEL_HILOS when it is a whole number from 0 to 64, else one thread per
  // core.
  static unsigned CheckThreadsFromEnvironment();

 private:
  // The program folders of the run, in their order.
  std::vector<std::string> ProgramFolders() const;
  // A mass run whose checks are made ahead on worker threads (see
  // paquel_core.cpp).
  void RunAhead(const std::vector<std::string>& folders, const CheckSettings& settings,
                RunResult& result);
  // The checks of one folder in its turn, on this thread.
  ProgramCheck CheckInTurn(const std::string& folder, const CheckSettings& settings);
  // One program after its checks: their findings given out, then the
  // release organized. written, when given, notes where it wrote.
  void ProcessProgram(const std::string& folder, ProgramCheck checked, RunResult& result,
                      PathSet* written);
  // How a program's turn ended, for its record.
  struct Outcome;
  // A checked program packaged: its release organized, its closing line.
  void Package(ProgramCheck& checked, PathSet* written, Outcome& outcome);
  // The error that ended a program's turn, kept in its outcome and, outside
  // interactive single mode, among its lines. True when it leaves the run.
  bool KeepError(const std::exception& e, const std::string& folder, ProgramCheck& checked,
                 Outcome& outcome);
  // The program's record for the result files, whatever happened.
  static ProgramReport ReportOf(const std::string& folder, const ProgramCheck& checked,
                                const Outcome& outcome, double seconds);
  void OrganizeRelease(const Program& p, TPqStringList& messages, PathSet* written,
                       std::optional<ProgramReport::Archive>& archive);
  void Advance(const std::string& text);

  platform::IniFile FIniFile;
  Hooks hooks_;
  RunResult last_run_;
};

}  // namespace paquel
