// The packaging run below the window: one program folder (or, in mass mode,
// every subfolder of a folder) checked and laid out as a release, each
// program's warnings and errors collected in its own message list. The
// window owns one and shows its state; an unattended run drives it alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/run_hooks.h"
#include "paquel/checks/pq_string_list.h"
#include "paquel/checks/program.h"
#include "paquel/checks/source_state.h"
#include "paquel/packaging/zip_writer.h"
#include "platform/ini_file.h"

namespace paquel {

class ValidadorFuentes;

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
  ArchiveWriter escribir_archivo = WriteZip;

  // State of the program being processed, cleared at its start: the flags
  // and objects its source checks share, and its code.
  EstadoFuentes estado;
  std::string gStNomPrograma;

  struct Resultado {
    std::vector<std::string> lineas;  // the result list, program after program
    int programas = 0;                // program folders processed
    int fallidos = 0;                 // of them, ended by an error
  };
  // The packaging run. An error before the first program (empty paths, a
  // mass-mode folder that cannot be listed) is thrown. In interactive single
  // mode a program's error is thrown too, after its lines were collected.
  Resultado SpbGenerarClick();

  // Writes the result list to path, CR LF line ends.
  static void EscribirReporte(const std::vector<std::string>& lineas, const std::string& path);

  // Copies everything inside one folder into another; failures are the
  // user's to see in the result, not errors of the program.
  void CopiarDirectorio(const std::string& pStDirOrigen, const std::string& pStDirDestino) const;

 private:
  void ProcessProgram(const std::string& carpeta, Resultado& resultado);
  // The unit and form checks over the program's sources.
  void ValidarFuentes(const Programa& p, TPqStringList& mensajes);
  void OrganizarArchivos(const Programa& p, TPqStringList& mensajes);
  void Avanzar(const std::string& text);

  platform::IniFile FIniFile;
  Hooks hooks_;
  // The source rules, compiled once per run.
  const ValidadorFuentes* validador_ = nullptr;
};

}  // namespace paquel
