#include "tornel/compile/error_detection.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/strings.h"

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
    if (!platform::IsValidUtf8(c.output)) continue;  // decoded output is UTF-8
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
  for (size_t sent = 0; sent < 3 * ErrorLineScanner::kLongestLine; sent += block.size()) scanner.Feed(block);
  scanner.Feed(" error E1\n");
  scanner.Finish();
  ASSERT_TRUE(scanner.Found());
  EXPECT_TRUE(scanner.Found()->ends_with("xxx error E1"));
  EXPECT_LE(scanner.Found()->size(), ErrorLineScanner::kLongestLine + block.size());
}

TEST(FindErrorLine, LongOutputsAndLinesAreScannedWhole) {
  std::string noise(3 << 20, 'x');
  for (size_t i = 100; i < noise.size(); i += 100) noise[i] = '\n';
  std::string line = std::string(5000, 'y') + " error F1026: File not found";
  EXPECT_EQ(FindErrorLine(noise + "\n" + line + "\r\nrest"), line);
}

}  // namespace
}  // namespace tornel
