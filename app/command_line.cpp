/*
 * Reads only argv[1]: a lone program name never asks for anything, later arguments are ignored,
 * and the match is exact and case-sensitive.
 */
#include "app/command_line.h"

#include "app/build_version.h"

namespace app {

std::string_view BuildVersion() { return kBuildVersion; }

InfoRequest InfoRequested(int argc, const char* const* argv) {
  if (argc < 2) return InfoRequest::kNone;
  const std::string_view first = argv[1];
  if (first == "-h" || first == "--help" || first == "/?") return InfoRequest::kHelp;
  if (first == "--version") return InfoRequest::kVersion;
  return InfoRequest::kNone;
}

}  // namespace app
