// The walk of one stage over its projects, written once for the pair
// analysis, the individual projects and the pair builds: a progress display
// for the stage, for each project its status line, its progress step, its
// failure turned into an error row, and the look at the cancel flag after
// it.
#pragma once

#include <functional>
#include <string>

#include "app/progress.h"
#include "tornel/driver/run_state.h"

namespace tornel {

class ProjectWalk {
 public:
  struct Stage {
    std::string name;     // of the status lines ("análisis")
    int count = 0;        // items of the progress display
    std::string message;  // shown by the progress display
    // A project's failure becomes an error row; otherwise it ends the walk.
    bool errors_are_rows = true;
    // The cancel flag is read before the progress step, as the pair builds
    // do (a click handled during the step counts for the next project).
    bool cancel_read_before_step = false;
  };
  ProjectWalk(RunState& run, Stage stage);

  // The stage's progress display; null when the run shows none.
  app::IProgress* Progress() const;

  struct Step {
    // A project that ended early (not found) writes its status line but
    // takes no progress step and no look at the cancel flag.
    bool ended_early = false;
    std::string outcome;  // the status text of a project that got through
  };
  // Runs one project known by key and answers false when the walk must end
  // (the flag was cancelled). When body throws, undo runs first and the
  // failure becomes an error row under key.
  bool Project(const std::string& key, const std::function<Step()>& body,
               const std::function<void()>& undo = {});
  // outcome, unless the project added error rows: then "error: " and the
  // last of them.
  std::string Described(const std::string& outcome) const;
  // A project passed over that still counts as an item of the display.
  void Skipped();

 private:
  RunState& run_;
  Stage stage_;
  int errors_before_ = 0;
  app::ProgressScope progress_;
};

}  // namespace tornel
