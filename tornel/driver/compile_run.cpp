/*
 * Runs a whole compile: searches the directory for client and server project files, then pair
 * analysis and pair builds, then individual projects, then the packager hand-off. The order
 * matters because pairing removes servers from the list the individual pass walks.
 */
#include "tornel/driver/compile_run.h"

#include "tornel/driver/analysis.h"
#include "tornel/driver/builds.h"
#include "tornel/driver/handoff_stage.h"
#include "tornel/projectfile/dproj_parser.h"

namespace tornel {

const char* const kSinProyectos = "No se encontraron proyectos válidos para compilar";

void RunStages(const CompileRun& run, const std::string& directory) {
  run.state.gSlClieProy = TDprojParser::FileSearch(directory, "C**.dproj", true);
  run.state.gSlServProy = TDprojParser::FileSearch(directory, "M**.dproj", true);
  // The first client and server are taken before any analysis removes entries; the hand-off uses
  // them to fix its destination.
  run.state.first_client = run.state.gSlClieProy.empty() ? std::string() : run.state.gSlClieProy.front();
  run.state.first_server = run.state.gSlServProy.empty() ? std::string() : run.state.gSlServProy.front();
  run.Status("búsqueda: " + std::to_string(run.state.gSlClieProy.size()) + " proyectos cliente, " +
             std::to_string(run.state.gSlServProy.size()) + " proyectos servidor en " + directory);
  if (run.state.gSlClieProy.empty() && run.state.gSlServProy.empty()) {
    run.state.errores.AgregarMensajeError(kSinProyectos);
    run.Status(std::string("búsqueda: error: ") + kSinProyectos);
    return;
  }
  if (!run.state.gSlClieProy.empty()) {
    AnalizarProyectosCliente(run);
    CompilarProyectos(run);
  }
  if (!run.state.gSlServProy.empty()) AnalizarProyectosIndividuales(run);
  // The hand-off runs even when every project failed.
  EjecutarEmpaquetador(run, directory);
}

}  // namespace tornel
