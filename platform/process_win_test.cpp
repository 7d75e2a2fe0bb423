// Starting programs on Windows: batch files through cmd.exe with folders and
// arguments that hold blanks, programs started directly, hidden, with the
// pump called while they run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/process_capture_test_support.h"
#include "testsupport/temp_dir.h"

namespace platform {
namespace {

using testsupport::TempDir;

// %~1 and %~2 take the quotes off the arguments; the blank before 1>&2 is echoed too, hence "al
// error \r\n"; exit /b 3 becomes the exit code.
TEST(RunCaptured, BatchFileInAFolderWithBlanksGetsItsArgumentsAndFolder) {
  TempDir t;
  const std::string script = t.Write("herramientas con blancos/rsvars.bat",
                                     "@echo off\r\necho [%~1] [%~2]\r\necho %CD%\r\n"
                                     "echo al error 1>&2\r\nexit /b 3\r\n");
  const std::string folder = t.MakeDir("proyecto con blancos");
  Captured c = Capture(script, {"Release", "CGN ABC.dproj"}, folder);
  ASSERT_TRUE(c.result.start.ok()) << c.result.start.message();
  EXPECT_EQ(c.output, "[Release] [CGN ABC.dproj]\r\n" + folder + "\r\nal error \r\n");
  EXPECT_EQ(c.result.exit_code, 3);
}

TEST(RunCaptured, ProgramOutputAndErrorsOnOnePipeAndThePumpWhileItWaits) {
  // The test expects the "out" and "err" words on one stream in order, exit code 5, and at least
  // two pumps during the 400 ms sleep.
  Captured c = Capture(PROCESS_CHILD, {"out", "uno", "sleep", "400", "err", "dos", "exit", "5"});
  ASSERT_TRUE(c.result.start.ok()) << c.result.start.message();
  EXPECT_EQ(c.output, "uno\r\ndos\r\n");
  EXPECT_EQ(c.result.exit_code, 5);
  EXPECT_GE(c.pumps, 2);
}

TEST(RunCaptured, ProgramsThatCannotStartReportWhyAndGiveNoOutput) {
  TempDir t;
  // A missing .exe must fail at start with a message and no output.
  Captured c = Capture(t.Path("falta.exe"), {});
  EXPECT_FALSE(c.result.start.ok());
  EXPECT_FALSE(c.result.start.message().empty());
  EXPECT_EQ(c.output, "");
}

TEST(StartDetached, StartsTheProgramAndReportsFailures) {
  TempDir t;
  const std::string marker = t.Path("iniciado con blancos.txt");
  ASSERT_TRUE(StartDetached(PROCESS_CHILD, {"touch", marker}).ok());
  // Polls up to 100 times at 50 ms, about 5 s, since the started program runs on its own.
  for (int i = 0; i < 100 && !FileExists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(FileExists(marker));
  EXPECT_FALSE(StartDetached(t.Path("falta.exe"), {}).ok());
}

}  // namespace
}  // namespace platform
