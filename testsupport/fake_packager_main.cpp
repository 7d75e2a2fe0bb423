// Stands in for the packager that Tornel starts: records its arguments in
// "paquel.started" beside itself (written under another name first, so a
// reader never sees half of it) and ends.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/own_paths.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  platform::UseUtf8Text(argc, argv);
  std::string args;
  for (int i = 1; i < argc; ++i) args += (i > 1 ? " " : "") + std::string(argv[i]);
  try {
    platform::WriteFileAtomic(platform::ExecutableDir() + "paquel.started", args + "\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
