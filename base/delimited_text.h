// Lists written as one line of delimited items, as the product's settings
// and project files hold them: "a;b;c" or "CGN*,\"two words\"". An item that
// holds the delimiter, a double quote or (in loose lists) a blank is written
// in double quotes with inner quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class Delimiting {
  kStrict,  // only the delimiter separates; blanks belong to the items
  kLoose,   // blanks and control characters outside quotes separate too
};

// One item as it stood in the split text, for writers that give back the
// items they do not change as they were written.
struct DelimitedItem {
  enum class Quotes { kNone, kClosed, kUnclosed };  // an unclosed quote runs to the end
  std::string value;
  size_t begin = 0;  // text[begin, end): the item, its quotes included
  size_t end = 0;
  Quotes quotes = Quotes::kNone;
};

std::vector<std::string> SplitDelimited(std::string_view text, char delimiter, Delimiting mode);
std::vector<DelimitedItem> SplitDelimitedItems(std::string_view text, char delimiter,
                                               Delimiting mode);
std::string JoinDelimited(const std::vector<std::string>& items, char delimiter, Delimiting mode);

// Whether JoinDelimited writes the item in quotes, and how it writes it.
bool NeedsQuotes(std::string_view item, char delimiter, Delimiting mode);
std::string QuoteIfNeeded(std::string_view item, char delimiter, Delimiting mode);

}  // namespace base
