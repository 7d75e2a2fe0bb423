/*
 * Checks the parsers, trimming, case-insensitive comparison and UTF-8 helpers against fixed cases,
 * and FindText against a plain position-by-position search on random inputs.
 */
#include "base/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace base {
namespace {

TEST(LenientToInt, ReadsWhatItCanAndNeverFails) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"24", 24},      {"  7", 7},          {"-3", -3},        {"+5", 5},
      {"3b", 3},       {"b3", 0},           {"", 0},           {"$1F", 31},
      {"0x10", 16},    {"0X1g", 1},         {"$", 0},          {"-", 0},
      {"007", 7},      {"99999999999", 2147483647},            {"-2147483648", -2147483648},
  };
  for (const auto& c : cases) EXPECT_EQ(LenientToInt(c.text), c.want) << "text: '" << c.text << "'";
}

TEST(StrToIntStrict, AcceptsOnlyWholeNumbers) {
  EXPECT_EQ(StrToIntStrict(" 42 "), 42);
  EXPECT_EQ(StrToIntStrict("-7"), -7);
  EXPECT_EQ(StrToIntStrict("$FF"), 255);
  EXPECT_FALSE(StrToIntStrict("4x"));
  EXPECT_FALSE(StrToIntStrict(""));
  // One past the positive limit is rejected here, where LenientToInt would clamp it.
  EXPECT_FALSE(StrToIntStrict("2147483648"));
  EXPECT_FALSE(StrToIntStrict("True"));
}

TEST(TextHelpers, TrimCaseAndReplace) {
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_TRUE(SameText("FileVersion", "FILEVERSION"));
  EXPECT_FALSE(SameText("FileVersion", "FileVersio"));
  EXPECT_EQ(FindText("a;FILEVERSION=1", "fileversion="), 2u);
  EXPECT_EQ(FindText("abc", "x"), std::string::npos);
  EXPECT_EQ(ReplaceAll("a;$(dcc_namespace);b;$(DCC_Namespace)", "$(DCC_Namespace)", "", true),
            "a;;b;");
  // With ignore_case false the search is exact, so "x" does not match "X".
  EXPECT_EQ(ReplaceAll("aXa", "x", "-", false), "aXa");
}

// FindText compares many positions at once where the machine can; a plain
// search position by position is the measure, on texts long and short, with
// letters of either case, non-letters whose case bit makes them look like
// letters ("@" and "`"), and bytes above ASCII.
TEST(TextHelpers, FindTextFindsWhatAPlainSearchFinds) {
  auto plain = [](std::string_view h, std::string_view n, size_t from) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (n.size() > h.size()) return std::string::npos;
    if (n.empty()) return from <= h.size() ? from : std::string::npos;
    for (size_t i = from; i + n.size() <= h.size(); ++i) {
      size_t k = 0;
      while (k < n.size() && up(h[i + k]) == up(n[k])) ++k;
      if (k == n.size()) return i;
    }
    return std::string::npos;
  };
  // '@' and '`', and 0xC9 and 0xE9, differ only in the case bit, so this alphabet shows whether
  // non-letters and bytes above ASCII are ever folded.
  const std::string alphabet = "abAB_ :xX@`\xE9\xC9";
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator yielding 15 bits per call, so any failure
  // reproduces.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 20000; ++round) {
    // Haystacks up to 69 bytes span several sixteen-byte blocks plus a tail, and needle lengths
    // 0..5 include the empty needle.
    std::string hay(next() % 70, ' '), needle(next() % 6, ' ');
    for (char& c : hay) c = alphabet[next() % alphabet.size()];
    for (char& c : needle) c = alphabet[next() % alphabet.size()];
    // from can equal the haystack size, which tests the empty-needle result at the end.
    const size_t from = std::min<size_t>(next() % 72, hay.size());
    ASSERT_EQ(FindText(hay, needle, from), plain(hay, needle, from))
        << "[" << hay << "] [" << needle << "] from " << from;
  }
}

TEST(Utf8, ValidityLengthAndCut) {
  EXPECT_TRUE(IsValidUtf8("Versión"));
  EXPECT_FALSE(IsValidUtf8("Versi\xF3n"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));          // cut short
  EXPECT_EQ(Utf8Length("año"), 3u);
  // Each "ñ" is two bytes, so three characters are five bytes.
  EXPECT_EQ(Utf8Left("ñañaña", 3), "ñañ");
  EXPECT_EQ(Utf8Left("ab", 5), "ab");
  EXPECT_EQ(Utf8Left("ab", 0), "");
}

}  // namespace
}  // namespace base
