/*
 * Splits one line of delimited items and writes lists back so that they split into the same items.
 * SplitDelimitedItems scans left to right, takes either a quoted item or a bare run, and then
 * consumes one delimiter. SplitDelimited keeps only the values. JoinDelimited quotes items that
 * hold a delimiter, a quote, a NUL or, in loose mode, a blank.
 */
#include "base/delimited_text.h"

namespace base {
namespace {

// NUL is never a blank, so in loose lists it stays inside an item instead of separating items.
bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

// Reads a quoted item starting at text[pos] == '"'; a doubled quote stands
// for one quote; an unclosed quote runs to the end. Advances pos past it.
DelimitedItem ExtractQuoted(std::string_view text, size_t& pos) {
  DelimitedItem item;
  item.begin = pos++;
  item.quotes = DelimitedItem::Quotes::kUnclosed;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        item.value += '"';
        pos += 2;
        continue;
      }
      ++pos;
      item.quotes = DelimitedItem::Quotes::kClosed;
      break;
    }
    item.value += text[pos++];
  }
  item.end = pos;
  return item;
}

}  // namespace

std::vector<DelimitedItem> SplitDelimitedItems(std::string_view text, char delimiter,
                                               Delimiting mode) {
  const bool loose = mode == Delimiting::kLoose;
  auto skip_blanks = [&](size_t& pos) {
    if (loose)
      while (pos < text.size() && IsBlank(text[pos])) ++pos;
  };
  std::vector<DelimitedItem> items;
  size_t pos = 0;
  skip_blanks(pos);
  while (pos < text.size()) {
    if (text[pos] == '"') {
      items.push_back(ExtractQuoted(text, pos));
    } else {
      DelimitedItem item;
      item.begin = pos;
      while (pos < text.size() && text[pos] != delimiter && !(loose && IsBlank(text[pos]))) ++pos;
      item.value = text.substr(item.begin, pos - item.begin);
      item.end = pos;
      items.push_back(std::move(item));
    }
    skip_blanks(pos);
    // Text after a closing quote that is not a delimiter starts another item, so strict "a"b gives
    // a and then b at offset 3.
    if (pos < text.size() && text[pos] == delimiter) {
      // A final delimiter ends with an empty item.
      if (pos + 1 == text.size()) items.push_back({"", text.size(), text.size()});
      ++pos;
      skip_blanks(pos);
    }
  }
  return items;
}

std::vector<std::string> SplitDelimited(std::string_view text, char delimiter, Delimiting mode) {
  std::vector<std::string> values;
  for (DelimitedItem& item : SplitDelimitedItems(text, delimiter, mode))
    values.push_back(std::move(item.value));
  return values;
}

bool NeedsQuotes(std::string_view item, char delimiter, Delimiting mode) {
  for (char c : item) {
    if (c == '"' || c == delimiter || c == '\0') return true;
    if (mode == Delimiting::kLoose && static_cast<unsigned char>(c) <= ' ') return true;
  }
  return false;
}

std::string QuoteIfNeeded(std::string_view item, char delimiter, Delimiting mode) {
  if (!NeedsQuotes(item, delimiter, mode)) return std::string(item);
  std::string out = "\"";
  for (char c : item) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string JoinDelimited(const std::vector<std::string>& items, char delimiter, Delimiting mode) {
  // A list of one empty item must still read back as one item.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += delimiter;
    out += QuoteIfNeeded(items[i], delimiter, mode);
  }
  return out;
}

}  // namespace base
