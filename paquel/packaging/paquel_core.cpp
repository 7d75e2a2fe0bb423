// The packaging run: the folder list, each program's checks and assembly,
// and what an error does in each mode.
//
// A mass run makes the checks of the programs to come on worker threads
// while this thread packages the current one; each program's assembly,
// archive and deletion stay in their turn, here, as does everything shown
// or reported. What the checks of a program found ahead is given out only
// in its turn, and only when no packaging done meanwhile wrote where those
// checks looked (the destination may lie inside the program folders, the
// deletion after an archive may remove sources, the repository copy may
// add program files): otherwise the checks are made again. So the report,
// the status lines and the archives are those of a run that checks every
// program in its turn.
#include "paquel/packaging/paquel_core.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <thread>

#include "base/strings.h"
#include "paquel/checks/check_error.h"
#include "paquel/checks/check_rules.h"
#include "paquel/checks/project_checks.h"
#include "paquel/checks/source_checks.h"
#include "paquel/packaging/path_set.h"
#include "paquel/packaging/program_check.h"
#include "paquel/packaging/release_assembly.h"
#include "paquel/packaging/worker_pool.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/pe_version_file.h"

namespace paquel {

struct PaquelCore::Outcome {
  bool failed = false;
  std::string error_text;  // what ended the turn, if anything
  std::optional<Finding> error_finding;
  int error_line = -1;    // the error among the program's lines; -1: none there
  int success_line = -1;  // the closing line of a mass run's program that went through
  std::optional<ProgramReport::Archive> archive;
};

namespace {

// The program's lines with their kinds: the line of the error that ended
// it (at error_line; none: -1), the closing line of a mass run's program
// that went through, and warnings.
std::vector<ProgramReport::Message> KindsOfLines(const TPqStringList& messages, int error_line,
                                                 int success_line) {
  std::vector<ProgramReport::Message> out;
  for (size_t i = 0; i < messages.Lines().size(); ++i) {
    ProgramReport::Message m;
    m.text = messages.Lines()[i];
    m.finding = messages.FindingAt(i);
    const int at = static_cast<int>(i);
    m.kind = at == error_line     ? ProgramReport::Kind::kError
             : at == success_line ? ProgramReport::Kind::kInfo
                                  : ProgramReport::Kind::kWarning;
    out.push_back(std::move(m));
  }
  return out;
}

// Whether a packaging noted in written from index from on wrote where the
// checks looked.
bool WrittenWhereRead(const std::deque<PathSet>& written, size_t from, const PathSet& read) {
  for (size_t i = from; i < written.size(); ++i)
    if (written[i].Overlaps(read)) return true;
  return false;
}

}  // namespace

PaquelCore::PaquelCore(std::string ini_path, Hooks hooks)
    : FIniFile(std::move(ini_path)), hooks_(std::move(hooks)) {
  options.saved = ReadSettings(FIniFile);
}

int PaquelCore::RunResult::programs() const { return static_cast<int>(reports.size()); }

int PaquelCore::RunResult::failed() const {
  return static_cast<int>(std::count_if(reports.begin(), reports.end(),
                                        [](const ProgramReport& r) { return r.failed; }));
}

void PaquelCore::Advance(const std::string& text) {
  if (hooks_.avanzar) hooks_.avanzar(text);
  hooks_.run.Status(text);
}

void PaquelCore::WriteReport(const std::vector<std::string>& lines, const std::string& path) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  platform::WriteFileAtomic(path, text);
}

unsigned PaquelCore::CheckThreadsFromEnvironment() {
  if (const char* threads = std::getenv("PAQUEL_HILOS")) {
    const std::optional<int32_t> n = base::StrToIntStrict(threads);
    if (n && *n >= 0 && *n <= 64) return static_cast<unsigned>(*n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

PaquelCore::RunResult PaquelCore::SpbGenerarClick() {
  last_run_ = RunResult();
  RunResult& result = last_run_;
  state = SourceCheckState();
  const PaquelSettings& saved = options.saved;
  if (saved.RUTAPROG.empty()) throw EPaquel("No Ha Selecionado la Ruta del programa");
  if (saved.RUTADEST.empty()) throw EPaquel("No Ha Selecionado la Ruta de Destino");
  const std::vector<std::string> folders = ProgramFolders();
  const int maximum = 3 * static_cast<int>(folders.size());
  if (hooks_.barra) hooks_.barra(maximum, 0);
  // The source rules, compiled once per run.
  const SourceValidator validator;
  const CheckSettings settings = CheckSettingsFor(options, FIniFile, validator);
  if (saved.EMPMASIVO && check_threads > 0 && folders.size() > 1) {
    RunAhead(folders, settings, result);
  } else {
    for (const std::string& folder : folders)
      ProcessProgram(folder, CheckInTurn(folder, settings), result, nullptr);
  }
  // Only a mass run passes folders over; one that passed over all of them
  // (or had none) packaged nothing, which is no success.
  if (result.programs() == 0) {
    result.no_program = "No se encontró ningún programa para empaquetar en " + saved.RUTAPROG;
    result.lines.push_back(result.no_program);
  }
  if (hooks_.barra) hooks_.barra(maximum, maximum);
  return result;
}

std::vector<std::string> PaquelCore::ProgramFolders() const {
  const std::string& root = options.saved.RUTAPROG;
  if (!options.saved.EMPMASIVO) return {root};
  if (!platform::DirectoryExists(root))
    throw base::EFOpenError("No se encontró la ruta \"" + root + "\"");
  // A folder that cannot be listed is no empty mass run.
  const platform::DirListing listing = platform::ReadDirectory(root);
  if (!listing.status.ok())
    throw base::EFOpenError("No se pudo leer la ruta \"" + root + "\": " + listing.status.message());
  std::vector<std::string> folders;
  for (const platform::DirEntry& e : listing.entries)
    if (e.is_dir) folders.push_back(platform::IncludeTrailingPathDelimiter(root) + e.name);
  // Unattended mass runs also try the folder itself, after its subfolders.
  if (options.unattended) folders.push_back(root);
  return folders;
}

ProgramCheck PaquelCore::CheckInTurn(const std::string& folder, const CheckSettings& settings) {
  CheckHooks in_turn;
  in_turn.advance = [this](const std::string& text) { Advance(text); };
  in_turn.pump = hooks_.run.pump;
  return CheckProgram(folder, settings, in_turn);
}

void PaquelCore::RunAhead(const std::vector<std::string>& folders, const CheckSettings& settings,
                          RunResult& result) {
  struct Ahead {
    std::future<ProgramCheck> check;
    size_t packaged_before;  // programs packaged when its checks were posted
  };
  // A few programs ahead per thread keep the threads busy while an archive
  // is written, without holding the findings of many programs at once.
  const size_t lookahead = 2 * static_cast<size_t>(check_threads);
  std::deque<PathSet> written;  // where each packaging wrote, in order
  const auto links = std::make_shared<platform::LinkResolver>();
  std::deque<Ahead> pending;
  WorkerPool pool(check_threads);
  size_t next = 0;
  auto post_up_to = [&](size_t last) {
    for (; next < folders.size() && next <= last; ++next) {
      auto task = std::make_shared<std::packaged_task<ProgramCheck()>>(
          [&settings, &links, folder = folders[next]] {
            CheckHooks ahead;
            ahead.note_reads = true;
            ahead.links = links;
            return CheckProgram(folder, settings, ahead);
          });
      pending.push_back({task->get_future(), written.size()});
      pool.Post([task] { (*task)(); });
    }
  };
  for (size_t i = 0; i < folders.size(); ++i) {
    post_up_to(i + lookahead);
    Ahead ahead = std::move(pending.front());
    pending.pop_front();
    // The window stays live while the checks are made elsewhere.
    while (ahead.check.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      hooks_.run.Pump();
    ProgramCheck checked = ahead.check.get();
    // The next program's checks start now, not after this packaging: the
    // threads would otherwise wait for it whenever they are ahead. (Posted
    // before it, they are compared with what it writes.)
    post_up_to(i + 1 + lookahead);
    if (WrittenWhereRead(written, ahead.packaged_before, checked.read))
      checked = CheckInTurn(folders[i], settings);
    ProcessProgram(folders[i], std::move(checked), result, &written.emplace_back(links));
  }
}

void PaquelCore::ProcessProgram(const std::string& folder, ProgramCheck checked, RunResult& result,
                                PathSet* written) {
  state = checked.state;
  const auto started = std::chrono::steady_clock::now();
  // The packaging writes none of the compiled programs whose versions it
  // reads, some several times.
  const platform::PeVersionMemo versions;
  Outcome outcome;
  // The program's lines join the run's, and its record the run's, whatever
  // happened.
  auto collect = [&] {
    const std::vector<std::string>& lines = checked.messages.Lines();
    result.lines.insert(result.lines.end(), lines.begin(), lines.end());
    const double seconds =
        checked.seconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.reports.push_back(ReportOf(folder, checked, outcome, seconds));
  };
  try {
    // Steps reached by checks made ahead show now, in their turn.
    for (const std::string& step : checked.steps) Advance(step);
    if (checked.error) std::rethrow_exception(checked.error);
    if (!checked.is_program) {
      result.passed_over.push_back(folder);
      hooks_.run.Status(folder + ": omitida, no es la carpeta de un programa");
      return;
    }
    Package(checked, written, outcome);
  } catch (const std::exception& e) {
    if (KeepError(e, folder, checked, outcome)) {
      collect();
      throw;
    }
  }
  collect();
}

void PaquelCore::Package(ProgramCheck& checked, PathSet* written, Outcome& outcome) {
  const Program& p = checked.p;
  TPqStringList& messages = checked.messages;
  OrganizeRelease(p, messages, written, outcome.archive);
  const int warnings = messages.Count();
  if (options.saved.EMPMASIVO && messages.Empty())
    outcome.success_line = messages.Add("Se organizaron los archivos con exito");
  hooks_.run.Status(p.server + ": correcto" +
                    (warnings ? ", " + std::to_string(warnings) + " advertencias" : std::string()));
}

bool PaquelCore::KeepError(const std::exception& e, const std::string& folder, ProgramCheck& checked,
                           Outcome& outcome) {
  outcome.failed = true;
  outcome.error_text = e.what();
  if (const Finding* f = FindingOf(e)) outcome.error_finding = *f;
  const std::string& server = checked.p.server;
  hooks_.run.Status((server.empty() ? folder : server) + ": error: " + e.what());
  // Interactive single mode: the error leaves the run and is shown alone.
  if (!options.saved.EMPMASIVO && !options.unattended) return true;
  // Mass mode keeps the error in the program's lines; unattended single
  // mode does too, so that the report shows why the program failed.
  TPqStringList& messages = checked.messages;
  outcome.error_line = outcome.error_finding ? messages.Add(e.what(), *outcome.error_finding)
                                             : messages.Add(e.what());
  return false;
}

ProgramReport PaquelCore::ReportOf(const std::string& folder, const ProgramCheck& checked,
                                   const Outcome& outcome, double seconds) {
  const Program& p = checked.p;
  ProgramReport report;
  report.folder = folder;
  report.code = p.code;
  report.server = p.server;
  if (!checked.state.gBoSoloServ) report.client = p.client;
  report.client_version = p.client_version;
  if (!p.server_program.empty())
    report.server_version = GetFileVersion(p.server_program);
  report.archive = outcome.archive;
  report.failed = outcome.failed;
  report.seconds = seconds;
  report.messages = KindsOfLines(checked.messages, outcome.error_line, outcome.success_line);
  // Interactive single mode shows the error alone, outside the lines.
  if (!outcome.error_text.empty() && outcome.error_line < 0)
    report.messages.push_back({outcome.error_text, ProgramReport::Kind::kError, outcome.error_finding});
  return report;
}

void PaquelCore::OrganizeRelease(const Program& p, TPqStringList& messages, PathSet* written,
                                 std::optional<ProgramReport::Archive>& archive) {
  Advance(p.server + " -  Organizando y comprimiendo archivos");
  WriteRecorder writes(written, hooks_.run.pump);
  const AssemblySetup setup{options.saved, FIniFile, archive_writer, hooks_.run.pump};
  ReleaseAssembly(setup, p, state.gBoSoloServ, writes).Organize(messages, archive);
}

}  // namespace paquel
