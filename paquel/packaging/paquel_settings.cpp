/*
 * Moves PaquelSettings to and from section CONFIG of an IniFile. Reading starts from a
 * default-constructed value, and any key that is missing or unreadable takes its value from it.
 * Writing stores paths as strings and switches as integers.
 */
#include "paquel/packaging/paquel_settings.h"

#include "app/paquel_ini.h"

namespace paquel {
namespace {

using namespace app::paquel_ini;

// The default goes in as 1 or 0, so a key that does not read as an integer keeps the default; any
// non-zero integer, -1 included, reads as true.
bool ReadBool(const platform::IniFile& ini, const char* key, bool default_value) {
  return ini.ReadInteger(kConfig, key, default_value ? 1 : 0) != 0;
}

}  // namespace

PaquelSettings ReadSettings(const platform::IniFile& ini) {
  // d only supplies the defaults: every field of s comes either from the file or from d.
  PaquelSettings d;
  PaquelSettings s;
  s.RUTAPROG = ini.ReadString(kConfig, kRutaProg, d.RUTAPROG);
  s.RUTADEST = ini.ReadString(kConfig, kRutaDest, d.RUTADEST);
  s.VERFCONN = ReadBool(ini, kVerfConn, d.VERFCONN);
  s.DELDCOMP = ReadBool(ini, kDelDComp, d.DELDCOMP);
  s.INCLUWCF = ReadBool(ini, kIncluWcf, d.INCLUWCF);
  s.SUGNOMB = ReadBool(ini, kSugNomb, d.SUGNOMB);
  s.DIRREPO = ini.ReadString(kConfig, kDirRepo, d.DIRREPO);
  s.MOVFUENTE = ReadBool(ini, kMovFuente, d.MOVFUENTE);
  s.EMPMASIVO = ReadBool(ini, kEmpMasivo, d.EMPMASIVO);
  s.COMPRIMIR = ReadBool(ini, kComprimir, d.COMPRIMIR);
  return s;
}

// The bool fields go through WriteInteger, so they are stored as 1 or 0 and read back through
// ReadBool.
void WriteSettings(platform::IniFile& ini, const PaquelSettings& s) {
  ini.WriteString(kConfig, kRutaProg, s.RUTAPROG);
  ini.WriteString(kConfig, kRutaDest, s.RUTADEST);
  ini.WriteInteger(kConfig, kVerfConn, s.VERFCONN);
  ini.WriteInteger(kConfig, kDelDComp, s.DELDCOMP);
  ini.WriteInteger(kConfig, kIncluWcf, s.INCLUWCF);
  ini.WriteInteger(kConfig, kSugNomb, s.SUGNOMB);
  ini.WriteInteger(kConfig, kMovFuente, s.MOVFUENTE);
  ini.WriteString(kConfig, kDirRepo, s.DIRREPO);
  ini.WriteInteger(kConfig, kEmpMasivo, s.EMPMASIVO);
}

}  // namespace paquel
