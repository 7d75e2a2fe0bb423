/*
 * Builds indented JSON by appending to one string as calls arrive. A stack of levels records
 * whether each open object or array already holds a value, and that decides the comma and line
 * break before the next value. Key sets a flag so that its value follows on the same line after
 * the colon. Callers must pair each Begin with its End and put a Key before each value inside an
 * object.
 */
#include "app/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/text.h"

namespace app {

std::string JsonString(std::string_view value) {
  // Text is repaired to valid UTF-8 first. Escaping then works byte by byte, which leaves
  // multibyte characters whole, because none of their bytes is a quote, a backslash or below 0x20.
  const std::string text = base::ToValidUtf8(value);
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void JsonWriter::Indent() {
  out_ += '\n';
  out_.append(2 * levels_.size(), ' ');
}

void JsonWriter::BeforeValue() {
  // A value that follows its key stays on the key's line, with no comma and no break.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A top-level value needs neither a comma nor indentation.
  if (levels_.empty()) return;
  // A comma goes only after a sibling; the first value in a level just clears empty.
  if (!levels_.back().empty) out_ += ',';
  levels_.back().empty = false;
  Indent();
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  levels_.push_back({true, true});
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  // The level is popped first so that the closing bracket is indented at the parent's depth. An
  // empty container stays on one line as {} or [].
  if (!empty) Indent();
  out_ += '}';
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  levels_.push_back({false, true});
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) Indent();
  out_ += ']';
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  out_ += JsonString(key) + ": ";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
  BeforeValue();
  out_ += JsonString(value);
  return *this;
}

JsonWriter& JsonWriter::Number(int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Decimal(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    out_ += "null";
    return *this;
  }
  // Not printf: a window's locale may write a decimal comma.
  char buf[64];
  // Fixed notation with three decimals, so 1.23456 becomes 1.235.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
  out_.append(buf, ec == std::errc() ? end : buf);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

// The line break is added on each call rather than stored, so Text can be called more than once.
std::string JsonWriter::Text() const { return out_ + "\n"; }

// An empty string becomes null, not "".
JsonWriter& JsonWriter::StringOrNull(std::string_view value) { return value.empty() ? Null() : String(value); }

JsonWriter& JsonWriter::NumberOrNull(std::optional<int64_t> value) { return value ? Number(*value) : Null(); }

}  // namespace app
