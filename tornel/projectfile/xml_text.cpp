/*
 * Moves text between pugixml element nodes and the XML-escaped form a project file holds. Unescape
 * decodes the five predefined entities and numeric references and leaves anything else as written.
 * EscapedText also keeps the written offset of every decoded byte, so any range can be copied back
 * in its original form. The element functions throw for an element holding child elements, join
 * its text and CDATA children, and give nullopt when there are none.
 */
#include "tornel/projectfile/xml_text.h"

#include <cstring>

#include "base/error.h"
#include "base/text.h"

namespace tornel {
namespace {

bool IsText(pugi::xml_node n) {
  return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// Comments and other non-element children pass; only a child element throws EXMLDocError.
void CheckHoldsText(pugi::xml_node element) {
  for (pugi::xml_node child : element.children())
    if (child.type() == pugi::node_element)
      throw base::EXMLDocError(std::string("The element ") + element.name() +
                                   " holds elements instead of text");
}

// Decodes one character reference body ("#65", "#x41"); -1 when invalid.
long CharRef(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return -1;
  bool hex = body[1] == 'x' || body[1] == 'X';
  std::string_view digits = body.substr(hex ? 2 : 1);
  // No digits or more than eight gives -1, as do 0, values past 0x10FFFF and surrogates: "#x41"
  // gives 65, "#xD800" gives -1.
  if (digits.empty() || digits.size() > 8) return -1;
  long v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return -1;
    v = v * (hex ? 16 : 10) + d;
  }
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return -1;
  return v;
}

// Appends what the reference at raw[i] == '&' stands for and answers its
// length; 0, appending nothing, when no reference begins there.
size_t AppendReference(std::string_view raw, size_t i, std::string& out) {
  size_t semi = raw.find(';', i);
  // The ";" must come within 12 bytes of the "&", so "&amp" at the end of the text is no
  // reference.
  if (semi == std::string_view::npos || semi - i > 12) return 0;
  std::string_view body = raw.substr(i + 1, semi - i - 1);
  const char* named = body == "amp"    ? "&"
                      : body == "lt"   ? "<"
                      : body == "gt"   ? ">"
                      : body == "quot" ? "\""
                      : body == "apos" ? "'"
                                       : nullptr;
  if (named) {
    out += named;
  } else if (long cp = CharRef(body); cp > 0) {
    base::AppendUtf8(out, static_cast<char32_t>(cp));
  } else {
    return 0;
  }
  return semi + 1 - i;
}

// Unescapes raw into out; with at, also notes where each byte of out was
// written, the further bytes of one reference pointing past it.
void Unescape(std::string_view raw, std::string& out, std::vector<size_t>* at) {
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    size_t length = raw[i] == '&' ? AppendReference(raw, i, out) : 0;
    if (length == 0) {
      out += raw[i];  // what is not a reference stays as written
      length = 1;
    }
    if (at) {
      // at[k] is the raw offset that decoded byte k came from, and the further bytes of one
      // reference get the offset past it. For "&#243;" at 0, decoded to two bytes, at holds 0 then
      // 6, so only the first byte spans the reference.
      at->push_back(i);
      at->resize(out.size(), i + length);
    }
    i += length;
  }
  // This closing offset lets Escaped read at[i + 1] for the last byte.
  if (at) at->push_back(raw.size());
}

}  // namespace

std::string UnescapeXml(std::string_view raw) {
  std::string out;
  Unescape(raw, out, nullptr);
  return out;
}

EscapedText::EscapedText(std::string_view escaped) : escaped_(escaped) {
  Unescape(escaped_, text_, &at_);
}

std::string EscapedText::Escaped(size_t begin, size_t end) const {
  std::string out;
  for (size_t i = begin; i < end; ++i) {
    std::string_view written = escaped_.substr(at_[i], at_[i + 1] - at_[i]);
    // An "&" that was written bare comes back as "&amp;", so the result stays well-formed.
    out += written == "&" ? "&amp;" : written;
  }
  return out;
}

std::string EscapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Only "&", "<" and ">" are escaped; quotes are left as they are.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::string> ElementText(pugi::xml_node element) {
  CheckHoldsText(element);
  std::optional<std::string> text;
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_pcdata) {
      text = text.value_or("") + UnescapeXml(child.value());
    } else if (child.type() == pugi::node_cdata) {
      text = text.value_or("") + child.value();
    }
  }
  return text;
}

std::optional<std::string> EscapedElementText(pugi::xml_node element) {
  CheckHoldsText(element);
  std::optional<std::string> text;
  for (pugi::xml_node child : element.children()) {
    if (child.type() == pugi::node_pcdata) {
      // A stray "&" must not join the next node's text into a reference.
      EscapedText own(child.value());
      text = text.value_or("") + own.Escaped(0, own.text().size());
    } else if (child.type() == pugi::node_cdata) {
      // CDATA is escaped, so the whole result is in escaped form.
      text = text.value_or("") + EscapeXmlText(child.value());
    }
  }
  return text;
}

void SetElementText(pugi::xml_node element, std::string_view text) {
  SetEscapedElementText(element, EscapeXmlText(text));
}

void SetEscapedElementText(pugi::xml_node element, std::string_view escaped) {
  CheckHoldsText(element);
  const std::string value(escaped);
  pugi::xml_node first = element.first_child();
  // A lone text child keeps its node. Otherwise every text and CDATA child is removed, and one new
  // text node ends the element, after whatever other children remain.
  if (first && first == element.last_child() && first.type() == pugi::node_pcdata) {
    first.set_value(value.c_str());
    return;
  }
  for (pugi::xml_node child = element.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (IsText(child)) element.remove_child(child);
    child = next;
  }
  element.append_child(pugi::node_pcdata).set_value(value.c_str());
}

std::string VariantToText(const std::optional<std::string>& value) {
  // Absent and empty values both give an empty string.
  if (!value || value->empty()) return {};
  return base::ToValidUtf8(*value);
}

std::optional<std::string> AttributeText(pugi::xml_node element, const char* name) {
  pugi::xml_attribute attr = element.attribute(name);
  // An absent attribute gives nullopt, and an empty one gives an empty string.
  if (!attr) return std::nullopt;
  return UnescapeXml(attr.value());
}

}  // namespace tornel
