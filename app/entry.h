// Both programs start the same way: a request for the usage or the version
// is answered first and touches nothing; then the arguments choose an
// unattended run or the window; a window asked for where there is no display
// gives one line on standard error instead of a toolkit abort.
#pragma once

#include <functional>
#include <string>

namespace app {

struct ProgramEntry {
  std::string name;  // "Tornel", "Paquel": the version line starts with it
  std::function<void()> print_usage;
  // Whether these arguments ask for an unattended run.
  std::function<bool(int argc, char** argv)> unattended_requested;
  std::function<int(int argc, char** argv)> run_unattended;
  // Called only where a display is available.
  std::function<int(int argc, char** argv)> run_window;
  std::string no_display_line;  // printed, with the exit status 1, otherwise
};

// The program's exit status.
int RunEntry(const ProgramEntry& entry, int argc, char** argv);

}  // namespace app
