// What a long run needs from whoever drives it, the window or an unattended
// start: boxes, a pump that keeps a window live, one status line per step
// for a job's log, progress displays and the Cancel button's state. Every
// hook may be empty except dialogs.
#pragma once

#include <functional>
#include <string>

#include "app/dialogs.h"
#include "app/progress.h"

namespace app {

struct RunHooks {
  IDialogs* dialogs = nullptr;  // required: every box of the run goes here
  // Keeps a window live: called between the run's items and at least every
  // 100 ms inside its long steps.
  std::function<void()> pump;
  // One line per step and item, for the log of an unattended run.
  std::function<void(const std::string&)> status;
  // Makes the progress display of a loop, where the run shows one.
  ProgressFactory progress;
  // A Cancel button is usable exactly while this says true.
  std::function<void(bool)> cancel_enabled;

  void Pump() const {
    if (pump) pump();
  }
  void Status(const std::string& line) const {
    if (status) status(line);
  }
};

}  // namespace app
