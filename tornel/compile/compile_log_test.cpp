/*
 * Tests CompileLog: memory keeps a bounded tail, a window fed by on_change mirrors it, and the
 * file gets every section and byte. A file that cannot be opened leaves the log in memory.
 */
#include <gtest/gtest.h>

#include "tornel/compile/output_capture.h"
#include "testsupport/temp_dir.h"

namespace tornel {
namespace {

// Memory keeps a bounded tail that starts at a line; a window that follows
// the changes shows exactly that tail; the file gets everything.
TEST(CompileLog, KeepsABoundedTailThatAWindowMirrorsAndTheFileKeepsAll) {
  testsupport::TempDir t;
  CompileLog log;
  std::string window;
  // A cleared change empties the window before appending, as Clear does to memory.
  log.on_change = [&](bool cleared, std::string_view text) {
    if (cleared) window.clear();
    window.append(text);
  };
  ASSERT_TRUE(log.OpenFile(t.Path("Tornel.log")).ok());
  std::string all;
  log.Clear();
  log.Section("primero.dproj");
  // Has no trailing newline; the expected file shows one is added before the next section line.
  log.Append("sin salto");
  log.Clear();
  log.Section("segundo.dproj");
  // 40000 lines of about a hundred bytes each, far beyond the tail limit.
  for (int i = 0; i < 40000; ++i) {
    std::string line = "línea " + std::to_string(i) + std::string(90, 'x') + "\r\n";
    log.Append(line);
    all += line;
    ASSERT_LE(log.Text().size(), 2 * CompileLog::kTailLimit);
  }
  EXPECT_EQ(window, log.Text());
  EXPECT_GE(log.Text().size(), CompileLog::kTailLimit);
  // Trimming keeps the tail starting at a line, not mid-line.
  EXPECT_TRUE(log.Text().starts_with("línea ")) << log.Text().substr(0, 20);
  EXPECT_TRUE(all.ends_with(log.Text()));
  log.CloseFile();
  EXPECT_EQ(testsupport::ReadAll(t.Path("Tornel.log")),
            "==== primero.dproj\nsin salto\n==== segundo.dproj\n" + all);
}

TEST(CompileLog, AFileThatCannotBeMadeLeavesTheLogInMemory) {
  testsupport::TempDir t;
  CompileLog log;
  // The folder does not exist, so OpenFile fails and FilePath stays empty.
  EXPECT_FALSE(log.OpenFile(t.Path("no existe/Tornel.log")).ok());
  log.Section("x.dproj");
  log.Append("salida\n");
  EXPECT_EQ(log.Text(), "salida\n");
  EXPECT_EQ(log.FilePath(), "");
}

}  // namespace
}  // namespace tornel
