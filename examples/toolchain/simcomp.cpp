// simcomp <configuration> <project file>: the compiler of the simulated
// toolchain, which the stand-in build script rsvars.bat calls in the
// project's folder on machines without the real one. It "compiles" each unit
// of the folder and "links" the project's compiled program (a client
// ".sdml", any other ".exe") into Win32/Release as a small PE file carrying
// the project file's first FileVersion. A unit that holds the marker {FALLA}
// fails the build with an error line in the compiler's format. Like a
// console program, it writes in the console's code page.
#include <cstdio>
#include <exception>
#include <string>

#include "examples/toolchain/versioned_pe.h"
#include "platform/console_text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

void Say(const std::string& line) {
  const std::string text = platform::ToConsoleText(line + "\n");
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string FirstFileVersion(const std::string& project_text) {
  const std::string key = "FileVersion=";
  size_t at = project_text.find(key);
  if (at == std::string::npos) return "1.0.0.0";
  at += key.size();
  const size_t end = project_text.find_first_not_of("0123456789.", at);
  const std::string version = project_text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return version.empty() ? "1.0.0.0" : version;
}

// The line of the first {FALLA} in the unit, 0 without one.
size_t FailingLine(const std::string& unit_text) {
  const size_t at = unit_text.find("{FALLA}");
  if (at == std::string::npos) return 0;
  size_t line = 1;
  for (size_t i = 0; i < at; ++i)
    if (unit_text[i] == '\n') ++line;
  return line;
}

int Compile(const std::string& config, const std::string& project) {
  const std::string name = platform::FileBaseName(project);
  Say("Iniciando compilación: " + name + " (" + config + ", Win32)");
  if (!platform::FileExists(project)) {
    Say("Fatal: F1026 File not found: '" + project + "'");
    return 1;
  }
  const std::string folder = platform::CurrentDirectory();
  bool failed = false;
  for (const platform::DirEntry& entry : platform::ListDirectory(folder)) {
    if (entry.is_dir || !platform::MatchesMask(entry.name, "*.pas")) continue;
    Say("  Compilando " + entry.name);
    const std::string unit = platform::JoinPath(folder, entry.name);
    if (const size_t line = FailingLine(platform::ReadFileBytes(unit))) {
      Say(unit + "(" + std::to_string(line) + "): error E2003: Undeclared identifier: 'FALLA'");
      failed = true;
    }
  }
  if (failed) {
    Say("Compilación fallida: " + name);
    return 1;
  }
  const std::string version = FirstFileVersion(platform::ReadFileBytes(project));
  const std::string output =
      platform::NativePath("Win32/Release/" + name + (name.starts_with("C") ? ".sdml" : ".exe"));
  testsupport::WritePeFile(platform::JoinPath(folder, output), toolchain::VersionedPe(version));
  Say("Enlazado " + output + ", versión " + version);
  Say("Compilación correcta: " + name);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8Text(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: simcomp <configuration> <project file>\n");
    return 2;
  }
  try {
    return Compile(argv[1], argv[2]);
  } catch (const std::exception& e) {
    Say(std::string("Fatal: ") + e.what());
    return 1;
  }
}
