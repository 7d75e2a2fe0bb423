#include "tornel/driver/project_walk.h"

namespace tornel {

ProjectWalk::ProjectWalk(RunState& run, Stage stage)
    : run_(run), stage_(std::move(stage)), progress_(run.StartProgress(stage_.count, stage_.message)) {}

app::IProgress* ProjectWalk::Progress() const { return progress_ ? progress_.operator->() : nullptr; }

std::string ProjectWalk::Described(const std::string& outcome) const {
  return run_.errores.Count() > errors_before_ ? "error: " + run_.errores.LastRow() : outcome;
}

bool ProjectWalk::Project(const std::string& key, const std::function<Step()>& body,
                          const std::function<void()>& undo) {
  errors_before_ = run_.errores.Count();
  Step step;
  try {
    step = body();
  } catch (const std::exception& e) {
    if (!stage_.errors_are_rows) throw;
    if (undo) undo();
    run_.errores.AgregarError(key, e.what());
    step = Step{false, Described("")};
  }
  run_.Status(stage_.name + ": " + key + ": " + (step.ended_early ? Described("") : step.outcome));
  if (step.ended_early) return true;
  const bool cancelled_before = run_.FCancelProc;
  if (progress_) progress_->ItemActualTerminado();
  return !(stage_.cancel_read_before_step ? cancelled_before : run_.FCancelProc);
}

void ProjectWalk::Skipped() {
  if (progress_) progress_->ItemActualTerminado();
}

}  // namespace tornel
