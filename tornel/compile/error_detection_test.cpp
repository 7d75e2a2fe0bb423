/*
 * Checks that FindErrorLine and ErrorLineScanner pick the same first line holding the lowercase
 * word "error" between whitespace, whether the output comes whole, in small reads or as one line
 * longer than kLongestLine. It also checks that CompilerMessageCounter counts each message form
 * once per line.
 */
#include "tornel/compile/error_detection.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/strings.h"

namespace tornel {
namespace {

struct Case {
  std::string output;
  std::optional<std::string> want;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"Compilando...\r\nUGNABC.pas(12): error E2003: Undeclared identifier: 'X'\r\nfin\r\n",
       "UGNABC.pas(12): error E2003: Undeclared identifier: 'X'"},
      {"a error one\nb error two\nc error three\n", "a error one"},
      {"0 Error(s)\nerror(s) found\n3 errors\nError here\nterror x\n", std::nullopt},
      {"linea que termina en error\nsiguiente", "linea que termina en error"},
      {"previa\nerror al inicio", "error al inicio"},
      {"error al comienzo del texto", std::nullopt},  // nothing before the word
      {"termina en error", std::nullopt},             // nothing after the word
      {"tab\terror\tx", "tab\terror\tx"},
      {"cr only\rlinea error E1\rmas", "linea error E1"},
      {"nel\xC2\x85" "x error y\xE2\x80\xA8" "z", "x error y"},
      {"no es error: real", std::nullopt},
      {"", std::nullopt},
      {"Versi\xF3n error de compilaci\xF3n\n", "Versión error de compilación"},
      {"a\xE2\x82\xAC\nerror x\xC3\xB3\n", "error xó"},
      {"a\xE2\x80\xA8 error y\n", " error y"},  // the line starts after LS
      {"\xE2\x80\xA8" "error\n", std::nullopt},   // LS is no whitespace before the word
  };
  return cases;
}

TEST(FindErrorLine, TheLowercaseWordBetweenWhitespaceMarksTheFirstLine) {
  for (const auto& c : Cases()) EXPECT_EQ(FindErrorLine(c.output), c.want) << c.output;
}

// Output arrives in reads of any size: the judgment is the same whatever
// the pieces.
TEST(ErrorLineScanner, PiecesGiveTheSameLineAsTheWholeOutput) {
  for (const auto& c : Cases()) {
    // FindErrorLine converts text that is not UTF-8 itself, but the scanner is only fed decoded
    // UTF-8, so that case is left to the first test.
    if (!base::IsValidUtf8(c.output)) continue;  // decoded output is UTF-8
    // Pieces of 1, 2 and 3 bytes split the multi-byte line breaks and characters across Feed
    // calls, so the bytes of context carried between scans are exercised.
    for (size_t piece : {1, 2, 3, 5, 64}) {
      ErrorLineScanner scanner;
      for (size_t at = 0; at < c.output.size(); at += piece) scanner.Feed(c.output.substr(at, piece));
      scanner.Finish();
      EXPECT_EQ(scanner.Found(), c.want) << c.output << " in pieces of " << piece;
    }
  }
}

// A line with no line break at all, longer than what is held, is judged in
// parts; the word is still found at the end.
TEST(ErrorLineScanner, AnEndlessLineIsJudgedInParts) {
  ErrorLineScanner scanner;
  const std::string block(64 * 1024, 'x');
  // 48 blocks of 64 KiB make 3 MiB without a line break; a part is cut each time the held text
  // passes kLongestLine, here after blocks 17 and 33, keeping back 7 bytes each time.
  for (size_t sent = 0; sent < 3 * ErrorLineScanner::kLongestLine; sent += block.size()) scanner.Feed(block);
  scanner.Feed(" error E1\n");
  scanner.Finish();
  ASSERT_TRUE(scanner.Found());
  EXPECT_TRUE(scanner.Found()->ends_with("xxx error E1"));
  // The found line starts where its part starts, here 7 held bytes plus 15 blocks plus " error
  // E1", 983056 bytes; a part never exceeds kLongestLine plus one block.
  EXPECT_LE(scanner.Found()->size(), ErrorLineScanner::kLongestLine + block.size());
}

TEST(FindErrorLine, LongOutputsAndLinesAreScannedWhole) {
  std::string noise(3 << 20, 'x');
  // A line feed every 100 bytes keeps every line short, so an output far above kLongestLine is
  // still judged line by line.
  for (size_t i = 100; i < noise.size(); i += 100) noise[i] = '\n';
  std::string line = std::string(5000, 'y') + " error F1026: File not found";
  // The 5000-byte line comes back whole, without its CR LF, and the later "rest" does not change
  // the answer.
  EXPECT_EQ(FindErrorLine(noise + "\n" + line + "\r\nrest"), line);
}

TEST(CompilerMessageCounter, CountsEachFormOncePerLineWhateverThePieces) {
  const std::string output =
      "Unit1.pas(28) Error: E2003 Undeclared identifier: 'x'\r\n"           // command-line compiler
      "Fatal: F1026 File not found: 'X.dcu'\r\n"
      "Unit1.pas(33) Warning: W1036 Variable 'i' might not have been initialized\r\n"
      "Unit1.pas(10) Hint: H2164 Variable 'j' is declared but never used\r\n"
      "U.pas(7): error E2029: ';' expected [C:\\p\\X.dproj]\r\n"               // build engine
      "U.pas(8): warning W1000: Symbol 'A' is deprecated\r\n"
      "U.pas(9): hint warning H2077: Value assigned to 'B' never used\r\n"
      "U.pas(1): error F1026: File not found\r\n"
      "[dcc32 Error] U.pas(3): E2010 Incompatible types\r\n"                 // IDE
      "[dcc32 Fatal Error] X.dpr(9): F2063 Could not compile used unit\r\n"
      "[dcc64 Warning] U.pas(4): W1057 Implicit string cast\r\n"
      "[dcc32 Hint] U.pas(5): H2443 Inline function not expanded\r\n"
      "U.pas(2): error E2003: x; U.pas(2): error E2003: y\r\n"             // one per line
      "Build FAILED.\r\n    0 Warning(s)\r\n    3 Error(s)\r\n"             // summaries
      "no error here, no warning either, errors: 3\r\n"
      "xerror E2003 inside a word; error E20034 five digits; [dcc32 Errors] U.pas; [dc Hint] x\r\n"
      "last line without a break: warning W1000: w";
  // Errors are the three forms plus the line with two messages, counted once. Fatals include the
  // build engine's "error F1026", whose code letter decides. The unterminated last line is the
  // fourth warning.
  const CompilerMessages want{4, 3, 4, 3};
  // The whole output at once, then 1- and 7-byte pieces that split lines and message codes across
  // Feed calls.
  for (size_t piece : {output.size(), size_t{1}, size_t{7}}) {
    CompilerMessageCounter counter;
    for (size_t at = 0; at < output.size(); at += piece) counter.Feed(output.substr(at, piece));
    counter.Finish();
    const CompilerMessages& got = counter.Counts();
    EXPECT_EQ(got, want) << "pieces of " << piece << ": errors " << got.errors << " fatals " << got.fatals
                         << " warnings " << got.warnings << " hints " << got.hints;
  }
}

}  // namespace
}  // namespace tornel
