#include "tornel/driver/run_state.h"

#include <algorithm>

#include "tornel/driver/tables.h"

namespace tornel {

RunState::RunState() : CdsGrpFuente(MakeCdsGrpFuente()) {}

void RunState::ClearResults() {
  CdsGrpFuente.EmptyTable();
  errores.Clear();
  MmoLogComp.Clear();
}

void RunState::SetCancelProc(bool Value, const app::RunHooks& hooks) {
  FCancelProc = Value;
  if (hooks.cancel_enabled) hooks.cancel_enabled(!Value);
}

app::ProgressScope CompileRun::StartProgress(int count, const std::string& message) const {
  app::ProgressScope progress(options.gBoMostrarProgreso && hooks.progress ? hooks.progress() : nullptr);
  if (progress) {
    progress->Inicializar(std::max(1, count), true);
    progress->MensajeDelProceso(message);
  }
  return progress;
}

// Every stage reports each project here as it finishes: the place to let a
// window show the row and the log of a project whose build was too quick to
// pump on its own.
void CompileRun::Status(const std::string& line) const {
  hooks.Status(line);
  hooks.Pump();
}

BuildTools CompileRun::Tools() const {
  RunState* s = &state;
  return {options.gStCompilador, &s->MmoLogComp, &s->errores, hooks.pump, [s] { return s->FCancelProc; },
          &runner};
}

}  // namespace tornel
