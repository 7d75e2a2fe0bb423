#include "paquel/packaging/program_check.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>

#include "paquel/checks/check_rules.h"
#include "paquel/checks/program_file.h"
#include "paquel/checks/project_checks.h"
#include "paquel/checks/structure_checks.h"
#include "platform/files.h"
#include "platform/find_files.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/strings.h"

namespace paquel {
namespace {

// A unit or form a program file lists, and that program file.
struct Listed {
  std::string path;
  const std::string* program_file;
};

// Sorted by their upper-cased paths, equal ones in the order they came.
void SortIgnoringCase(std::vector<Listed>& listed) {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(listed.size());
  for (size_t i = 0; i < listed.size(); ++i) keys.emplace_back(platform::UpperCase(listed[i].path), i);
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
    if (platform::SameText(platform::ExtractFileName(dpr), p.client + ".dpr")) return dpr;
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
    auto it = folder.folded.find(platform::UpperCase(name));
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
        f.folded.emplace(platform::UpperCase(e.name), &e);
      }
    }
    return f;
  }
  std::unordered_map<std::string, Folder> folders_;
};

// The unit and form checks over the program's sources. leidos, when given,
// notes where they look: every folder searched, where the links among them
// lead, and the listed files that may lie elsewhere (a link, a path with
// "..").
void CheckSources(const Program& p, const SourceValidator& v, SourceCheckState& state,
                  TPqStringList& mensajes, const std::function<void()>& pump, PathSet* leidos) {
  std::vector<Listed> archivos;
  std::vector<std::string> carpetas;
  const std::vector<std::string> dprs =
      platform::FindFiles(p.folder, "*.dpr", true, leidos ? &carpetas : nullptr);
  if (leidos)
    for (const std::string& c : carpetas) leidos->Add(c);
  std::vector<std::string> listados;
  for (const std::string& dpr : dprs) {
    if (leidos && !platform::PlainFileExists(dpr)) leidos->Add(dpr);
    listados.clear();
    DesglosarDpr(dpr, p.code, listados);
    for (std::string& f : listados) archivos.push_back({std::move(f), &dpr});
  }
  SortIgnoringCase(archivos);
  const std::string forma_principal = "U" + p.code + ".dfm";
  const std::string cliente = "Cliente", servidor = "Servidor";
  ListedFolders carpetas_listadas;
  for (const Listed& listed : archivos) {
    const std::string& f = listed.path;
    if (pump) pump();
    const std::string nombre = platform::ExtractFileName(f);
    if (nombre == "URERRLQ2.pas")
      mensajes.Add(
          "El proyecto hace uso de la unidad URERRLQ2, esto hace referencia a QuickReport, "
          "Verifique...",
          {Rule::kUrerrlq2, *listed.program_file, 0});
    // Files only: an empty quoted path in a uses clause names the folder. A
    // plain file (no link) at the path as listed, or in another letter case,
    // is the usual case; it lies where the folders searched lie, which are
    // noted already, unless ".." led elsewhere.
    std::optional<std::string> existente = f;
    bool plain = false;
    if (auto found = carpetas_listadas.PlainFile(f)) {
      existente = std::move(found);
      plain = true;
    } else {
      const platform::EntryKind kind = platform::KindOfEntry(f);
      plain = kind == platform::EntryKind::kPlainFile;
      if (kind == platform::EntryKind::kNothing) {
        existente = platform::ResolveMissing(f);
        plain = existente && platform::PlainFileExists(*existente);
      }
    }
    if (!plain) {
      // Folded to one case, the path found stands for the path listed.
      if (leidos) leidos->Add(existente ? *existente : f);
      if (!existente || !platform::FileExists(*existente)) continue;
    }
    if (leidos && f.find("..") != std::string::npos) leidos->Add(*existente);
    // Messages spell the file as the program file lists it, so one report
    // never names a form two ways.
    const std::string& archivo = *existente;
    int linea = 0;
    // The client main form is checked alone first: without a titled notes
    // component the program cannot be released.
    if (platform::SameText(nombre, forma_principal) &&
        v.ValidarConexion(f, cliente, mensajes, state, archivo, &linea) == 2)
      Fail("La SDML no tiene asignado la propiedad Titulo en el componente Notas Verifique...",
           {Rule::kNotesWithoutTitle, archivo, linea});
    int r = v.ValidarConexion(f, cliente, mensajes, state, archivo, &linea);
    if (r != 0) TraducirNum(static_cast<int16_t>(r), nombre, state.gSlObjCone, archivo, linea);
  }
  const std::string base = platform::JoinPath(p.folder, p.server + "/" + p.server);
  v.ValidarConexion(platform::ResolveCase(base + "DmrImp.pas"), servidor, mensajes, state);
  const std::string forma_servidor = platform::ResolveCase(base + "DmrImp.dfm");
  int linea = 0;
  if (v.ValidarConexion(forma_servidor, servidor, mensajes, state, {}, &linea) == 1)
    Fail("El Servidor tiene la conexion Abierta, Verifique...",
         {Rule::kServerConnectionOpen, forma_servidor, linea});
  if (!state.gSlObjCone.empty()) {
    std::string text = "Los siguientes Objetos tienen referencias hacia el ancestro del servidor :\r\n";
    for (const std::string& o : state.gSlObjCone) text += o + "\r\n";
    Fail(text + "\r\n Verifique...", {Rule::kAncestorReferences, forma_servidor, 0});
  }
  if (!state.gBoSoloServ && !state.gBoExistPDF)
    Fail("No se encontro componente de exportacion a PDF en el fuente, Verifique..",
         {Rule::kNoPdfExport, ClientProgramFile(p, dprs), 0});
  if (state.gBoExistFrx && !state.gBoExistFunctDRpt)
    mensajes.Add(
        "El proyecto tiene reporte(s) en FastReport y no esta llamando la función "
        "CvAsignarRptPreview",
        {Rule::kNoReportPreviewCall, ClientProgramFile(p, dprs), 0});
}

// The places the structure and project-file checks look at (those of the
// source checks are noted as they go): all inside the program folder as
// written, but any of them may be a link to elsewhere, and a compiled
// program without a release folder is looked for at the root.
void NoteFixedReads(const std::string& carpeta, const Program& p, const CheckSettings& s,
                    PathSet& leidos) {
  leidos.Add(carpeta);
  leidos.Add(s.ini->path());
  if (p.code.empty()) return;
  for (const std::string& proyecto : {p.client, p.server, p.server + "S"}) {
    const std::string folder = platform::JoinPath(carpeta, proyecto);
    leidos.Add(folder);
    leidos.Add(platform::JoinPath(folder, proyecto + ".dproj"));
    for (const char* release : {"Win64/Release", "Win32/Release"})
      leidos.Add(platform::JoinPath(folder, release));
  }
  leidos.Add(platform::JoinPath(carpeta, "G" + p.code + ".groupproj"));
  leidos.Add(p.client_program);
  leidos.Add(p.server_program);
  const std::string server_folder = platform::JoinPath(carpeta, p.server);
  leidos.Add(platform::JoinPath(server_folder, p.server + "DmrImp.pas"));
  leidos.Add(platform::JoinPath(server_folder, p.server + "DmrImp.dfm"));
  leidos.Add(platform::JoinPath(server_folder, p.server + "Service"));
}

}  // namespace

ProgramCheck CheckProgram(const std::string& carpeta, const CheckSettings& s,
                          const CheckHooks& hooks) {
  ProgramCheck c;
  auto advance = [&](const std::string& text) {
    if (hooks.advance)
      hooks.advance(text);
    else
      c.steps.push_back(text);
  };
  PathSet* leidos = hooks.note_reads ? &c.read : nullptr;
  const auto started = std::chrono::steady_clock::now();
  try {
    const StructureCheck check{carpeta, s.destination, s.mass_mode, s.include_service};
    c.is_program = CheckStructure(check, *s.ini, c.p, c.state.gBoSoloServ, c.mensajes, advance);
    if (c.is_program) {
      if (s.connections) CheckSources(c.p, *s.validator, c.state, c.mensajes, hooks.pump, leidos);
      ValidarPropiedadesProyecto({c.p.folder, c.p.code, c.state.gBoSoloServ, s.packages});
    }
  } catch (...) {
    c.error = std::current_exception();
  }
  c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (leidos) NoteFixedReads(carpeta, c.p, s, *leidos);
  return c;
}

}  // namespace paquel
