/*
 * Checks splitting in both modes, quoting on join, that joined lists split back to themselves, and
 * the offsets and quote states of each split item.
 */
#include "base/delimited_text.h"

#include <gtest/gtest.h>

namespace base {
namespace {

using Items = std::vector<std::string>;

TEST(DelimitedText, LooseCommaListsSplitAtBlanksOutsideQuotes) {
  struct Case {
    const char* text;
    Items want;
  } cases[] = {
      {"CGN*,MGN*", {"CGN*", "MGN*"}},
      {"two words", {"two", "words"}},
      {"\"two words\", x ", {"two words", "x"}},
      {"a,,b,", {"a", "", "b", ""}},
      {"\"\"", {""}},
      {"", {}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
  };
  // Each case splits at commas in loose mode; an empty line gives no items, while a lone pair of
  // quotes gives one empty item.
  for (const auto& c : cases) EXPECT_EQ(SplitDelimited(c.text, ',', Delimiting::kLoose), c.want) << c.text;
}

TEST(DelimitedText, JoinQuotesWhatWouldNotReadBack) {
  // The tab item is quoted because loose lists treat any character up to a space as a separator.
  EXPECT_EQ(JoinDelimited({"CGN*", "a b", "x,y", "q\"", "\tt"}, ',', Delimiting::kLoose),
            "CGN*,\"a b\",\"x,y\",\"q\"\"\",\"\tt\"");
  EXPECT_EQ(JoinDelimited({""}, ',', Delimiting::kLoose), "\"\"");
  EXPECT_EQ(JoinDelimited({}, ',', Delimiting::kLoose), "");
  // In strict mode the blank in "a b" needs no quotes, and only the semicolon item does.
  EXPECT_EQ(JoinDelimited({"a b", "c;d"}, ';', Delimiting::kStrict), "a b;\"c;d\"");
  // Round trips: each list, joined and split again in loose mode, must come back unchanged, the
  // lone empty item included.
  for (const Items& list : {Items{"a b", "", "x,\"y\""}, Items{""}, Items{"^G", "GN.B"}})
    EXPECT_EQ(SplitDelimited(JoinDelimited(list, ',', Delimiting::kLoose), ',', Delimiting::kLoose),
              list);
}

TEST(DelimitedText, ItemsSayWhereAndHowTheyWereWritten) {
  using Q = DelimitedItem::Quotes;
  struct Want {
    std::string value;
    size_t begin, end;
    Q quotes;
  };
  struct Case {
    const char* text;
    Delimiting mode;
    std::vector<Want> want;
  } cases[] = {
      {"A=1;\"B=x;\"\"y\"\"\";C=", Delimiting::kStrict,
       {{"A=1", 0, 3, Q::kNone}, {"B=x;\"y\"", 4, 15, Q::kClosed}, {"C=", 16, 18, Q::kNone}}},
      {"a;;", Delimiting::kStrict, {{"a", 0, 1, Q::kNone}, {"", 2, 2, Q::kNone}, {"", 3, 3, Q::kNone}}},
      {"\"a\"b;\"c;d", Delimiting::kStrict,
       {{"a", 0, 3, Q::kClosed}, {"b", 3, 4, Q::kNone}, {"c;d", 5, 9, Q::kUnclosed}}},
      {" x , \"y z\" ", Delimiting::kLoose, {{"x", 1, 2, Q::kNone}, {"y z", 5, 10, Q::kClosed}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Strict cases split at semicolons and loose cases at commas.
    const std::vector<DelimitedItem> got = SplitDelimitedItems(c.text, c.mode == Delimiting::kStrict ? ';' : ',', c.mode);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].value, c.want[i].value) << i;
      EXPECT_EQ(got[i].begin, c.want[i].begin) << i;
      EXPECT_EQ(got[i].end, c.want[i].end) << i;
      EXPECT_EQ(got[i].quotes, c.want[i].quotes) << i;
    }
  }
  EXPECT_EQ(QuoteIfNeeded("a b", ';', Delimiting::kStrict), "a b");
  // The same item is quoted only in loose mode, where its blank would split it.
  EXPECT_EQ(QuoteIfNeeded("a b", ',', Delimiting::kLoose), "\"a b\"");
  EXPECT_EQ(QuoteIfNeeded("say \"x\"", ';', Delimiting::kStrict), "\"say \"\"x\"\"\"");
}

}  // namespace
}  // namespace base
