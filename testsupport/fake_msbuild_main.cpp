// Stands in for MSBuild behind the Delphi build script in the Windows tests,
// found on the PATH that the installation's environment script sets. It
// prints "msbuild" with its arguments as it got them and the folder it runs
// in, then "<project file>.salida" of that folder when there is one, and
// ends with the number in "<project file>.estado" (0 without one); the
// project file is its first argument that is not a switch.
#include <cstdio>
#include <cstdlib>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/files.h"
#include "platform/process.h"

namespace {

std::string ReadOr(const std::string& path, const std::string& fallback) {
  try {
    return platform::ReadFileBytes(path);
  } catch (const std::exception&) {
    return fallback;
  }
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8Text(argc, argv);
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the output's CR LF as written
#endif
  std::string line = "msbuild";
  std::string project;
  for (int i = 1; i < argc; ++i) {
    line += std::string(" ") + argv[i];
    if (project.empty() && argv[i][0] != '/') project = argv[i];
  }
  Print(line + "\r\nen " + platform::CurrentDirectory() + "\r\n");
  Print(ReadOr(project + ".salida", ""));
  std::fflush(stdout);
  return std::atoi(ReadOr(project + ".estado", "0").c_str());
}
