/*
 * Checks the escaping helpers and the raw element text accessors on small pugixml documents: plain
 * unescaping and escaping, reading and replacing element text with and without escapes, and
 * EscapedText giving each unescaped byte back as it was written. Writes are checked through the
 * readers and also through the raw node value, because stored text stays escaped.
 */
#include "tornel/projectfile/xml_text.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace tornel {
namespace {

TEST(XmlText, UnescapeAndEscape) {
  // Numeric references come out as UTF-8, so &#241; gives the two bytes of ñ.
  EXPECT_EQ(UnescapeXml("a &amp; b &lt;c&gt; &quot;&apos; &#65;&#x42; &#241;"), "a & b <c> \"' AB ñ");
  // What is not a reference stays as written.
  EXPECT_EQ(UnescapeXml("R&D &unknown; &#xZZ; & end&"), "R&D &unknown; &#xZZ; & end&");
  // Quotes pass through untouched: only &, < and > are escaped in element text.
  EXPECT_EQ(EscapeXmlText("a & <b> \"q\""), "a &amp; &lt;b&gt; \"q\"");
}

TEST(XmlText, ElementTextReadsAndWritesRawContent) {
  pugi::xml_document doc;
  // With parse_cdata the section stays a node of its own, which ElementText still has to read as
  // the element's text.
  ASSERT_TRUE(doc.load_string("<g><a>x &amp; y</a><b/><c><d/></c><e><![CDATA[<z>]]></e></g>", pugi::parse_cdata));
  pugi::xml_node g = doc.child("g");
  EXPECT_EQ(ElementText(g.child("a")), "x & y");
  EXPECT_FALSE(ElementText(g.child("b")));
  EXPECT_EQ(ElementText(g.child("e")), "<z>");
  // c holds an element rather than text, so reading and writing both throw instead of dropping the
  // child.
  EXPECT_THROW(ElementText(g.child("c")), base::EXMLDocError);
  EXPECT_THROW(SetElementText(g.child("c"), "v"), base::EXMLDocError);

  SetElementText(g.child("a"), "1 < 2");
  SetElementText(g.child("b"), "new");
  SetElementText(g.child("e"), "plain");
  EXPECT_EQ(ElementText(g.child("a")), "1 < 2");
  // The node itself keeps the escaped form; only the readers unescape it.
  EXPECT_EQ(std::string(g.child("a").first_child().value()), "1 &lt; 2");
  EXPECT_EQ(ElementText(g.child("b")), "new");
  EXPECT_EQ(ElementText(g.child("e")), "plain");
}

TEST(XmlText, EscapedTextGivesBackEachPartAsItWasWritten) {
  // Byte indices of the text: a=0, '=1, b=2, ñ=3..4, c=5, the emoji 6..9, R=10, &=11, D=12, the
  // unterminated &amp 13..16, so 17 is the end.
  const EscapedText t("a&apos;b&#241;c&#x1F600;R&D&amp");
  ASSERT_EQ(t.text(), "a'b\u00F1c\U0001F600R&D&amp");
  struct Case {
    size_t begin, end;
    const char* want;
  } cases[] = {
      {0, 1, "a"},
      {1, 2, "&apos;"},
      {3, 5, "&#241;"},  // both bytes of one character
      {3, 4, "&#241;"},  // a reference belongs to its first byte
      {4, 5, ""},
      {5, 10, "c&#x1F600;"},
      {10, 13, "R&amp;D"},  // a stray "&" comes back escaped
      {0, 17, "a&apos;b&#241;c&#x1F600;R&amp;D&amp;amp"},
      {17, 17, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t.Escaped(c.begin, c.end), c.want) << c.begin << ".." << c.end;
}

TEST(XmlText, EscapedElementTextIsWorkedOnAsWritten) {
  pugi::xml_document doc;
  // The text node ends in &amp with no semicolon, and the CDATA section that follows starts with
  // one.
  ASSERT_TRUE(doc.load_string("<g><a>x &apos;y&#233;</a><b/><e>R&amp<![CDATA[;<z>&]]></e>"
                              "<c><d/></c><f>1<!--c-->2</f></g>",
                              pugi::parse_cdata | pugi::parse_comments));
  pugi::xml_node g = doc.child("g");
  EXPECT_EQ(EscapedElementText(g.child("a")), "x &apos;y&#233;");
  EXPECT_FALSE(EscapedElementText(g.child("b")));
  // Text and CDATA read as one escaped text; the stray "&" does not run into
  // the section after it.
  EXPECT_EQ(EscapedElementText(g.child("e")), "R&amp;amp;&lt;z&gt;&amp;");
  // Each node is read on its own: the unterminated &amp stays as written and the section's ; is
  // added literally, giving R&amp;<z>&.
  EXPECT_EQ(ElementText(g.child("e")), "R&amp;<z>&");
  EXPECT_THROW(EscapedElementText(g.child("c")), base::EXMLDocError);
  EXPECT_THROW(SetEscapedElementText(g.child("c"), "v"), base::EXMLDocError);

  SetEscapedElementText(g.child("a"), "It&apos;s &#233;");
  SetEscapedElementText(g.child("e"), "a &lt; b");
  // f holds a comment between two text nodes; the text is replaced while the comment node stays
  // first among the children.
  SetEscapedElementText(g.child("f"), "3&quot;");
  EXPECT_EQ(std::string(g.child("a").first_child().value()), "It&apos;s &#233;");
  EXPECT_EQ(ElementText(g.child("a")), "It's \u00E9");
  EXPECT_EQ(ElementText(g.child("e")), "a < b");
  EXPECT_EQ(EscapedElementText(g.child("f")), "3&quot;");
  EXPECT_EQ(g.child("f").first_child().type(), pugi::node_comment);  // the comment stays
}

TEST(XmlText, VariantToTextDecodesNonUtf8AsCodePage) {
  EXPECT_EQ(VariantToText(std::nullopt), "");
  EXPECT_EQ(VariantToText(std::string()), "");
  // The \xF3 byte is not valid UTF-8, so it is read as Windows-1252 and converted; text that is
  // already UTF-8 passes through unchanged.
  EXPECT_EQ(VariantToText(std::string("N\xF3mina")), "Nómina");
  EXPECT_EQ(VariantToText(std::string("Nómina")), "Nómina");
}

}  // namespace
}  // namespace tornel
