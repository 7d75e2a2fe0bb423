#include "tornel/driver/run_state.h"

#include <algorithm>

#include "tornel/compile/program_filter.h"
#include "tornel/driver/tables.h"

namespace tornel {

RunState::RunState(std::string compiler_dir)
    : gStCompilador(std::move(compiler_dir)),
      FValidPackages{"SMORVELOPR", "SMGNREGLAOP", "SMGNTAREAOP", "SMGNNMSRVOP", "SMGNPSX60OP",
                     "SMINFORMEOP"},
      FIgnoreProjs{"TORNEL", "CGNACCES", "MGNACCES", "CGNMENUX", "MGNMENUX"},
      CdsGrpFuente(MakeCdsGrpFuente()) {}

void RunState::SetCancelProc(bool Value) {
  FCancelProc = Value;
  if (hooks.cancel_enabled) hooks.cancel_enabled(!Value);
}

bool RunState::ProyectoEnFiltro(std::string_view code) const {
  return tornel::ProyectoEnFiltro(FBoFiltProj, FSlFiltProj, code);
}

void RunState::ClearResults() {
  CdsGrpFuente.EmptyTable();
  errores.Clear();
  MmoLogComp.Clear();
}

app::ProgressScope RunState::StartProgress(int count, const std::string& message) const {
  app::ProgressScope progress(gBoMostrarProgreso && hooks.progress ? hooks.progress() : nullptr);
  if (progress) {
    progress->Inicializar(std::max(1, count), true);
    progress->MensajeDelProceso(message);
  }
  return progress;
}

// Every stage reports each project here as it finishes: the place to let a
// window show the row and the log of a project whose build was too quick to
// pump on its own.
void RunState::Status(const std::string& line) const {
  hooks.Status(line);
  hooks.Pump();
}

BuildTools RunState::Tools() {
  return {gStCompilador, &MmoLogComp, &errores, hooks.pump, [this] { return FCancelProc; }, build_runner.get()};
}

}  // namespace tornel
