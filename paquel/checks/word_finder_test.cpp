#include "paquel/checks/word_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/strings.h"

namespace paquel {
namespace {

constexpr std::string_view kRarest = "qwxyzjhvukgmrplsontifbcdae0123456789";

// Which words a plain search finds in text.
uint64_t Plainly(const std::vector<std::string>& words, std::string_view text) {
  uint64_t found = 0;
  for (size_t i = 0; i < words.size(); ++i)
    if (base::FindText(text, words[i]) != std::string::npos) found |= uint64_t{1} << i;
  return found;
}

TEST(WordFinder, FindsWordsInEitherCaseAndOtherCharactersExactly) {
  const std::vector<std::string> words = {"object", "connected = true", "valorescrito(", "tfrxreport"};
  const WordFinder finder(words, kRarest);
  struct Case {
    std::string text;
    uint64_t found;
  } cases[] = {
      {"object", 1},
      {"  OBJECT CdsX: TfrxReport", 1 | 8},
      {"ObJeCt", 1},
      {"objec t objeckt bject", 0},
      {"Connected = True", 2},
      {"CONNECTED = TRUE", 2},
      {"Connected=True", 0},
      {"Connected\t= True", 0},
      {"s := ValorEscrito(X)", 4},
      {"ValorEscrito (X)", 0},
      {"valorescrito[", 0},
      // Bytes that take a letter's form with the case bit set: "@" is not "`".
      {"Tfrx@eport TFRXREPORt", 8},
      {std::string(100, 'x') + "object" + std::string(100, 'h'), 1},
      {std::string(61, ' ') + "objec", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(finder.Present(c.text), c.found) << c.text;
    EXPECT_EQ(Plainly(words, c.text), c.found) << c.text;
  }
}

TEST(WordFinder, NextStartsAtFromAndNamesTheWord) {
  const WordFinder finder({"object", "inherit"}, kRarest);
  const std::string text = "inherited Frm: TFrm\r\n  object A: T\r\nend";
  WordFinder::Hit h = finder.Next(text, 0);
  EXPECT_EQ(h.pos, 0u);
  EXPECT_EQ(h.word, 1u);
  h = finder.Next(text, 1);
  EXPECT_EQ(h.pos, text.find("object"));
  EXPECT_EQ(h.word, 0u);
  EXPECT_EQ(finder.Next(text, h.pos + 1).pos, WordFinder::npos);
  EXPECT_EQ(finder.Next(text, text.size()).pos, WordFinder::npos);
}

TEST(WordFinder, RefusesWhatItCannotFind) {
  EXPECT_THROW(WordFinder({}, kRarest), std::invalid_argument);
  EXPECT_THROW(WordFinder({"ok", "x"}, kRarest), std::invalid_argument);
  EXPECT_THROW(WordFinder(std::vector<std::string>(65, "ab"), kRarest), std::invalid_argument);
}

// Texts of random pieces: the words in mixed case, parts of them, hex digits,
// letters that anchor words, line breaks, bytes above ASCII; long and short,
// so that words cross the boundaries of the pieces looked at together.
class RandomText {
 public:
  explicit RandomText(const std::vector<std::string>& words) : words_(words) {}
  std::string Make() {
    std::string text;
    const size_t pieces = Next() % 40;
    for (size_t p = 0; p < pieces; ++p) {
      switch (Next() % 8) {
        case 0: {
          std::string w = words_[Next() % words_.size()];
          for (char& c : w)
            if (Next() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          text += w;
          break;
        }
        case 1: {
          const std::string& w = words_[Next() % words_.size()];
          text += w.substr(0, Next() % w.size());
          break;
        }
        case 2:
          text += "0A1B2C3D4E5F67890A1B2C3D4E5F6789";
          break;
        case 3:
          text += "\r\n";
          break;
        case 4:
          text += "\xE9\xF1\xC1 Per\xEDodo";
          break;
        case 5:  // a form's binary data: the scan changes its stride after a kilobyte
          for (size_t i = Next() % 100; i > 0; --i) text += "  0A1B2C3D4E5F67890A1B2C3D4E5F6789\r\n";
          break;
        default:
          for (size_t i = Next() % 20; i > 0; --i) text += "jhvwkuqJHVWKUQ @`=( "[Next() % 20];
      }
    }
    return text;
  }
  uint32_t Next() { return seed_ = seed_ * 1103515245u + 12345u, (seed_ >> 16) & 0x7FFF; }

 private:
  std::vector<std::string> words_;
  uint32_t seed_ = 7;
};

TEST(WordFinder, FindsWhatAPlainSearchFinds) {
  const std::vector<std::string> words = {
      "object", "inherit", "connected = true", "fklookup", "fkcalculated", "mdmrancestrodmr",
      "tituloforma", "active", "oncreate", "previewoption", "valorescrito(", "urerrlq2"};
  const WordFinder finder(words, kRarest);
  RandomText random(words);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random.Make();
    ASSERT_EQ(finder.Present(text), Plainly(words, text)) << text;
  }
}

// The form scan relies on this: the occurrence answered lies on the first
// line, at or after from, that holds any of the words.
TEST(WordFinder, NextAnswersOnTheFirstLineHoldingAWord) {
  const std::vector<std::string> words = {"object", "inherit", "active", "oncreate", "previewoption"};
  const WordFinder finder(words, kRarest);
  RandomText random(words);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random.Make();
    const size_t from = text.empty() ? 0 : random.Next() % text.size();
    // The first line from `from` on whose rest holds a word.
    size_t want_line = std::string::npos;
    for (size_t start = from; start <= text.size();) {
      const size_t end = std::min(text.find("\r\n", start), text.size());
      if (Plainly(words, std::string_view(text).substr(start, end - start)) != 0) {
        want_line = start;
        break;
      }
      start = end + 2;
    }
    const WordFinder::Hit hit = finder.Next(text, from);
    if (want_line == std::string::npos) {
      EXPECT_EQ(hit.pos, WordFinder::npos) << text;
      continue;
    }
    ASSERT_NE(hit.pos, WordFinder::npos) << text;
    EXPECT_GE(hit.pos, from);
    EXPECT_TRUE(base::SameText(std::string_view(text).substr(hit.pos, words[hit.word].size()),
                                   words[hit.word]))
        << text;
    const size_t line_end = std::min(text.find("\r\n", want_line), text.size());
    EXPECT_TRUE(hit.pos >= want_line && hit.pos < line_end) << text << " from " << from;
  }
}

}  // namespace
}  // namespace paquel
