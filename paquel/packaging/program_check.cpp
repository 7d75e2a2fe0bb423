#include "paquel/packaging/program_check.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>

#include "base/strings.h"
#include "paquel/checks/check_rules.h"
#include "paquel/checks/program_file.h"
#include "paquel/checks/project_checks.h"
#include "paquel/checks/structure_checks.h"
#include "platform/files.h"
#include "platform/find_files.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/tree_view.h"

namespace paquel {
namespace {

// The folder kinds ValidarConexion tells apart.
const std::string kClientFolder = "Cliente";
const std::string kServerFolder = "Servidor";

// A unit or form a program file lists, and that program file.
struct Listed {
  std::string path;
  const std::string* program_file;
};

// Sorted by their upper-cased paths, equal ones in the order they came.
void SortIgnoringCase(std::vector<Listed>& listed) {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(listed.size());
  for (size_t i = 0; i < listed.size(); ++i) keys.emplace_back(base::UpperCase(listed[i].path), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Listed> sorted;
  sorted.reserve(listed.size());
  for (const auto& k : keys) sorted.push_back(std::move(listed[k.second]));
  listed.swap(sorted);
}

// Where the findings about the client's sources as a whole are placed: its
// program file.
std::string ClientProgramFile(const Program& p, const std::vector<std::string>& dprs) {
  for (const std::string& dpr : dprs)
    if (base::SameText(platform::ExtractFileName(dpr), p.client + ".dpr")) return dpr;
  return platform::JoinPath(platform::JoinPath(p.folder, p.client), p.client + ".dpr");
}

// Where the files a program file lists lie: each folder listed once, so
// that the usual listed file, a plain file at its path or at the same path
// in another letter case, needs no look of its own.
class ListedFolders {
 public:
  // A plain file at path or, when nothing is there, the first in the
  // folder's order whose name differs in letter case only, as KindOfEntry
  // and ResolveMissing would find it: its path as listed, or with the name
  // as the folder spells it. Empty where the listing cannot tell; then the
  // file system is asked.
  std::optional<std::string> PlainFile(const std::string& path) {
    const size_t cut = path.find_last_of(platform::kPathDelim);
    if (cut == std::string::npos || cut == 0 || cut + 1 >= path.size()) return std::nullopt;
    const std::string name = path.substr(cut + 1);
    if (name == "." || name == ".." || path.find("..") != std::string::npos) return std::nullopt;
    const Folder& folder = Listing(path.substr(0, cut));
    if (auto it = folder.exact.find(name); it != folder.exact.end())
      return it->second->plain_file ? std::optional<std::string>(path) : std::nullopt;
    auto it = folder.folded.find(base::UpperCase(name));
    if (it == folder.folded.end() || !it->second->plain_file) return std::nullopt;
    return path.substr(0, cut + 1) + it->second->name;
  }

 private:
  struct Folder {
    std::vector<platform::DirEntry> entries;
    std::unordered_map<std::string_view, const platform::DirEntry*> exact;
    std::unordered_map<std::string, const platform::DirEntry*> folded;  // the first of each
  };
  const Folder& Listing(const std::string& dir) {
    auto [it, made] = folders_.try_emplace(dir);
    Folder& f = it->second;
    if (made) {
      f.entries = platform::ListDirectory(dir);
      for (const platform::DirEntry& e : f.entries) {
        f.exact.emplace(e.name, &e);
        f.folded.emplace(base::UpperCase(e.name), &e);
      }
    }
    return f;
  }
  std::unordered_map<std::string, Folder> folders_;
};

// The units and forms the program files list, sorted, and the program files.
// read, when given, notes every folder searched and where the links among
// them lead, and program files that are no plain files.
struct ProgramSources {
  std::vector<std::string> program_files;
  std::vector<Listed> listed;
};

ProgramSources ListSources(const Program& p, PathSet* read) {
  ProgramSources sources;
  std::vector<std::string> searched;
  sources.program_files = platform::FindFiles(p.folder, "*.dpr", true, read ? &searched : nullptr);
  if (read)
    for (const std::string& folder : searched) read->Add(folder);
  std::vector<std::string> names;
  for (const std::string& dpr : sources.program_files) {
    if (read && !platform::PlainFileExists(dpr)) read->Add(dpr);
    names.clear();
    DesglosarDpr(dpr, p.code, names);
    for (std::string& f : names) sources.listed.push_back({std::move(f), &dpr});
  }
  SortIgnoringCase(sources.listed);
  return sources;
}

// Where a listed file lies, when it is a file: a plain file (no link) at the
// path as listed, or in another letter case, is the usual case; it lies
// where the folders searched lie, which are noted already, unless ".." led
// elsewhere. An empty quoted path in a uses clause names the folder: none.
std::optional<std::string> ExistingFile(const std::string& f, ListedFolders& folders, PathSet* read) {
  std::optional<std::string> existing = f;
  bool plain = false;
  if (auto found = folders.PlainFile(f)) {
    existing = std::move(found);
    plain = true;
  } else {
    const platform::EntryKind kind = platform::KindOfEntry(f);
    plain = kind == platform::EntryKind::kPlainFile;
    if (kind == platform::EntryKind::kNothing) {
      existing = platform::ResolveMissing(f);
      plain = existing && platform::PlainFileExists(*existing);
    }
  }
  if (!plain) {
    // Folded to one case, the path found stands for the path listed.
    if (read) read->Add(existing ? *existing : f);
    if (!existing || !platform::FileExists(*existing)) return std::nullopt;
  }
  if (read && f.find("..") != std::string::npos) read->Add(*existing);
  return existing;
}

// One unit or form of the client. Messages spell the file as the program
// file lists it (f), so one report never names a form two ways; findings
// are placed where it lies (on_disk).
void CheckClientFile(const Program& p, const std::string& f, const std::string& on_disk,
                     const SourceValidator& v, SourceCheckState& state, TPqStringList& messages) {
  const std::string name = platform::ExtractFileName(f);
  int line = 0;
  // The client main form is checked alone first: without a titled notes
  // component the program cannot be released.
  if (base::SameText(name, "U" + p.code + ".dfm") &&
      v.ValidarConexion(f, kClientFolder, messages, state, on_disk, &line) ==
          SourceResult::kUntitledNotes)
    Fail("La SDML no tiene asignado la propiedad Titulo en el componente Notas Verifique...",
         {Rule::kNotesWithoutTitle, on_disk, line});
  const SourceResult r = v.ValidarConexion(f, kClientFolder, messages, state, on_disk, &line);
  if (r != SourceResult::kNothing)
    TraducirNum(static_cast<int16_t>(r), name, state.gSlObjCone, on_disk, line);
}

// The server's data module, then what the program's files found together.
void CheckServerAndWhole(const Program& p, const std::vector<std::string>& program_files,
                         const SourceValidator& v, SourceCheckState& state, TPqStringList& messages) {
  const std::string base = platform::JoinPath(p.folder, p.server + "/" + p.server);
  v.ValidarConexion(platform::ResolveCase(base + "DmrImp.pas"), kServerFolder, messages, state);
  const std::string server_form = platform::ResolveCase(base + "DmrImp.dfm");
  int line = 0;
  if (v.ValidarConexion(server_form, kServerFolder, messages, state, {}, &line) ==
      SourceResult::kOpenConnection)
    Fail("El Servidor tiene la conexion Abierta, Verifique...",
         {Rule::kServerConnectionOpen, server_form, line});
  if (!state.gSlObjCone.empty()) {
    std::string text = "Los siguientes Objetos tienen referencias hacia el ancestro del servidor :\r\n";
    for (const std::string& o : state.gSlObjCone) text += o + "\r\n";
    Fail(text + "\r\n Verifique...", {Rule::kAncestorReferences, server_form, 0});
  }
  if (!state.gBoSoloServ && !state.gBoExistPDF)
    Fail("No se encontro componente de exportacion a PDF en el fuente, Verifique..",
         {Rule::kNoPdfExport, ClientProgramFile(p, program_files), 0});
  if (state.gBoExistFrx && !state.gBoExistFunctDRpt)
    messages.Add(
        "El proyecto tiene reporte(s) en FastReport y no esta llamando la función "
        "CvAsignarRptPreview",
        {Rule::kNoReportPreviewCall, ClientProgramFile(p, program_files), 0});
}

// The unit and form checks over the program's sources. read, when given,
// notes where they look: every folder searched, where the links among them
// lead, and the listed files that may lie elsewhere (a link, a path with
// "..").
void CheckSources(const Program& p, const SourceValidator& v, SourceCheckState& state,
                  TPqStringList& messages, const std::function<void()>& pump, PathSet* read) {
  const ProgramSources sources = ListSources(p, read);
  ListedFolders folders;
  for (const Listed& listed : sources.listed) {
    const std::string& f = listed.path;
    if (pump) pump();
    if (platform::ExtractFileName(f) == "URERRLQ2.pas")
      messages.Add(
          "El proyecto hace uso de la unidad URERRLQ2, esto hace referencia a QuickReport, "
          "Verifique...",
          {Rule::kUrerrlq2, *listed.program_file, 0});
    if (const std::optional<std::string> on_disk = ExistingFile(f, folders, read))
      CheckClientFile(p, f, *on_disk, v, state, messages);
  }
  CheckServerAndWhole(p, sources.program_files, v, state, messages);
}

// The places the structure and project-file checks look at (those of the
// source checks are noted as they go): all inside the program folder as
// written, but any of them may be a link to elsewhere, and a compiled
// program without a release folder is looked for at the root.
void NoteFixedReads(const std::string& folder, const Program& p, const CheckSettings& s,
                    PathSet& read) {
  read.Add(folder);
  read.Add(s.ini->path());
  if (p.code.empty()) return;
  for (const std::string& project : {p.client, p.server, p.server + "S"}) {
    const std::string project_folder = platform::JoinPath(folder, project);
    read.Add(project_folder);
    read.Add(platform::JoinPath(project_folder, project + ".dproj"));
    for (const char* release : {"Win64/Release", "Win32/Release"})
      read.Add(platform::JoinPath(project_folder, release));
  }
  read.Add(platform::JoinPath(folder, "G" + p.code + ".groupproj"));
  read.Add(p.client_program);
  read.Add(p.server_program);
  const std::string server_folder = platform::JoinPath(folder, p.server);
  read.Add(platform::JoinPath(server_folder, p.server + "DmrImp.pas"));
  read.Add(platform::JoinPath(server_folder, p.server + "DmrImp.dfm"));
  read.Add(platform::JoinPath(server_folder, p.server + "Service"));
}

}  // namespace

CheckSettings CheckSettingsFor(const PaquelOptions& options, const platform::IniFile& ini,
                               const SourceValidator& validator) {
  CheckSettings s;
  s.destination = options.saved.RUTADEST;
  s.mass_mode = options.saved.EMPMASIVO;
  s.include_service = options.saved.INCLUWCF;
  s.connections = options.saved.VERFCONN;
  s.packages = options.packages;
  s.ini = &ini;
  s.validator = &validator;
  return s;
}

ProgramCheck CheckProgram(const std::string& folder, const CheckSettings& s,
                          const CheckHooks& hooks) {
  ProgramCheck c;
  c.read = PathSet(hooks.links);
  auto advance = [&](const std::string& text) {
    if (hooks.advance)
      hooks.advance(text);
    else
      c.steps.push_back(text);
  };
  PathSet* read = hooks.note_reads ? &c.read : nullptr;
  const auto started = std::chrono::steady_clock::now();
  // The checks write nothing: what they ask of the program's tree is
  // answered from one listing per folder.
  const platform::TreeView view(folder);
  try {
    const StructureCheck check{folder, s.destination, s.mass_mode, s.include_service};
    c.is_program = CheckStructure(check, *s.ini, c.p, c.state.gBoSoloServ, c.messages, advance);
    if (c.is_program) {
      if (s.connections) CheckSources(c.p, *s.validator, c.state, c.messages, hooks.pump, read);
      const ProjectVersions projects =
          ValidarPropiedadesProyecto({c.p.folder, c.p.code, c.state.gBoSoloServ, s.packages});
      c.p.client_project = projects.client;
      c.p.server_project = projects.server;
    }
  } catch (...) {
    c.error = std::current_exception();
  }
  c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (read) NoteFixedReads(folder, c.p, s, *read);
  return c;
}

}  // namespace paquel
