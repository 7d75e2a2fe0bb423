/*
 * Takes a program folder through the structure checks. The last seven characters of its path give
 * the program's code, and from it come the client, server and service-host folder names. The
 * release folders, compiled files, client version and destination folders follow from these.
 * CheckStructure runs the steps in order, filling Program as it goes, so each later path is built
 * from fields set before it; the other functions are its steps.
 */
#include "paquel/checks/structure_checks.h"

#include <algorithm>

#include "app/paquel_ini.h"
#include "base/strings.h"
#include "paquel/checks/check_error.h"
#include "platform/files.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/pe_version_file.h"

namespace paquel {
namespace {

using platform::kPathDelim;

// The last n characters of s (all of it when shorter).
std::string LastChars(const std::string& s, size_t n) {
  // Counted in UTF-8 characters, not bytes, so a non-ASCII letter is never split: for
  // "/src/GNABCDE" and n = 7, five characters are skipped and "GNABCDE" is left.
  size_t chars = base::Utf8Length(s);
  if (chars <= n) return s;
  size_t skip = chars - n, i = 0;
  while (skip > 0) {
    i = base::Utf8CharStart(s, i + 1);
    --skip;
  }
  return s.substr(i);
}

// The path's letter case is resolved against the disk first, so a name that differs only in case
// from the one built is still found.
bool IsDir(const std::string& p) { return platform::DirectoryExists(platform::ResolveCase(p)); }
bool IsFile(const std::string& p) { return platform::FileExists(platform::ResolveCase(p)); }

}  // namespace

int CountOccurences(const std::string& sub, const std::string& text) {
  // An empty sub would be found at every position without pos ever advancing, so it counts as
  // none.
  if (sub.empty()) return 0;
  int count = 0;
  // The next search starts after the whole match, so "aa" occurs twice in "aaaa" and once in
  // "aaa".
  for (size_t pos = text.find(sub); pos != std::string::npos; pos = text.find(sub, pos + sub.size()))
    ++count;
  return count;
}

std::string ObtenerRutaRelease(const std::string& carpeta) {
  for (const char* release : {"Win64/Release", "Win32/Release"}) {
    std::string path = platform::ResolveCase(platform::JoinPath(carpeta, release));
    if (platform::DirectoryExists(path)) return path;
  }
  return {};
}

void ObtenerRutasCompilados(Program& p) {
  p.client_release = ObtenerRutaRelease(platform::JoinPath(p.folder, p.client));
  p.server_release = ObtenerRutaRelease(platform::JoinPath(p.folder, p.server));
  // The service host's project folder is the server's name with an S after it, such as MGNABCDES
  // for MGNABCDE.
  p.host_release = ObtenerRutaRelease(platform::JoinPath(p.folder, p.server + "S"));
}

// The version is read from the client program file itself: no copy is made
// beside it, so nothing there can be overwritten or deleted.
std::string ObtenerVersionSdml(const std::string& sin_extension) {
  auto version = platform::ReadPeVersion(platform::ResolveCase(sin_extension + ".sdml"));
  return version ? base::VersionText(version->file) : std::string();
}

std::string ReleaseFile(const std::string& release, const std::string& name) {
  return release.empty() ? std::string() : platform::ResolveCase(release + kPathDelim + name);
}

void GenerarRutaDestino(const std::string& pStModulo, const std::string& pStRutaDestino,
                        std::string& pStVarSdmlD, std::string& pStVarServD, bool pBoSoloSdml) {
  // The trailing delimiter is dropped so that "/rel/" and "/rel" give the same folders.
  const std::string d = platform::ExcludeTrailingPathDelimiter(pStRutaDestino);
  // Only this comparison ignores case; any other module enters the path as typed, so "rh" gives
  // Rivu/rh.
  if (base::UpperCase(pStModulo) == "GN") {
    pStVarSdmlD = platform::JoinPath(d, "Ggen/Bin1");
    if (!pBoSoloSdml) pStVarServD = platform::JoinPath(d, "Servidores/Ggen/Bin");
  } else {
    pStVarSdmlD = platform::JoinPath(d, "Rivu/" + pStModulo + "/bin1");
    if (!pBoSoloSdml) pStVarServD = platform::JoinPath(d, "Servidores/Rivu/" + pStModulo + "/bin");
  }
}

bool ListedWithoutClient(const platform::IniFile& ini, const std::string& server) {
  using namespace app::paquel_ini;
  if (!ini.SectionExists(kProgrSinCli)) return false;
  const size_t count = ini.ReadSection(kProgrSinCli).size();
  // The keys read are kProg followed by 0, 1 and so on, up to the number of entries in the
  // section, each compared exactly with the server's name.
  for (size_t i = 0; i < count; ++i)
    if (ini.ReadString(kProgrSinCli, kProg + std::to_string(i), "") == server) return true;
  return false;
}

bool CheckStructure(const StructureCheck& check, const platform::IniFile& ini, Program& p,
                       bool& solo_servidor, TPqStringList& mensajes,
                       const std::function<void(const std::string&)>& advance) {
  const std::string& carpeta = check.folder;
  p.folder = carpeta;
  // For a folder ending in GNABCDE: code GNABCDE, module GN, server MGNABCDE, client CGNABCDE.
  p.code = LastChars(carpeta, 7);
  p.module = p.code.substr(0, std::min<size_t>(2, p.code.size()));
  p.server = "M" + p.code;
  p.client = "C" + p.code;
  if (check.mass_mode) mensajes.SetCodProg(p.server);
  advance(p.server + " -  Validando existencia archivos");

  // The client folder, the server folder and the G-prefixed .groupproj must all exist.
  if (!IsDir(platform::JoinPath(carpeta, p.client)) || !IsDir(platform::JoinPath(carpeta, p.server)) ||
      !IsFile(platform::JoinPath(carpeta, "G" + p.code + ".groupproj"))) {
    // In mass mode such a folder is passed over without a message; otherwise the check stops here.
    if (check.mass_mode) return false;
    throw EPaquel(
        "La Ruta del programa no es un fuente de MorveL,No existe la carpeta de la SDML o la "
        "carpeta del Sevidor Ó No Existe el .Groupproj de todo el fuente");
  }
  // Only ever set here and never cleared, so a caller's true stands.
  if (ListedWithoutClient(ini, p.server)) solo_servidor = true;

  ObtenerRutasCompilados(p);
  // Read only when a client release folder was found; otherwise client_version keeps what p held.
  if (!p.client_release.empty())
    p.client_version = ObtenerVersionSdml(p.client_release + kPathDelim + p.client);
  p.client_program = ReleaseFile(p.client_release, p.client + ".sdml");
  p.server_program = ReleaseFile(p.server_release, p.server + ".exe");
  GenerarRutaDestino(p.module, check.destination, p.client_destination, p.server_destination, false);

  if (check.include_service) {
    const std::string w = platform::JoinPath(platform::JoinPath(carpeta, p.server), p.server + "Service");
    if (!IsDir(w)) throw EPaquel("No Existe Toda la Carpeta del WCF");
    const std::string sin_compilar = "El WCF no se encuentra compilado en Realease, Verifique";
    if (!IsFile(platform::JoinPath(w, p.server + "BD/bin/Release/" + p.server + "BD.dll")))
      throw EPaquel(sin_compilar);
    if (!IsFile(platform::JoinPath(w, p.server + "WCF/bin/Release/" + p.server + "WCF.dll")))
      throw EPaquel(sin_compilar);
    const std::string fuente =
        platform::ResolveCase(platform::JoinPath(w, p.server + "BD/" + p.server + "BD.cs"));
    // Fewer than nine occurrences in the service's source only adds a warning, and the check goes
    // on.
    if (CountOccurences("InicializaServer", platform::ReadTextFile(fuente).text) < 9)
      mensajes.Add("Se requiera recompilar el WCF, verifique...");
    p.with_service = true;
  }
  // solo_servidor, whether set above or by the caller, waives the client program; the server
  // program is required in every case.
  if (!solo_servidor && !platform::FileExists(p.client_program)) throw EPaquel("No Existe la Sdml ");
  if (!platform::FileExists(p.server_program)) throw EPaquel("No Existe El servidor");
  advance(p.server + " -  Validando archivos del proyecto");
  return true;
}

}  // namespace paquel
