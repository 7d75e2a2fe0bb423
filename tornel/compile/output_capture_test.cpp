/*
 * Tests EjecutarComando, which runs a script through a ProcessRunner with arguments and a working
 * directory and captures its output in a CompileLog. Each test writes a shell script into a
 * temporary directory, runs it, and checks the start status, the log text, the log's change
 * callback, the optional log file and the reported error line. The cases cover exact capture of
 * mixed output, output too large to keep in memory, and scripts that cannot be started.
 */
#include "tornel/compile/output_capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "testsupport/temp_dir.h"

namespace tornel {
namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

// The shebang is prepended and the file is made executable with mode 0755; the .bat name has no
// effect on how it runs. The third test writes a script without this chmod, and that is why its
// run is refused.
std::string Script(const TempDir& t, const std::string& name, const std::string& body) {
  std::string p = t.Write(name, "#!/bin/sh\n" + body);
  ::chmod(p.c_str(), 0755);
  return p;
}

TEST(EjecutarComando, TheLogHoldsTheLastCommandsOutputExactly) {
  TempDir t;
  ProcessRunner runner;
  t.MakeDir("proj dir");
  // Output and errors interleaved, a line far longer than one read, Windows
  // code-page bytes, a 0 byte in the middle of a line.
  std::string script = Script(t, "rsvars.bat",
                              "echo \"args:$1|$2\"\necho \"cwd:$(pwd)\"\necho aviso >&2\n"
                              "head -c 5000 /dev/zero | tr '\\0' 'a'; printf ' error E1\\r\\n'\n"
                              "printf 'Versi\\363n\\000 sigue\\n'\n");
  CompileLog log;
  // The expected text below does not contain this entry, so the run must clear the log before the
  // script's output arrives.
  log.Append("previous command");
  int clears = 0;
  std::string seen;
  // seen gathers every reported piece, so it must equal the final log text, and clears must count
  // exactly one clearing.
  log.on_change = [&](bool cleared, std::string_view text) {
    if (cleared) ++clears;
    seen.append(text);
  };
  // Both the argument "CGN A.dproj" and the directory "proj dir" contain a space, and each must
  // reach the script whole, as $2 and as pwd.
  auto r = EjecutarComando(runner, script, {"Release", "CGN A.dproj"}, t.Path("proj dir"), log, {});
  ASSERT_TRUE(r.start.ok());
  // The expected text has stderr's "aviso" in stream order, the long line whole, "\r\n" kept as it
  // was, the non-UTF-8 byte turned into "ó" and the 0 byte gone.
  std::string want = "args:Release|CGN A.dproj\ncwd:" + t.Path("proj dir") + "\naviso\n" +
                     std::string(5000, 'a') + " error E1\r\nVersión sigue\n";
  EXPECT_EQ(log.Text(), want);
  EXPECT_EQ(seen, want);
  EXPECT_EQ(clears, 1);
  // The child runs in "proj dir", but the test process's own current directory must not change.
  EXPECT_EQ(platform::CurrentDirectory().find("proj dir"), std::string::npos);
}

// A build that prints far more than memory keeps: the error line near its
// start is still found, memory holds the tail, the file holds everything.
TEST(EjecutarComando, AHugeOutputIsJudgedWholeAndKeptInTheFileOnly) {
  TempDir t;
  ProcessRunner runner;
  std::string script = Script(t, "rsvars.bat",
                              "echo 'U.pas(3): error E2029: falta'\n"
                              "head -c 8000000 /dev/zero | tr '\\0' 'a' | fold -w 99\n");
  CompileLog log;
  ASSERT_TRUE(log.OpenFile(t.Path("Tornel.log")).ok());
  // The extra "X.dproj" argument becomes the "==== X.dproj" header line that starts the log file.
  CommandRun r = EjecutarComando(runner, script, {"Release", "X.dproj"}, t.path(), log, {}, "X.dproj");
  ASSERT_TRUE(r.start.ok());
  EXPECT_EQ(r.error_line, "U.pas(3): error E2029: falta");
  // The memory copy is bounded by twice CompileLog::kTailLimit even though about 8 MB were
  // printed.
  EXPECT_LE(log.Text().size(), 2 * CompileLog::kTailLimit);
  // The kept tail starts at a line boundary: its first line is a whole 99-character fold line.
  EXPECT_TRUE(log.Text().starts_with(std::string(99, 'a') + "\n"));
  log.CloseFile();
  const std::string file = ReadAll(t.Path("Tornel.log"));
  EXPECT_TRUE(file.starts_with("==== X.dproj\nU.pas(3): error E2029: falta\n"));
  // Header (13 bytes) plus error line (29) plus 8000000 'a's plus 80808 newlines gives 8080850.
  // 8000000/99 = 80808 whole lines; the last 8 characters get no newline.
  EXPECT_EQ(file.size(), std::string("==== X.dproj\nU.pas(3): error E2029: falta\n").size() + 8000000 +
                             8000000 / 99);  // fold breaks after each whole line
}

TEST(EjecutarComando, AScriptThatCannotStartLeavesAnEmptyLogAndSaysWhy) {
  TempDir t;
  ProcessRunner runner;
  CompileLog log;
  log.Append("old");
  // No script exists at this path. The start fails with a message, and the log is still emptied of
  // "old".
  auto missing = EjecutarComando(runner, t.Path("rsvars.bat"), {"Release", "x.dproj"}, t.path(), log, {});
  EXPECT_FALSE(missing.start.ok());
  EXPECT_FALSE(missing.start.message().empty());
  EXPECT_EQ(log.Text(), "");

  std::string not_exec = t.Write("plain.bat", "#!/bin/sh\necho hi\n");
  // The file exists but was never made executable, so it cannot be started.
  auto denied = EjecutarComando(runner, not_exec, {}, t.path(), log, {});
  EXPECT_FALSE(denied.start.ok());
  EXPECT_FALSE(denied.start.message().empty());
}

}  // namespace
}  // namespace tornel
