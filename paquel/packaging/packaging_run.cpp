// The packaging run: the folder list, each program's checks and assembly,
// and what an error does in each mode.
#include <algorithm>

#include "paquel/checks/program_file.h"
#include "paquel/checks/project_checks.h"
#include "paquel/checks/source_checks.h"
#include "paquel/checks/structure_checks.h"
#include "paquel/packaging/paquel_core.h"
#include "platform/files.h"
#include "platform/find_files.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/strings.h"

namespace paquel {

PaquelCore::RunResult PaquelCore::SpbGenerarClick() {
  RunResult result;
  state = SourceCheckState();
  if (EdtRuta.empty()) throw EPaquel("No Ha Selecionado la Ruta del programa");
  if (EdtRutaDestino.empty()) throw EPaquel("No Ha Selecionado la Ruta de Destino");

  std::vector<std::string> carpetas;
  if (ChkEmpMasiva) {
    if (!platform::DirectoryExists(EdtRuta))
      throw platform::EFOpenError("No se encontró la ruta \"" + EdtRuta + "\"");
    // A folder that cannot be listed is no empty mass run.
    const platform::DirListing listado = platform::ReadDirectory(EdtRuta);
    if (!listado.status.ok())
      throw platform::EFOpenError("No se pudo leer la ruta \"" + EdtRuta + "\": " +
                                  listado.status.message());
    for (const platform::DirEntry& e : listado.entries)
      if (e.is_dir) carpetas.push_back(platform::IncludeTrailingPathDelimiter(EdtRuta) + e.name);
    // Unattended mass runs also try the folder itself, after its subfolders.
    if (gBoEjecParams) carpetas.push_back(EdtRuta);
  } else {
    carpetas.push_back(EdtRuta);
  }
  const int maximo = 3 * static_cast<int>(carpetas.size());
  if (hooks_.barra) hooks_.barra(maximo, 0);
  const SourceValidator validador;
  validador_ = &validador;
  struct Reset {
    const SourceValidator*& v;
    ~Reset() { v = nullptr; }
  } reset{validador_};
  for (const std::string& carpeta : carpetas) ProcessProgram(carpeta, result);
  if (hooks_.barra) hooks_.barra(maximo, maximo);
  return result;
}

void PaquelCore::ProcessProgram(const std::string& carpeta, RunResult& result) {
  TPqStringList mensajes;
  state = SourceCheckState();
  Program p;
  // Appends the program's lines to the run's, whatever happened.
  auto recoger = [&] {
    result.lines.insert(result.lines.end(), mensajes.Lines().begin(),
                            mensajes.Lines().end());
  };
  ++result.programs;
  try {
    const StructureCheck check{carpeta, EdtRutaDestino, ChkEmpMasiva, ChkIncluirWCF};
    if (!CheckStructure(check, FIniFile, p, state.gBoSoloServ, mensajes,
                           [this](const std::string& text) { Advance(text); })) {
      --result.programs;
      hooks_.run.Status(carpeta + ": omitida, no es la carpeta de un programa");
      return;
    }
    gStNomPrograma = p.code;
    if (ChkConexiones) CheckSources(p, mensajes);
    ValidarPropiedadesProyecto({p.folder, p.code, state.gBoSoloServ, ChkPackage});
    OrganizeRelease(p, mensajes);
    const int advertencias = mensajes.Count();
    if (ChkEmpMasiva && mensajes.Empty()) mensajes.Add("Se organizaron los archivos con exito");
    hooks_.run.Status(p.server + ": correcto" +
           (advertencias ? ", " + std::to_string(advertencias) + " advertencias" : std::string()));
  } catch (const std::exception& e) {
    ++result.failed;
    gStNomPrograma = p.code;
    hooks_.run.Status((p.server.empty() ? carpeta : p.server) + ": error: " + e.what());
    if (!ChkEmpMasiva && !gBoEjecParams) {
      // Interactive single mode: the error leaves the run and is shown alone.
      recoger();
      throw;
    }
    // Mass mode keeps the error in the program's lines; unattended single
    // mode does too, so that the report shows why the program failed.
    mensajes.Add(e.what());
  }
  recoger();
}

void PaquelCore::CheckSources(const Program& p, TPqStringList& mensajes) {
  std::vector<std::string> archivos;
  for (const std::string& dpr : platform::FindFiles(p.folder, "*.dpr", true))
    DesglosarDpr(dpr, p.code, archivos);
  std::stable_sort(archivos.begin(), archivos.end(), [](const std::string& a, const std::string& b) {
    return platform::UpperCase(a) < platform::UpperCase(b);
  });
  const SourceValidator& v = *validador_;
  for (const std::string& f : archivos) {
    hooks_.run.Pump();
    const std::string nombre = platform::ExtractFileName(f);
    if (nombre == "URERRLQ2.pas")
      mensajes.Add(
          "El proyecto hace uso de la unidad URERRLQ2, esto hace referencia a QuickReport, "
          "Verifique...");
    // Files only: an empty quoted path in a uses clause names the folder.
    const std::optional<std::string> existente = platform::ResolveExisting(f);
    if (!existente || !platform::FileExists(*existente)) continue;
    // Messages spell the file as the program file lists it, so one report
    // never names a form two ways.
    const std::string& archivo = *existente;
    // The client main form is checked alone first: without a titled notes
    // component the program cannot be released.
    if (platform::SameText(nombre, "U" + p.code + ".dfm") &&
        v.ValidarConexion(f, "Cliente", mensajes, state, archivo) == 2)
      throw EPaquel("La SDML no tiene asignado la propiedad Titulo en el componente Notas Verifique...");
    int r = v.ValidarConexion(f, "Cliente", mensajes, state, archivo);
    if (r != 0) TraducirNum(static_cast<int16_t>(r), nombre, state.gSlObjCone);
  }
  const std::string base = platform::JoinPath(p.folder, p.server + "/" + p.server);
  v.ValidarConexion(platform::ResolveCase(base + "DmrImp.pas"), "Servidor", mensajes, state);
  if (v.ValidarConexion(platform::ResolveCase(base + "DmrImp.dfm"), "Servidor", mensajes, state) == 1)
    throw EPaquel("El Servidor tiene la conexion Abierta, Verifique...");
  if (!state.gSlObjCone.empty()) {
    std::string text = "Los siguientes Objetos tienen referencias hacia el ancestro del servidor :\r\n";
    for (const std::string& o : state.gSlObjCone) text += o + "\r\n";
    throw EPaquel(text + "\r\n Verifique...");
  }
  if (!state.gBoSoloServ && !state.gBoExistPDF)
    throw EPaquel("No se encontro componente de exportacion a PDF en el fuente, Verifique..");
  if (state.gBoExistFrx && !state.gBoExistFunctDRpt)
    mensajes.Add(
        "El proyecto tiene reporte(s) en FastReport y no esta llamando la función "
        "CvAsignarRptPreview");
}

}  // namespace paquel
