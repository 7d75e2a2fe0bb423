#include "base/regex.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace base {
namespace {

TEST(Regex, SearchesAnywhereWithTheGivenOptions) {
  Regex cfg("Cfg\\_\\d*");
  EXPECT_TRUE(cfg.Search("'$(cfg_2)'!=''"));
  EXPECT_FALSE(cfg.Search("'$(Base)'!=''"));

  Regex base("Base\\S*\\!\\=");
  EXPECT_TRUE(base.Search("'$(Base_Win32)'!=''"));
  EXPECT_FALSE(base.Search("'$(Cfg_1)'!=''"));

  Regex sensitive("Error", Regex::kNone);
  EXPECT_FALSE(sensitive.Search("error"));

  Regex dot("a.b", Regex::kCaseless);
  EXPECT_FALSE(dot.Search("a\nb"));
  Regex dotall("a.b", Regex::kCaseless | Regex::kDotAll);
  EXPECT_TRUE(dotall.Search("A\nB"));
}

TEST(Regex, WholeMatchTextAndAllMatches) {
  Regex r("[a-z]+\\d");
  auto m = r.Find("--ab1 cd2--");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->text, "ab1");
  EXPECT_EQ(m->start, 2u);
  auto all = r.FindAll("--ab1 cd2--");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].text, "cd2");
  // Empty matches advance by whole characters.
  EXPECT_EQ(Regex("x*").FindAll("ñaña").size(), 5u);
}

TEST(Regex, ManyGroupsStillGiveTheWholeMatch) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "(a)";
  auto m = Regex(many).Find("xx" + std::string(40, 'A') + "yy");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start, 2u);
  EXPECT_EQ(m->text, std::string(40, 'A'));
}

TEST(Regex, NonAsciiCaselessAndInvalidUtf8Subjects) {
  Regex r("versión");
  EXPECT_TRUE(r.Search("VERSIÓN 2"));
  // Windows-1252 bytes are read as such instead of failing the match.
  EXPECT_TRUE(r.Search("Versi\xF3n"));
  auto m = Regex("si.n").Find("x Versi\xF3n");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->text, "sión");
}

TEST(Regex, BytesModeMatchesWindows1252AsItIs) {
  // One byte is one character, and only ASCII letters have another case.
  Regex tag("Application.Tag", Regex::kCaseless | Regex::kBytes);
  EXPECT_TRUE(tag.SearchUtf8("x := APPLICATION\xF1TAG;"));
  EXPECT_FALSE(tag.SearchUtf8("x := Application\xC3\xB1Tag;"));  // two bytes
  EXPECT_FALSE(tag.SearchUtf8("Application\nTag"));
  Regex word("\\w+\\(\\w+\\)", Regex::kCaseless | Regex::kBytes);
  EXPECT_FALSE(word.SearchUtf8("f(\xE9)"));
  EXPECT_FALSE(Regex("[a-z]", Regex::kCaseless | Regex::kBytes).SearchUtf8("\xC1\xE1\xD1"));
  EXPECT_TRUE(Regex("[a-z]", Regex::kCaseless | Regex::kBytes).SearchUtf8("\xC1\xE1\xD1N"));
  auto m = Regex("si.n", Regex::kBytes).Find("x Versi\xF3n");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->text, "si\xF3n");
  EXPECT_EQ(Regex("x*", Regex::kBytes).FindAll("\xC3\xB1").size(), 3u);  // a match per byte
}

// The source rules match Windows-1252 text as bytes: for patterns of ASCII
// letters other than k and s (whose other cases U+212A and U+017F that code
// page cannot hold) that finds what the pattern finds in the UTF-8 text.
TEST(Regex, BytesModeOnWindows1252MatchesAsUtf8OnItsDecodedText) {
  const char* patterns[] = {
      "Application.Tag", R"(ValorEscrito\(\w+\))", R"(\{\s*TODO.*\bcQuemado\b)", R"(^\s*active\s)",
      R"(OnCreate\s)", "PreviewOptions[.]", "DNMLIBRE", "URERRLQ2|QRCtrls|QuickRpt|QRExport",
      R"(//\s*+\w*+\s*+[.]\s*+(?:designreport\b|\w*+\s*+[.]\s*+designreport\b))",
  };
  const char* subjects[] = {
      "x := Application\xB7Tag;", "ValorEscrito(Se\xF1" "al)", "ValorEscrito(Se\xF1)", "ValorEscrito(a\xE9)",
      "{ TODO: quitar cQuemado }", "{ TODO \xE1 cQuemado\xE9 }", "{ TODO \xE1\r\n cQuemado }",
      "  Active = True", "\xA0" "Active = True", "Active\xA0= True", "OnCreate\x85= nil", "OnCreate = nil",
      "PreviewOptions\xB7" "Buttons", "PreviewOptions.AllowEdit", "uses \xD1" "DNMLIBRE\xD1;", "QRCtrls\xC9",
      "// frxRpt.DesignReport\xE9", "// frxRpt.DesignReport \xE9", "//\xA0" "frxRpt.DesignReport",
      "\x80\x81\x8D\x8F\x90\x9D\xFF", "",
  };
  for (const char* p : patterns) {
    const Regex bytes(p, Regex::kCaseless | Regex::kBytes), utf8(p, Regex::kCaseless);
    for (const char* s : subjects)
      EXPECT_EQ(bytes.SearchUtf8(s), utf8.SearchUtf8(Windows1252ToUtf8(s))) << p << " on " << s;
  }
}

TEST(Regex, BadPatternNamesTheProblem) {
  try {
    Regex bad("(unclosed");
    FAIL();
  } catch (const ERegularExpressionError& e) {
    EXPECT_NE(std::string(e.what()).find("(unclosed"), std::string::npos);
    EXPECT_STREQ(e.ClassName(), "ERegularExpressionError");
  }
}

}  // namespace
}  // namespace base
