// What both programs answer before anything else: a request for their usage
// or their version. Such a call touches no file, starts no run and opens no
// window, so a user can always ask safely.
#pragma once

#include <string_view>

namespace app {

// The build's version, four numbers joined by dots.
std::string_view BuildVersion();

enum class InfoRequest { kNone, kHelp, kVersion };

// "-h", "--help" and "/?" ask for the usage, "--version" for the version,
// each as the first argument.
InfoRequest InfoRequested(int argc, const char* const* argv);

}  // namespace app
