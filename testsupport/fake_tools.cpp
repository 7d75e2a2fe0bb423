#include "testsupport/fake_tools.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/files.h"
#include "platform/own_paths.h"
#include "platform/paths.h"
#include "testsupport/temp_dir.h"

namespace testsupport {
namespace {

// Writes text as the whole file, then sets exactly owner read, write and execute plus group read
// and execute, replacing any other bits. The stream is checked after close, so a failed final
// flush also throws.
std::string WriteScript(const std::string& path, const std::string& text) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  std::filesystem::permissions(FsPath(path), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec);
  return path;
}

}  // namespace

std::string WriteFakeBuildScript(const std::string& dir) {
#ifdef _WIN32
  // A batch file, as the real one; cmd.exe runs it.
  return WriteScript(platform::JoinPath(dir, "rsvars.bat"),
                     "@echo off\r\n"
                     ">>\"%~dp0builds.log\" echo %CD%^|%~1^|%~2\r\n"
                     "if exist \"%~2.salida\" (type \"%~2.salida\") else echo Compilando %~2\r\n"
                     "exit /b 0\r\n");
#else
  // The shell form logs through "$(dirname "$0")", as %~dp0 does in the batch form, so builds.log
  // always lands beside the script whatever the working folder.
  return WriteScript(platform::JoinPath(dir, "rsvars.bat"),
                     "#!/bin/sh\n"
                     "echo \"$(pwd)|$1|$2\" >> \"$(dirname \"$0\")/builds.log\"\n"
                     "if [ -f \"$2.salida\" ]; then cat \"$2.salida\"; else echo \"Compilando $2\"; fi\n"
                     "exit 0\n");
#endif
}

std::vector<std::string> BuildsLog(const std::string& dir) {
  std::vector<std::string> lines;
  std::ifstream in(FsPath(platform::JoinPath(dir, "builds.log")));
  // A missing log leaves the stream failed, so the loop never runs and the answer is empty.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string WriteSlowBuildScript(const std::string& dir) {
  const std::string compiler = platform::JoinPath(dir, std::string("slow_compiler") + platform::kExecutableSuffix);
  if (!platform::CopyFile(SLOW_COMPILER, compiler).ok()) throw std::runtime_error("cannot write " + compiler);
#ifdef _WIN32
  return WriteScript(platform::JoinPath(dir, "rsvars.bat"), "@\"%~dp0slow_compiler.exe\" %*\r\n");
#else
  // The copy may not carry the execute bit, so owner rights are added to whatever it already has.
  std::filesystem::permissions(FsPath(compiler), std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  return WriteScript(platform::JoinPath(dir, "rsvars.bat"),
                     "#!/bin/sh\nexec \"$(dirname \"$0\")/slow_compiler\" \"$@\"\n");
#endif
}

std::string WriteFakePackager(const std::string& dir) {
  const std::string path = platform::JoinPath(dir, std::string("Paquel") + platform::kExecutableSuffix);
  if (!platform::CopyFile(FAKE_PACKAGER, path).ok()) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string WaitForPackager(const std::string& dir) {
  // 200 tries 50 ms apart come to about 10 s. The packager writes under another name first, so
  // once the file opens it is whole.
  for (int i = 0; i < 200; ++i) {
    std::ifstream in(FsPath(platform::JoinPath(dir, "paquel.started")));
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      return ss.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

}  // namespace testsupport
