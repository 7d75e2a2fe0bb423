#include "paquel/packaging/release_assembly.h"

#include <set>
#include <utility>
#include <vector>

#include "app/paquel_ini.h"
#include "base/dates.h"
#include "base/error.h"
#include "base/sha256.h"
#include "base/strings.h"
#include "base/text.h"
#include "paquel/checks/project_checks.h"
#include "paquel/checks/structure_checks.h"
#include "paquel/packaging/zip_writer.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"

namespace paquel {
namespace {

// Replaces the first occurrence of from, without regard to case.
std::string ReplaceFirstText(const std::string& s, const std::string& from, const std::string& to) {
  size_t at = base::FindText(s, from);
  if (at == std::string::npos) return s;
  return s.substr(0, at) + to + s.substr(at + from.size());
}

// Every file under root in listing order: a folder's entries as the file
// system lists them, each subfolder's files where the subfolder comes.
// Release archives (".zip" exactly) stay out. A folder reached twice through
// links is listed once.
void ListTree(const std::string& root, const std::string& relative, std::vector<ZipEntry>& entries,
              std::vector<std::string>& files, std::set<std::pair<uint64_t, uint64_t>>& visited,
              const std::function<void()>& pump) {
  const std::string dir = relative.empty() ? root : platform::JoinPath(root, relative);
  auto id = platform::DirectoryIdentity(dir);
  if (!id || !visited.insert(*id).second) return;
  if (pump) pump();
  for (const platform::DirEntry& e : platform::ListDirectory(dir)) {
    const std::string rel = relative.empty() ? e.name : relative + "/" + e.name;
    if (e.is_dir) {
      ListTree(root, rel, entries, files, visited, pump);
    } else if (platform::ExtractFileExt(e.name) != ".zip") {
      // Entry names are flagged UTF-8; a name in another encoding is read
      // as Windows-1252 so that every reader can open the archive.
      entries.push_back({base::ToValidUtf8(rel), platform::JoinPath(root, rel)});
      files.push_back(platform::JoinPath(root, rel));
    }
  }
}

}  // namespace

struct ReleaseAssembly::Listing {
  std::vector<ZipEntry> entries;
  std::vector<std::string> files;
};

ReleaseAssembly::ReleaseAssembly(const AssemblySetup& setup, const Program& p, bool server_only,
                                 WriteRecorder& writes)
    : setup_(setup),
      p_(p),
      server_only_(server_only),
      writes_(writes),
      destination_(platform::ExcludeTrailingPathDelimiter(setup.settings.RUTADEST)),
      services_(platform::JoinPath(destination_, "Morvel/MorvelCoreServices")),
      services_bin_(platform::JoinPath(services_, "Bin")),
      server_target_(platform::JoinPath(p.server_destination, p.server + ".exe")),
      client_target_(platform::JoinPath(p.client_destination, p.client + ".sdml")) {}

void ReleaseAssembly::Organize(TPqStringList& messages,
                               std::optional<ProgramReport::Archive>& archive) {
  // The release's files go to the disk together once it is laid out: the
  // copies the archive takes in and the deletion removes never need to.
  platform::FlushTogether durable;
  MakeFolders();
  CopyPrograms();
  const std::string server_version = GetFileVersion(p_.server_program);
  CopyServiceHost();
  CopyFurtherNames();
  if (setup_.settings.INCLUWCF && p_.with_service) DeliverService();
  if (setup_.settings.COMPRIMIR) {
    const Listing archived = Compress(server_version, archive);
    if (setup_.settings.DELDCOMP) DeleteArchived(archived);
  }
  if (setup_.settings.MOVFUENTE) CopySources(messages);
  CheckVersions(messages);
  // A release reported as made is on the disk.
  if (const platform::Status flushed = durable.Flush(); !flushed.ok())
    throw base::EFCreateError("Cannot write the release in \"" + destination_ + "\" to the disk. " +
                              flushed.message());
}

void ReleaseAssembly::CopiarDirectorio(const std::string& pStDirOrigen,
                                       const std::string& pStDirDestino) {
  writes_.CopyTree(pStDirOrigen, pStDirDestino).IgnoreFailure();
}

void ReleaseAssembly::CopyInto(const std::string& from, const std::string& to) {
  writes_.MakeFolder(platform::ExtractFileDir(to)).IgnoreFailure();
  writes_.CopyFile(from, to).IgnoreFailure();
}

// Folders that cannot be made make the copies into them fail, which the
// assembly leaves alone.
void ReleaseAssembly::MakeFolders() {
  if (!server_only_) writes_.MakeFolder(p_.client_destination).IgnoreFailure();
  writes_.MakeFolder(p_.server_destination).IgnoreFailure();
  if (setup_.settings.INCLUWCF) {
    writes_.MakeFolder(services_).IgnoreFailure();
    writes_.MakeFolder(services_bin_).IgnoreFailure();
  }
}

// Failed copies leave nothing behind and stop nothing.
void ReleaseAssembly::CopyPrograms() {
  writes_.CopyFile(p_.server_program, server_target_).IgnoreFailure();
  writes_.CopyFile(p_.client_program, client_target_).IgnoreFailure();
}

void ReleaseAssembly::CopyServiceHost() {
  const std::string host = ReleaseFile(p_.host_release, p_.server + "S.exe");
  if (host.empty() || !platform::FileExists(host)) return;
  const std::string folder = base::ReplaceAll(platform::ExtractFileDir(server_target_),
                                                  "Servidores", "ServsMS", false);
  CopyInto(host, platform::JoinPath(folder, p_.server + "S.exe"));
}

// The client program again under each name of the server's own section.
void ReleaseAssembly::CopyFurtherNames() {
  const platform::IniFile& ini = setup_.ini;
  if (!ini.SectionExists(p_.server)) return;
  const std::string delim(1, platform::kPathDelim);
  const size_t count = ini.ReadSection(p_.server).size();
  for (size_t i = 0; i < count; ++i) {
    const std::string name = ini.ReadString(p_.server, app::paquel_ini::kNomb + std::to_string(i), "");
    const std::string module = name.size() > 1 ? name.substr(1, 2) : std::string();
    std::string target = ReplaceFirstText(client_target_, p_.client + ".sdml", name + ".sdml");
    target = ReplaceFirstText(target, delim + p_.module + delim, delim + module + delim);
    if (platform::FileExists(target)) writes_.DeleteFile(target).IgnoreFailure();
    CopyInto(p_.client_program, target);
  }
}

void ReleaseAssembly::DeliverService() {
  const std::string& s = p_.server;
  const std::string folder = platform::JoinPath(platform::JoinPath(p_.folder, s), s + "Service");
  // The names are mostly as written: their letter case is looked up only
  // when the copy finds nothing.
  auto deliver = [&](const std::string& relative, const std::string& target) {
    const std::string source = platform::JoinPath(folder, relative);
    if (writes_.CopyFile(source, target).ok()) return;
    if (const std::string found = platform::ResolveCase(source); found != source)
      writes_.CopyFile(found, target).IgnoreFailure();
  };
  deliver(s + "WCF/" + s + ".svc", platform::JoinPath(services_, s + ".svc"));
  deliver(s + "WCF/bin/Release/" + s + "WCF.dll", platform::JoinPath(services_bin_, s + "WCF.dll"));
  deliver(s + "BD/bin/Release/" + s + "BD.dll", platform::JoinPath(p_.client_destination, s + "BD.dll.sdml"));
}

ReleaseAssembly::Listing ReleaseAssembly::Compress(const std::string& server_version,
                                                   std::optional<ProgramReport::Archive>& archive) {
  Listing listing;
  std::set<std::pair<uint64_t, uint64_t>> visited;
  ListTree(destination_, "", listing.entries, listing.files, visited, setup_.pump);
  ZipOptions options;
  options.pump = setup_.pump;
  const std::string zip =
      platform::JoinPath(destination_, "G" + p_.code + "_V" + server_version + ".zip");
  writes_.WriteArchive(setup_.write_archive, zip, listing.entries, options);
  // What verifies a copy of the release, taken before a later program's
  // archive may take this one in and delete it.
  if (const auto info = platform::GetFileInfo(zip)) {
    archive = ProgramReport::Archive{zip, listing.entries.size(), info->size,
                                     platform::FileSha256(zip, setup_.pump)};
  }
  return listing;
}

void ReleaseAssembly::DeleteArchived(const Listing& listing) {
  for (const std::string& file : listing.files) {
    // A file that cannot be deleted stays for the next archive, as on Windows.
    writes_.DeleteFile(file).IgnoreFailure();
    if (setup_.pump) setup_.pump();
  }
}

void ReleaseAssembly::CopySources(TPqStringList& messages) {
  const std::string& repository = setup_.settings.DIRREPO;
  if (base::Trim(repository).empty()) {
    // Without a repository folder the copy would land wherever the process
    // happens to run; better to say so than to write there.
    messages.Add("No se ha definido la carpeta del repositorio; no se copiaron las fuentes.");
    return;
  }
  const std::string module_folder = base::UpperCase(p_.module) == "GN"
                                        ? std::string("Ggen/fnt/")
                                        : "Rivu/" + p_.module + "/fnt/";
  const std::string target = platform::JoinPath(repository, module_folder + "G" + p_.code);
  writes_.MakeFolder(target).IgnoreFailure();  // the copy then fails, unreported
  CopiarDirectorio(p_.folder, target);
}

void ReleaseAssembly::CheckVersions(TPqStringList& messages) const {
  ValidarVersionPrograma(p_.server_program, p_.client_version, server_only_, messages,
                         base::CurrentYear());
  // Built programs older than their project files: a failed build shipped.
  if (!server_only_) CheckBuiltVersion(p_.client_project, p_.client_program, messages);
  CheckBuiltVersion(p_.server_project, p_.server_program, messages);
}

}  // namespace paquel
