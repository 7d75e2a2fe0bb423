// Project files are loaded raw, so that saving an untouched document gives
// back its bytes: values come out of the document still escaped and go in
// verbatim. This is the one place where they are escaped and unescaped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace tornel {

std::string UnescapeXml(std::string_view raw);
// Escapes what element text cannot hold literally: "&", "<" and ">".
std::string EscapeXmlText(std::string_view text);

// Escaped text read once, that still knows where each of its bytes was
// written, so that a writer can give back the parts it does not change with
// the escapes they had ("&apos;", "&#233;", ...). Keeps a view of the
// escaped text, which must outlive it.
class EscapedText {
 public:
  explicit EscapedText(std::string_view escaped);

  const std::string& text() const { return text_; }
  // What was written for text()[begin, end). A reference belongs to the
  // first byte it stands for. An "&" that began no reference comes back as
  // "&amp;", so that the part stays the same text wherever it is put.
  std::string Escaped(size_t begin, size_t end) const;

 private:
  std::string_view escaped_;
  std::string text_;
  std::vector<size_t> at_;  // at_[i]: where byte i was written; one more for the end
};

// The text of an element: nullopt when it has none (no text child at all).
// Throws EXMLDocError when the element holds elements instead of text.
std::optional<std::string> ElementText(pugi::xml_node element);
// The same, still escaped as written; CDATA sections and an "&" that began
// no reference come escaped, as element text must be.
std::optional<std::string> EscapedElementText(pugi::xml_node element);
// Replaces the text of an element; same failure as ElementText.
void SetElementText(pugi::xml_node element, std::string_view text);
// Replaces the text of an element with text that is already escaped.
void SetEscapedElementText(pugi::xml_node element, std::string_view escaped);

// A value read from the document as the programs use it: absent or empty
// gives the empty text; bytes that are not UTF-8 are read as Windows-1252.
std::string VariantToText(const std::optional<std::string>& value);
std::optional<std::string> AttributeText(pugi::xml_node element, const char* name);

}  // namespace tornel
