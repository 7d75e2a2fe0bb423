// Stands in for the compiler behind the build script in the tests of
// simultaneous builds, on every system. Called as "<self> Release <project
// file>" in the project's folder, it writes "<project file>.corrida" there:
// the line "<folder>|<arguments>" and the line "<start> <end>" in
// microseconds of the system clock, so a test can tell which builds ran at
// the same time, and appends "<folder>|<arguments>" to "builds.log" beside
// itself. It waits as many milliseconds as "<project file>.demora" says (or
// "demora.txt" beside itself, without one), and prints "<project file>.salida" line by line with a pause after
// each, so that two builds' lines would mix if their outputs were not kept
// apart; without that file, the one line "Compilando <project file>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <sstream>
#include <string>
#include <thread>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "platform/files.h"
#include "platform/own_paths.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

long long NowMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string ReadOr(const std::string& path, const std::string& fallback) {
  try {
    return platform::ReadFileBytes(path);
  } catch (const std::exception&) {
    return fallback;
  }
}

// One write per build, at the file's end as the system places it, so that
// the lines of builds at the same time stay whole and none is lost. The C
// runtime's append mode on Windows seeks to the end and then writes: two
// builds starting together would write over each other.
void AppendLine(const std::string& path, const std::string& line) {
#ifdef _WIN32
  const std::wstring wide = std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
  HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
#else
  std::ofstream log(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::app | std::ios::binary);
  log.write(line.data(), static_cast<std::streamsize>(line.size()));
#endif
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8Text(argc, argv);
#ifdef _WIN32
  // The lines go out as the test wrote them: text mode would make each
  // CR LF a CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const long long start = NowMicroseconds();
  std::string args;
  for (int i = 1; i < argc; ++i) args += (i > 1 ? "|" : "") + std::string(argv[i]);
  const std::string project = argc > 2 ? argv[2] : "";
  const std::string own_dir = platform::ExecutableDir();
  AppendLine(platform::JoinPath(own_dir, "builds.log"), platform::CurrentDirectory() + "|" + args + "\n");
  const int delay_ms =
      std::atoi(ReadOr(project + ".demora", ReadOr(platform::JoinPath(own_dir, "demora.txt"), "0")).c_str());
  std::istringstream output(ReadOr(project + ".salida", "Compilando " + project + "\n"));
  const auto pause = std::chrono::milliseconds(std::max(1, delay_ms / 10));
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms);
  for (std::string line; std::getline(output, line);) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    std::this_thread::sleep_for(pause);
  }
  std::this_thread::sleep_until(until);
  const std::string record = platform::CurrentDirectory() + "|" + args + "\n" + std::to_string(start) + " " +
                             std::to_string(NowMicroseconds()) + "\n";
  try {
    platform::WriteFileAtomic(project + ".corrida", record);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
