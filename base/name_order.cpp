/*
 * Builds the NTFS-style sort key of a name by decoding its UTF-8, upper-casing each code point
 * with UpperLetter and re-encoding the result as UTF-16, and NameLess compares these keys.
 */
#include "base/name_order.h"

#include "base/text.h"

namespace base {
namespace {

char32_t UpperLetter(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  // Latin Extended-A pairs capital and small letters as neighbours; which of
  // the two comes first changes twice in the block.
  const bool odd_is_small = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool even_is_small = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  // For example, 0x101 is odd in the first range and becomes 0x100, and 0x13A is even in the
  // second range and becomes 0x139.
  if ((odd_is_small && c % 2 == 1) || (even_is_small && c % 2 == 0)) return c - 1;
  return c;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    // U+1F600 becomes 0xF600 after the subtraction, which gives the pair 0xD83D, 0xDE00.
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::u16string NameSortKey(std::string_view name) {
  const std::string text = ToValidUtf8(name);
  std::u16string key;
  key.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length, and 0x7F >> len keeps its payload bits: 0x1F for two bytes,
    // 0x0F for three and 0x07 for four.
    const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (size_t k = 1; k < len && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    AppendUtf16(key, UpperLetter(c));
    i += len;
  }
  return key;
}

bool NameLess(std::string_view a, std::string_view b) {
  const std::u16string ka = NameSortKey(a), kb = NameSortKey(b);
  return ka != kb ? ka < kb : a < b;
}

}  // namespace base
