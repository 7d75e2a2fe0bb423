/*
 * Dispatches a program's start: info requests exit 0 with no further work, an unattended request
 * runs without any display check, and only the window mode needs a display.
 */
#include "app/entry.h"

#include <cstdio>

#include "app/command_line.h"
#include "platform/display.h"

namespace app {

int RunEntry(const ProgramEntry& entry, int argc, char** argv) {
  switch (InfoRequested(argc, argv)) {
    case InfoRequest::kHelp:
      entry.print_usage();
      return 0;
    case InfoRequest::kVersion:
      std::printf("%s %s\n", entry.name.c_str(), std::string(BuildVersion()).c_str());
      return 0;
    case InfoRequest::kNone:
      break;
  }
  if (entry.unattended_requested(argc, argv)) return entry.run_unattended(argc, argv);
  // Checked only for the window, so an unattended run also works on a machine with no display.
  if (!platform::DisplayAvailable()) {
    std::fprintf(stderr, "%s\n", entry.no_display_line.c_str());
    return 1;
  }
  return entry.run_window(argc, argv);
}

}  // namespace app
