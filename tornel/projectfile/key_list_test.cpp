/*
 * Tests the key-list functions against tables of cases, each failure printed with its input or
 * case name. The rewriting cases set FileVersion and ProductVersion in escaped lists. They check
 * that every byte outside the set items survives, including entities, quotes, line breaks and
 * empty items. The display-name cases pin the fixed character offsets, including the results when
 * keys are missing or out of order.
 */
#include "tornel/projectfile/key_list.h"

#include <gtest/gtest.h>

namespace tornel {
namespace {

using Items = std::vector<std::string>;

// An empty item stays between two semicolons and after a final one, an empty text gives no items,
// and an unclosed quote takes in the rest of the text, semicolons included.
TEST(SplitKeyList, AtSemicolonsKeepsBlanksAndHonoursQuotes) {
  struct Case {
    const char* text;
    Items want;
  } cases[] = {
      {"A=1;B=two words;C=", {"A=1", "B=two words", "C="}},
      {"\"Comments=a;b\";X=1", {"Comments=a;b", "X=1"}},
      {"\"Q=say \"\"hi\"\"\";Z=2", {"Q=say \"hi\"", "Z=2"}},
      {"A=1;;B=2;", {"A=1", "", "B=2", ""}},
      {";A", {"", "A"}},
      {"\"unclosed;rest", {"unclosed;rest"}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitKeyList(c.text, KeyListSplit::kAtSemicolons), c.want) << c.text;
}

TEST(SplitKeyList, AtBlanksToo) {
  // Outside quotes blanks split too, so "Mi Programa" becomes two items, and the surrounding
  // blanks give no empty items.
  EXPECT_EQ(SplitKeyList("  FileDescription=Mi Programa;FileVersion=1.2.3.4 ",
                         KeyListSplit::kAtSemicolonsAndBlanks),
            (Items{"FileDescription=Mi", "Programa", "FileVersion=1.2.3.4"}));
  // A blank next to the ";" after a quoted item makes no empty item, and the tab separates as
  // well.
  EXPECT_EQ(SplitKeyList("\"C=a b;c\" ;\tD=1", KeyListSplit::kAtSemicolonsAndBlanks),
            (Items{"C=a b;c", "D=1"}));
}

TEST(JoinKeyList, QuotesItemsWithSemicolonsOrQuotes) {
  // Quotes are added only where a ";" or a quote is inside; "B=c d" stays bare, since blanks
  // belong to values.
  EXPECT_EQ(JoinKeyList({"A=1", "Comments=x;y", "Q=a\"b", "B=c d"}),
            "A=1;\"Comments=x;y\";\"Q=a\"\"b\";B=c d");
  Items round{"Comments=x;y", "Q=\"q\"", "", "Z="};
  // Splitting the joined text gives back every item, including the empty one and the quoted ones.
  EXPECT_EQ(SplitKeyList(JoinKeyList(round), KeyListSplit::kAtSemicolons), round);
}

TEST(KeyListValue, FirstItemWithTheKeyWithoutRegardToCase) {
  Items items{"CompanyName=M", "fileversion=1.2.3.4", "FileVersion=9.9.9.9", "NoEquals",
              "Empty="};
  // The lower-case key comes first, so its value wins over the later exact spelling; NoEquals has
  // no "=" and never matches.
  EXPECT_EQ(KeyListValue(items, "FileVersion"), "1.2.3.4");
  EXPECT_EQ(KeyListValue(items, "Empty"), "");
  EXPECT_FALSE(KeyListValue(items, "ProductVersion"));
  EXPECT_FALSE(KeyListValue(items, "NoEquals"));
}

TEST(SetKeyListValue, ReplacesFirstWithTheGivenSpellingOrAppends) {
  Items items{"fileversion=1.0.0.0", "FileVersion=2.0.0.0", "Comments=x"};
  SetKeyListValue(items, "FileVersion", "24.0.1.1");
  SetKeyListValue(items, "ProductVersion", "24.0.0.0");
  // Only the first matching item is replaced, and its key is respelled; the second FileVersion
  // stays, and the missing key goes last.
  EXPECT_EQ(items, (Items{"FileVersion=24.0.1.1", "FileVersion=2.0.0.0", "Comments=x",
                          "ProductVersion=24.0.0.0"}));
}

// The writer works on the list as the file holds it: what it does not set
// keeps its bytes, whatever escapes the file used.
TEST(SetEscapedKeyListValues, KeepsTheBytesOfEveryItemItDoesNotSet) {
  // In the stray-ampersand case "&amp" has no ";", so it is a literal "&" that Escaped writes as
  // "&amp;". Left bare, "&amp" followed by the appended ";ProductVersion" would read as one
  // reference.
  struct Case {
    const char* name;
    const char* escaped;
    // In the line-break case the "\r\n" after a ";" belongs to the next key, so
    // "\r\nProductVersion" matches nothing and the key is appended.
    const char* want;
  } cases[] = {
      {"entities of several kinds in untouched items",
       "NSSpeechRecognitionUsageDescription=Sent to Apple&apos;s servers;Q=x &gt; y;"
       "FileVersion=1.0.0.0;E=Gesti&#243;n &#xF1; &lt;b&gt; &amp;co;ProductVersion=1.0",
       "NSSpeechRecognitionUsageDescription=Sent to Apple&apos;s servers;Q=x &gt; y;"
       "FileVersion=24.0.1.1;E=Gesti&#243;n &#xF1; &lt;b&gt; &amp;co;ProductVersion=24.0.0.0"},
      {"a quoted item with entities inside, quotes written both ways",
       "\"Comments=Apple&apos;s; &quot;&quot;best&quot;&quot;\";&quot;A=b;c&quot;;FileVersion=1;"
       "ProductVersion=1",
       "\"Comments=Apple&apos;s; &quot;&quot;best&quot;&quot;\";&quot;A=b;c&quot;;"
       "FileVersion=24.0.1.1;ProductVersion=24.0.0.0"},
      {"quoted though it need not be",
       "\"CompanyName=M\";FileVersion=1;ProductVersion=1",
       "\"CompanyName=M\";FileVersion=24.0.1.1;ProductVersion=24.0.0.0"},
      {"items that gain quotes keep their escapes inside them",
       "Say=&quot;hi&quot; &amp; bye;T=a\"b&apos;;FileVersion=1;ProductVersion=1",
       "\"Say=&quot;&quot;hi&quot;&quot; &amp; bye\";\"T=a\"\"b&apos;\";FileVersion=24.0.1.1;"
       "ProductVersion=24.0.0.0"},
      {"keys missing: appended after the list as written",
       "CFBundleName=$(MSBuildProjectName);NSCameraUsageDescription=It&apos;s for your &#8220;photo&#8221;",
       "CFBundleName=$(MSBuildProjectName);NSCameraUsageDescription=It&apos;s for your "
       "&#8220;photo&#8221;;FileVersion=24.0.1.1;ProductVersion=24.0.0.0"},
      {"a key in lower case is spelled again, its neighbours kept",
       "A=&apos;;fileversion=1;productVERSION=1;B=&#233;",
       "A=&apos;;FileVersion=24.0.1.1;ProductVersion=24.0.0.0;B=&#233;"},
      {"values already there: nothing changes",
       "X=&apos;;\"FileVersion=24.0.1.1\";ProductVersion=24.0.0.0;",
       "X=&apos;;\"FileVersion=24.0.1.1\";ProductVersion=24.0.0.0;"},
      {"line breaks and a delimiter written as a reference",
       "A=1;\r\nB=It&apos;s\r\n&#59;FileVersion=1;ProductVersion=1\r\n",
       "A=1;\r\nB=It&apos;s\r\n&#59;FileVersion=24.0.1.1;ProductVersion=24.0.0.0"},
      {"blanks belong to the key: a line break before one makes another key",
       "FileVersion=1;\r\nProductVersion=1",
       "FileVersion=24.0.1.1;\r\nProductVersion=1;ProductVersion=24.0.0.0"},
      {"empty items and a final delimiter",
       "A=1;;FileVersion=1;",
       "A=1;;FileVersion=24.0.1.1;;ProductVersion=24.0.0.0"},
      {"an unclosed quote is closed before what is appended",
       "FileVersion=1;\"Comments=a;&apos;b",
       "FileVersion=24.0.1.1;\"Comments=a;&apos;b\";ProductVersion=24.0.0.0"},
      {"items written without a delimiter between them get one",
       "\"A=1\"B=2;FileVersion=1;ProductVersion=1",
       "\"A=1\";B=2;FileVersion=24.0.1.1;ProductVersion=24.0.0.0"},
      {"a stray ampersand cannot join what follows into a reference",
       "FileVersion=1;C=R&amp",
       "FileVersion=24.0.1.1;C=R&amp;amp;ProductVersion=24.0.0.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetEscapedKeyListValues(
                  c.escaped, {{"FileVersion", "24.0.1.1"}, {"ProductVersion", "24.0.0.0"}}),
              c.want)
        << c.name;
  }
}

TEST(SetEscapedKeyListValues, WritesSetItemsByTheQuotingRuleEscaped) {
  // The new value holds ";" and quotes, so it is quoted with its quotes doubled. Then "&", "<" and
  // ">" are escaped, while the quotes stay bare.
  EXPECT_EQ(SetEscapedKeyListValues("A=&apos;;Comments=old", {{"Comments", "a & b; \"c\" <d>"}}),
            "A=&apos;;\"Comments=a &amp; b; \"\"c\"\" &lt;d&gt;\"");
  // With nothing to set, every item keeps its bytes.
  EXPECT_EQ(SetEscapedKeyListValues("A=&apos;", {}), "A=&apos;");
}

TEST(KeyListDisplayName, TakesTheTextBetweenDescriptionAndVersion) {
  struct Case {
    const char* raw;
    const char* want;
  } cases[] = {
      {"CompanyName=M;FileDescription=Gestión de Nómina;FileVersion=1.0.0.0", "Gestión de Nómina"},
      {"  filedescription= Planilla ;fileversion=1", "Planilla"},
      {"FileDescription=A;B;FileVersion=1", "A B"},
      // Keys in the other order give nothing.
      {"FileVersion=1.0.0.0;FileDescription=Late", ""},
      {"FileDescription=NoVersion", ""},
      // Without a description the fixed offset still cuts from the text.
      {"CompanyName=Morvel SAC;InternalName=X;FileVersion=1", "vel SAC InternalName=X"},
  };
  // In the last case there is no description, so its position is 0 and the cut starts at character
  // 16 of the text.
  for (const auto& c : cases) EXPECT_EQ(KeyListDisplayName(c.raw), c.want) << c.raw;
}

}  // namespace
}  // namespace tornel
