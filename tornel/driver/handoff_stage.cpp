/*
 * Hands a run's tree to the packager, using the first client found or, when there is none, the
 * first server to fix the destination, and reports the outcome.
 */
#include "tornel/driver/handoff_stage.h"

#include "tornel/driver/handoff.h"

namespace tornel {

void EjecutarEmpaquetador(const CompileRun& run, const std::string& pStDirectorio) {
  const std::string& first = !run.state.first_client.empty() ? run.state.first_client : run.state.first_server;
  const HandoffResult r = EjecutarEmpaquetador(run.options.gStCompilador, pStDirectorio, first);
  switch (r.outcome) {
    case HandoffResult::Outcome::kStarted:
      run.Status("empaquetador: iniciado");
      break;
    case HandoffResult::Outcome::kSkipped:
      run.Status("empaquetador: omitido (" + r.detail + ")");
      break;
    case HandoffResult::Outcome::kNotStarted:
      // Only a failed start goes to an error dialog; a start or a skip goes to the status line.
      run.hooks.dialogs->Error(kTituloAplicacion, "No se pudo iniciar el empaquetador: " + r.detail);
      break;
  }
}

}  // namespace tornel
