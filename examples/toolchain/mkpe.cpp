// mkpe <file> <major.minor.release.build>: writes a small PE image carrying
// that file version (and the major version as product version). The demo
// stands in the services' compiled libraries with it.
#include <cstdio>
#include <exception>
#include <string>

#include "examples/toolchain/versioned_pe.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  platform::UseUtf8Text(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkpe <file> <major.minor.release.build>\n");
    return 2;
  }
  try {
    testsupport::WritePeFile(argv[1], toolchain::VersionedPe(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkpe: %s\n", e.what());
    return 1;
  }
  return 0;
}
