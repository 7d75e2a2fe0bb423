#include "paquel/packaging/paquel_core.h"

#include "paquel/packaging/paquel_settings.h"
#include "platform/files.h"

namespace paquel {

PaquelCore::PaquelCore(std::string ini_path, Hooks hooks)
    : FIniFile(std::move(ini_path)), hooks_(std::move(hooks)) {
  PaquelSettings s = ReadSettings(FIniFile);
  EdtRuta = s.RUTAPROG;
  EdtRutaDestino = s.RUTADEST;
  ChkConexiones = s.VERFCONN;
  ChkBorrar = s.DELDCOMP;
  ChkIncluirWCF = s.INCLUWCF;
  gBoSugerirNomb = s.SUGNOMB;
  gStRutaRepositorio = s.DIRREPO;
  ChkMoverCarpeta = s.MOVFUENTE;
  ChkEmpMasiva = s.EMPMASIVO;
  ChkComprimir = s.COMPRIMIR;
}

void PaquelCore::Advance(const std::string& text) {
  if (hooks_.avanzar) hooks_.avanzar(text);
  hooks_.run.Status(text);
}

void PaquelCore::WriteReport(const std::vector<std::string>& lineas, const std::string& path) {
  std::string text;
  for (const std::string& line : lineas) text += line + "\r\n";
  platform::WriteFileAtomic(path, text);
}

}  // namespace paquel
