// Lays a checked program's compiled files out in the destination tree by
// module, delivers the service, compresses the destination into the release
// archive, and copies the sources to the repository.
#include <algorithm>
#include <set>

#include "app/paquel_ini.h"
#include "paquel/checks/project_checks.h"
#include "paquel/packaging/paquel_core.h"
#include "paquel/packaging/path_set.h"
#include "paquel/packaging/zip_writer.h"
#include "platform/dates.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/sha256.h"
#include "platform/pe_version.h"
#include "platform/strings.h"
#include "platform/text.h"

namespace paquel {
namespace {

using platform::kPathDelim;

// Replaces the first occurrence of from, without regard to case.
std::string ReplaceFirstText(const std::string& s, const std::string& from, const std::string& to) {
  size_t at = platform::FindText(s, from);
  if (at == std::string::npos) return s;
  return s.substr(0, at) + to + s.substr(at + from.size());
}

// Copies a file into a folder that may still be missing. Like every copy of
// the assembly, a failure is not an error of the program: the file is simply
// missing from the release.
void CopyInto(const std::string& from, const std::string& to, const std::function<void()>& pump) {
  platform::ForceDirectories(platform::ExtractFileDir(to)).IgnoreFailure();
  platform::CopyFile(from, to, pump).IgnoreFailure();
}

struct TreeListing {
  std::vector<ZipEntry> entradas;
  std::vector<std::string> archivos;
  std::vector<std::string> carpetas;  // every folder listed, links included
};

// Every file under root in listing order: a folder's entries as the file
// system lists them, each subfolder's files where the subfolder comes.
// Release archives (".zip" exactly) stay out.
void ListTree(const std::string& root, const std::string& relative, TreeListing& out,
            std::set<std::pair<uint64_t, uint64_t>>& visited, const std::function<void()>& pump) {
  const std::string dir = relative.empty() ? root : platform::JoinPath(root, relative);
  auto id = platform::DirectoryIdentity(dir);
  if (!id || !visited.insert(*id).second) return;
  if (pump) pump();
  out.carpetas.push_back(dir);
  for (const platform::DirEntry& e : platform::ListDirectory(dir)) {
    const std::string rel = relative.empty() ? e.name : relative + "/" + e.name;
    if (e.is_dir) {
      ListTree(root, rel, out, visited, pump);
    } else if (platform::ExtractFileExt(e.name) != ".zip") {
      // Entry names are flagged UTF-8; a name in another encoding is read
      // as Windows-1252 so that every reader can open the archive.
      out.entradas.push_back({platform::ToValidUtf8(rel), platform::JoinPath(root, rel)});
      out.archivos.push_back(platform::JoinPath(root, rel));
    }
  }
}

}  // namespace

void PaquelCore::CopiarDirectorio(const std::string& pStDirOrigen,
                                  const std::string& pStDirDestino) const {
  platform::CopyDirectoryTree(pStDirOrigen, pStDirDestino, hooks_.run.pump).IgnoreFailure();
}

void PaquelCore::OrganizeRelease(const Program& p, TPqStringList& mensajes, PathSet* escritos,
                                 std::optional<ProgramReport::Archive>& archivo) {
  Advance(p.server + " -  Organizando y comprimiendo archivos");
  const std::string d = platform::ExcludeTrailingPathDelimiter(EdtRutaDestino);
  const std::string e1 = platform::JoinPath(d, "Morvel/MorvelCoreServices");
  const std::string e2 = platform::JoinPath(e1, "Bin");
  // Where this step is about to write, noted before it writes: the
  // destination with everything in it, and the folders that links inside
  // it lead to (the destination folders, and below for the deletion those
  // the listing met); the places other rules send copies to.
  auto escribe = [escritos](const std::string& path) {
    if (escritos) escritos->Add(path);
  };
  escribe(d);
  escribe(p.client_destination);
  escribe(p.server_destination);
  if (ChkIncluirWCF) {
    escribe(e1);
    escribe(e2);
  }

  // Folders that cannot be made make the copies into them fail, which the
  // assembly leaves alone.
  if (!state.gBoSoloServ) platform::ForceDirectories(p.client_destination).IgnoreFailure();
  platform::ForceDirectories(p.server_destination).IgnoreFailure();
  if (ChkIncluirWCF) {
    platform::ForceDirectories(e1).IgnoreFailure();
    platform::ForceDirectories(e2).IgnoreFailure();
  }
  const std::string destino_exe = platform::JoinPath(p.server_destination, p.server + ".exe");
  const std::string destino_sdml = platform::JoinPath(p.client_destination, p.client + ".sdml");
  // Failed copies leave nothing behind and stop nothing.
  platform::CopyFile(p.server_program, destino_exe, hooks_.run.pump).IgnoreFailure();
  platform::CopyFile(p.client_program, destino_sdml, hooks_.run.pump).IgnoreFailure();

  auto version = platform::ReadPeVersion(p.server_program);
  const std::string version_servidor = version ? platform::VersionText(version->file) : "";

  const std::string host =
      platform::ResolveCase(p.host_release + kPathDelim + p.server + "S.exe");
  if (platform::FileExists(host)) {
    std::string folder = platform::ReplaceAll(platform::ExtractFileDir(destino_exe), "Servidores",
                                              "ServsMS", false);
    escribe(folder);
    CopyInto(host, platform::JoinPath(folder, p.server + "S.exe"), hooks_.run.pump);
  }

  if (FIniFile.SectionExists(p.server)) {
    const size_t count = FIniFile.ReadSection(p.server).size();
    for (size_t i = 0; i < count; ++i) {
      const std::string n = FIniFile.ReadString(p.server, app::paquel_ini::kNomb + std::to_string(i), "");
      std::string target = ReplaceFirstText(destino_sdml, p.client + ".sdml", n + ".sdml");
      std::string modulo_n = n.size() > 1 ? n.substr(1, 2) : std::string();
      const std::string delim(1, platform::kPathDelim);
      target = ReplaceFirstText(target, delim + p.module + delim, delim + modulo_n + delim);
      escribe(platform::ExtractFileDir(target));
      if (platform::FileExists(target)) platform::DeleteFile(target).IgnoreFailure();
      CopyInto(p.client_program, target, hooks_.run.pump);
    }
  }

  if (ChkIncluirWCF && p.with_service) {
    const std::string w = platform::JoinPath(platform::JoinPath(p.folder, p.server), p.server + "Service");
    const std::string s = p.server;
    platform::CopyFile(platform::ResolveCase(platform::JoinPath(w, s + "WCF/" + s + ".svc")),
                       platform::JoinPath(e1, s + ".svc"), hooks_.run.pump)
        .IgnoreFailure();
    platform::CopyFile(platform::ResolveCase(platform::JoinPath(w, s + "WCF/bin/Release/" + s + "WCF.dll")),
                       platform::JoinPath(e2, s + "WCF.dll"), hooks_.run.pump)
        .IgnoreFailure();
    platform::CopyFile(platform::ResolveCase(platform::JoinPath(w, s + "BD/bin/Release/" + s + "BD.dll")),
                       platform::JoinPath(p.client_destination, s + "BD.dll.sdml"), hooks_.run.pump)
        .IgnoreFailure();
  }

  bool comprimido = false;
  TreeListing listado;
  if (ChkComprimir) {
    std::set<std::pair<uint64_t, uint64_t>> visited;
    ListTree(d, "", listado, visited, hooks_.run.pump);
    ZipOptions opciones;
    opciones.pump = hooks_.run.pump;
    const std::string zip = platform::JoinPath(d, "G" + p.code + "_V" + version_servidor + ".zip");
    archive_writer(zip, listado.entradas, opciones);
    comprimido = true;
    // What verifies a copy of the release, taken before a later program's
    // archive may take this one in and delete it.
    if (const auto info = platform::GetFileInfo(zip)) {
      archivo = ProgramReport::Archive{zip, listado.entradas.size(), info->size,
                                       platform::FileSha256(zip, hooks_.run.pump)};
    }
  }
  if (ChkBorrar && comprimido) {
    for (const std::string& carpeta : listado.carpetas) escribe(carpeta);
    for (const std::string& archivo : listado.archivos) {
      // A file that cannot be deleted stays for the next archive, as on Windows.
      platform::DeleteFile(archivo).IgnoreFailure();
      hooks_.run.Pump();
    }
  }

  if (ChkMoverCarpeta) {
    if (platform::Trim(gStRutaRepositorio).empty()) {
      // Without a repository folder the copy would land wherever the process
      // happens to run; better to say so than to write there.
      mensajes.Add("No se ha definido la carpeta del repositorio; no se copiaron las fuentes.");
    } else {
      const std::string target = platform::JoinPath(
          gStRutaRepositorio, (platform::UpperCase(p.module) == "GN" ? std::string("Ggen/fnt/")
                                                                    : "Rivu/" + p.module + "/fnt/") +
                                  "G" + p.code);
      escribe(target);
      platform::ForceDirectories(target).IgnoreFailure();  // the copy then fails, unreported
      CopiarDirectorio(p.folder, target);
    }
  }
  ValidarVersionPrograma(p.server_program, p.client_version, state.gBoSoloServ, mensajes,
                         platform::CurrentYear());
  // Built programs older than their project files: a failed build shipped.
  if (!state.gBoSoloServ) CheckBuiltVersion(p.folder, p.client, p.client_program, mensajes);
  CheckBuiltVersion(p.folder, p.server, p.server_program, mensajes);
}

}  // namespace paquel
