#include "tornel/driver/compile_run.h"

#include "tornel/driver/analysis.h"
#include "tornel/driver/builds.h"
#include "tornel/driver/handoff_stage.h"
#include "tornel/projectfile/dproj_parser.h"

namespace tornel {

const char* const kSinProyectos = "No se encontraron proyectos válidos para compilar";

void RunStages(RunState& run, const std::string& directory) {
  run.gSlClieProy = TDprojParser::FileSearch(directory, "C**.dproj", true);
  run.gSlServProy = TDprojParser::FileSearch(directory, "M**.dproj", true);
  run.first_client = run.gSlClieProy.empty() ? std::string() : run.gSlClieProy.front();
  run.first_server = run.gSlServProy.empty() ? std::string() : run.gSlServProy.front();
  run.Status("búsqueda: " + std::to_string(run.gSlClieProy.size()) + " proyectos cliente, " +
             std::to_string(run.gSlServProy.size()) + " proyectos servidor en " + directory);
  if (run.gSlClieProy.empty() && run.gSlServProy.empty()) {
    run.errores.AgregarMensajeError(kSinProyectos);
    run.Status(std::string("búsqueda: error: ") + kSinProyectos);
    return;
  }
  if (!run.gSlClieProy.empty()) {
    AnalizarProyectosCliente(run);
    CompilarProyectos(run);
  }
  if (!run.gSlServProy.empty()) AnalizarProyectosIndividuales(run);
  EjecutarEmpaquetador(run, directory);
}

}  // namespace tornel
