/*
 * Checks LoadSourceText against a reference built from base::DecodeText and a plain line split.
 * The cases cover line breaks placed at and across the pieces the scans look at together,
 * Windows-1252, UTF-8 and UTF-16 input, and empty files. It also checks that SourceText::Utf8
 * reports a name alike from Windows-1252 and from UTF-8 text. One buffer and one scratch string
 * serve every case, as they would across a run of files.
 */
#include "paquel/checks/source_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using namespace std::string_literals;

// The rules' text as a file reader that decodes everything would make it:
// decoded, broken into lines at CR LF, LF or a lone CR (a break at the very
// end opens no line), joined with CR LF.
std::string Reference(const std::string& bytes, size_t* lines) {
  const std::string decoded = base::DecodeText(bytes).text;
  std::vector<std::string> parts;
  // Each turn takes one line up to the next CR or LF, and when none is left the rest is the last
  // line. A text that ends in a break stops at its end with no empty line after it, so
  // "a\r\n\r\n\r\n" gives "a", "", "" and three lines.
  size_t i = 0;
  while (i < decoded.size()) {
    size_t fin = decoded.find_first_of("\r\n", i);
    if (fin == std::string::npos) {
      parts.push_back(decoded.substr(i));
      break;
    }
    parts.push_back(decoded.substr(i, fin - i));
    // CR LF is one break, and any other CR or LF is one on its own: "a\n\rb" gives "a", "" and
    // "b".
    i = fin + (decoded[fin] == '\r' && fin + 1 < decoded.size() && decoded[fin + 1] == '\n' ? 2 : 1);
  }
  *lines = parts.size();
  std::string joined;
  // CR LF goes only between lines, so "\r\n" gives one empty line and the empty text none: both
  // texts come out empty, but has_lines differs.
  for (size_t k = 0; k < parts.size(); ++k) joined += (k ? "\r\n" : "") + parts[k];
  return joined;
}

// Which of the two flags a case expects set; kAscii expects neither.
enum class Matching { kAscii, kWindows1252, kUtf8 };

TEST(SourceText, LinesJoinedWithCrLfInTheBytesTheyCanBeMatchedIn) {
  const std::string long_line(40, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    Matching matching;
  } cases[] = {
      {"CR LF", "unit A;\r\nend.\r\n", Matching::kAscii},
      {"no break at the end", "unit A;\r\nend.", Matching::kAscii},
      {"empty lines at the end", "a\r\n\r\n\r\n", Matching::kAscii},
      {"LF", "unit A;\nend.\n", Matching::kAscii},
      {"lone CR", "a\rb\r\nc", Matching::kAscii},
      {"LF CR", "a\n\rb", Matching::kAscii},
      {"CR at the end", "a\r\nb\r", Matching::kAscii},
      // Breaks at and across the sixteen-byte pieces looked at together.
      {"CR LF across pieces", long_line.substr(0, 15) + "\r\n" + long_line + "\r\n", Matching::kAscii},
      {"lone CR at a piece's end", long_line.substr(0, 15) + "\r" + long_line, Matching::kAscii},
      {"lone LF at a piece's start", long_line.substr(0, 16) + "\n" + long_line, Matching::kAscii},
      // And of the sixty-four byte pieces where the processor has them.
      {"CR LF across wide pieces", std::string(63, 'x') + "\r\n" + long_line + "\r\n", Matching::kAscii},
      {"lone CR at a wide piece's end", std::string(63, 'x') + "\r" + long_line + "\r\n", Matching::kAscii},
      {"lone LF at a wide piece's start", std::string(64, 'x') + "\n" + long_line + "\r\n", Matching::kAscii},
      {"Windows-1252 in a later wide piece", std::string(100, 'x') + "\xF1\r\n" + long_line, Matching::kWindows1252},
      {"Windows-1252", "{ Per\xEDodo del a\xF1o }\r\n" + long_line + "\xE9\r\n", Matching::kWindows1252},
      {"Windows-1252 late", long_line + long_line + "\xF3n\n", Matching::kWindows1252},
      {"UTF-8", "{ Per\xC3\xADodo }\r\n" + long_line + "\r\n", Matching::kUtf8},
      {"UTF-8 mark", "\xEF\xBB\xBFunit A;\r\n", Matching::kAscii},
      {"UTF-8 mark, Windows-1252 after it", "\xEF\xBB\xBF" "a\xF1o\r\n", Matching::kWindows1252},
      {"UTF-16 LE", "\xFF\xFEo\0b\0\r\0\n\0\xF3\0"s, Matching::kUtf8},
      {"UTF-16 BE", "\xFE\xFF\0o\0b\0\n"s, Matching::kAscii},
      {"mark alone", "\xEF\xBB\xBF", Matching::kAscii},
      {"nothing", "", Matching::kAscii},
      {"one break", "\r\n", Matching::kAscii},
  };
  testsupport::TempDir dir;
  // Leftovers in buffer and scratch must not show in the next text; both are reused over all
  // cases.
  std::string buffer = "from an earlier file", scratch = "from an earlier file";
  for (const Case& c : cases) {
    size_t lines = 0;
    const std::string want = Reference(c.bytes, &lines);
    // Every case rewrites the same file.
    const SourceText src = LoadSourceText(dir.Write("f.pas", c.bytes), buffer, scratch);
    // Compared through Utf8, so Windows-1252 text is checked in its converted form.
    EXPECT_EQ(src.Utf8(src.text), want) << c.name;
    EXPECT_EQ(src.has_lines, lines > 0) << c.name;
    EXPECT_EQ(src.utf8, c.matching == Matching::kUtf8) << c.name;
    EXPECT_EQ(src.windows1252, c.matching == Matching::kWindows1252) << c.name;
  }
}

TEST(SourceText, PiecesForMessagesInUtf8) {
  std::string scratch;
  const SourceText cp1252 = MakeSourceText("object CdsA\xF1o: TStringField", scratch);
  // The name spans six bytes here and seven in the UTF-8 text below, where one of its characters
  // takes two bytes; both must report the same.
  EXPECT_EQ(cp1252.Utf8(cp1252.text.substr(7, 6)), "CdsA\xC3\xB1o");
  const SourceText utf8 = MakeSourceText("object CdsA\xC3\xB1o: TStringField", scratch);
  EXPECT_EQ(utf8.Utf8(utf8.text.substr(7, 7)), "CdsA\xC3\xB1o");
}

}  // namespace
}  // namespace paquel
