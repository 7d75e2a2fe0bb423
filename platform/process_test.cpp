/*
 * Tests RunCaptured and StartDetached on POSIX by writing small shell scripts into a temporary
 * folder and checking the output, exit code, working folder and start failures. Executable and
 * Script build the programs to run. OpenDescriptors is read before and after a call to show that
 * no pipe end was left open, and CurrentDir shows that the parent's own folder stays as it was.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/process_capture_test_support.h"
#include "testsupport/temp_dir.h"

namespace platform {
namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

// Writes the file and sets mode 0755 so that exec can run it; returns the full path.
std::string Executable(const TempDir& t, std::string_view name, std::string_view content) {
  std::string path = t.Write(name, content);
  ::chmod(path.c_str(), 0755);
  return path;
}

std::string Script(const TempDir& t, std::string_view name, std::string_view body) {
  // The shebang line makes the kernel run the body through /bin/sh.
  return Executable(t, name, "#!/bin/sh\n" + std::string(body));
}

// Counts descriptors 0 to 1023 that fcntl(F_GETFD) accepts; a higher descriptor is not seen.
int OpenDescriptors() {
  int n = 0;
  for (int fd = 0; fd < 1024; ++fd)
    if (::fcntl(fd, F_GETFD) != -1) ++n;
  return n;
}

std::string CurrentDir() {
  char buf[4096];
  // Gives an empty string when getcwd fails, e.g. for a path longer than the 4096-byte buffer.
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

TEST(RunCaptured, OutputArgumentsFolderAndExitCode) {
  TempDir t;
  std::string folder = t.MakeDir("work dir");
  // The script sits in a folder named with a blank, so the program path itself must pass through
  // unsplit.
  std::string script = Script(t, "a b/run.sh",
                              "echo out1\n"
                              "echo err1 >&2\n"
                              "echo out2\n"
                              "printf '%s\\n' \"$@\"\n"
                              "pwd\n"
                              "exit 7\n");
  std::string cwd_before = CurrentDir();
  int fds_before = OpenDescriptors();
  // The arguments hold a blank, double quotes, a single quote and an empty string; printf '%s\n'
  // "$@" prints one per line, so the empty one gives the lone "\n" before the pwd line.
  Captured c = Capture(script, {"two words", "say \"hi\"", "it's", ""}, folder);
  ASSERT_TRUE(c.result.start.ok()) << c.result.start.message();
  EXPECT_EQ(c.result.exit_code, 7);
  // Standard error shares the stream with standard output in write order, so err1 comes between
  // out1 and out2.
  EXPECT_EQ(c.output, "out1\nerr1\nout2\ntwo words\nsay \"hi\"\nit's\n\n" + folder + "\n");
  EXPECT_EQ(CurrentDir(), cwd_before);
  // An equal count shows that both pipe ends were closed on our side.
  EXPECT_EQ(OpenDescriptors(), fds_before);

  // Without a folder the child starts in ours.
  Captured inherited = Capture(Script(t, "pwd.sh", "pwd\n"));
  EXPECT_EQ(inherited.output, cwd_before + "\n");
  EXPECT_EQ(inherited.result.exit_code, 0);
}

TEST(RunCaptured, LargeOutputAndZeroBytesArriveUnchanged) {
  TempDir t;
  std::string data(1 << 20, '\0');
  // Byte i is i*7 mod 251, so zeros and every value from 0 to 250 occur; e.g. i=36 gives 252 mod
  // 251 = 1.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);
  std::string file = t.Write("data.bin", data);
  // head copies the whole 1 MiB file, then printf adds 'a', a zero byte and 'b': 3 bytes more.
  Captured c = Capture(Script(t, "cat.sh", "head -c 1048576 \"$1\"\nprintf 'a\\000b'\n"), {file});
  ASSERT_TRUE(c.result.start.ok()) << c.result.start.message();
  ASSERT_EQ(c.output.size(), data.size() + 3);
  EXPECT_TRUE(c.output == data + std::string("a\0b", 3));
}

// The backgrounded sleep inherits the output pipe and keeps it open for 30 s, so capture must end
// on the child's exit rather than on the pipe closing.
TEST(RunCaptured, ChildEndEndsCaptureEvenWhileGrandchildHoldsThePipe) {
  TempDir t;
  std::string pid_file = t.Path("grandchild.pid");
  std::string script = Script(t, "bg.sh",
                              "sleep 30 &\n"
                              "echo $! > \"$1\"\n"
                              "echo before\n"
                              "sleep 0.2\n"
                              "echo after\n"
                              "exit 3\n");
  // A slow consumer: the child writes its last line and ends while the first
  // one is still being handled, so that line is only in the pipe by then.
  std::string output;
  auto on_output = [&](std::string_view bytes) {
    // Only the first call sleeps; in that second the child writes "after" and exits.
    if (output.empty()) std::this_thread::sleep_for(std::chrono::seconds(1));
    output.append(bytes);
  };
  auto start = std::chrono::steady_clock::now();
  CaptureResult r = RunCaptured(script, {pid_file}, "", on_output, [] {});
  auto took = std::chrono::steady_clock::now() - start;
  // Ends the grandchild so it does not outlive the test; std::stoi stops at the newline echo
  // wrote.
  if (FileExists(pid_file)) ::kill(std::stoi(ReadAll(pid_file)), SIGTERM);
  ASSERT_TRUE(r.start.ok()) << r.start.message();
  // Far below the grandchild's 30 s, so waiting for the pipe to close would fail here.
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_EQ(output, "before\nafter\n");
  EXPECT_EQ(r.exit_code, 3);
}

TEST(RunCaptured, PumpRunsWhileTheChildWaits) {
  TempDir t;
  Captured c = Capture(Script(t, "sleep.sh", "sleep 1\n"));
  ASSERT_TRUE(c.result.start.ok()) << c.result.start.message();
  // The pump must keep being called while the child only sleeps for one second.
  EXPECT_GE(c.pumps, 3);
}

// Each case must fail at start, not as a child that runs and exits with an error code.
TEST(RunCaptured, ProgramsThatCannotStartReportWhyAndGiveNoOutput) {
  TempDir t;
  std::string not_executable = t.Write("plain.sh", "#!/bin/sh\necho no\n");
  // Executable, but its shebang names a shell that does not exist.
  std::string bad_interpreter = Executable(t, "bad.sh", "#!/nonexistent/shell\necho no\n");
  std::string good = Script(t, "good.sh", "echo no\n");
  struct Case {
    std::string name, program, working_dir;
  } cases[] = {
      {"missing program", t.Path("missing"), ""},
      {"not executable", not_executable, ""},
      {"bad interpreter", bad_interpreter, ""},
      {"folder", t.path(), ""},
      {"missing working folder", good, t.Path("no such folder")},
  };
  // Taken once before the loop, so a descriptor leaked by any case shows at the end.
  int fds_before = OpenDescriptors();
  for (const auto& c : cases) {
    Captured r = Capture(c.program, {}, c.working_dir);
    EXPECT_FALSE(r.result.start.ok()) << c.name;
    EXPECT_FALSE(r.result.start.message().empty()) << c.name;
    EXPECT_EQ(r.output, "") << c.name;
  }
  EXPECT_EQ(OpenDescriptors(), fds_before);
}

TEST(RunCaptured, SignalEndIsReportedAsOneHundredTwentyEightPlusSignal) {
  TempDir t;
  // kill -TERM $$ sends SIGTERM to the shell itself, after its line was written.
  Captured c = Capture(Script(t, "kill.sh", "echo bye\nkill -TERM $$\n"));
  ASSERT_TRUE(c.result.start.ok()) << c.result.start.message();
  // SIGTERM is 15 on common systems, giving 143.
  EXPECT_EQ(c.result.exit_code, 128 + SIGTERM);
  EXPECT_EQ(c.output, "bye\n");
}

TEST(StartDetached, StartsTheProgramAndReportsFailures) {
  TempDir t;
  std::string marker = t.Path("marker file");
  std::string script = Script(t, "detached.sh", "printf '%s' \"$2\" > \"$1\"\n");
  int fds_before = OpenDescriptors();
  // StartDetached returns without waiting for the program, so the result is polled below.
  const Status r = StartDetached(script, {marker, "two words"});
  ASSERT_TRUE(r.ok()) << r.message();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The content is checked too: the shell's redirection creates the file before printf writes into
  // it.
  while (!(FileExists(marker) && ReadAll(marker) == "two words") &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(FileExists(marker));
  EXPECT_EQ(ReadAll(marker), "two words");

  // A missing program must be reported by the call itself.
  const Status missing = StartDetached(t.Path("missing"), {});
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.message().empty());
  EXPECT_EQ(OpenDescriptors(), fds_before);
}

}  // namespace
}  // namespace platform
