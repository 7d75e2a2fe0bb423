// A child for the process tests of every system: does what its arguments
// say, in order. "out TEXT" and "err TEXT" write a line to standard output
// or error, "cwd" writes the working folder, "sleep MS" waits, "touch PATH"
// makes a file, "exit N" ends with status N.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process.h"

int main(int argc, char** argv) {
  platform::UseUtf8Text(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string verb = argv[i];
    if (verb == "cwd") {
      std::printf("%s\n", std::filesystem::current_path().string().c_str());
      continue;
    }
    if (i + 1 >= argc) break;
    const std::string value = argv[++i];
    if (verb == "out") std::printf("%s\n", value.c_str());
    if (verb == "err") std::fprintf(stderr, "%s\n", value.c_str());
    if (verb == "sleep") std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
    if (verb == "touch") std::ofstream(value) << "x";
    if (verb == "exit") return std::atoi(value.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
  }
  return 0;
}
