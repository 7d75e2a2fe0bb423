/*
 * Provides the ASCII-only case rules, integer parsing, case-insensitive search and UTF-8 checks
 * the header declares. ParseInt does the digit work for LenientToInt and StrToIntStrict, which
 * differ only in what they accept. FindText is built on EqualsText and, where SSE2 is present, on
 * SameChar, and ReplaceAll uses it for case-insensitive replacement.
 */
#include "base/strings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
// When defined, FindText tests sixteen candidate positions per step before its byte-by-byte loop
// handles the rest.
#define PLATFORM_STRINGS_SSE2 1
#endif

namespace base {
namespace {

// The cast to unsigned keeps bytes above 0x7F from reading as negative, so only control characters
// and the space count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Bytes outside a..z or A..Z pass through unchanged, including every byte above ASCII.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses sign, base prefix and digits from s[pos]; reports how far it got.
struct ParsedInt {
  int64_t value = 0;
  size_t end = 0;
  bool digits = false;
  bool overflow = false;
};

// A sign comes before the "$" or "0x" prefix, so "-$1F" reads as -31.
ParsedInt ParseInt(std::string_view s, size_t pos) {
  ParsedInt r;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    negative = s[pos] == '-';
    ++pos;
  }
  int base = 10;
  if (pos < s.size() && s[pos] == '$') {
    base = 16;
    ++pos;
  } else if (pos + 1 < s.size() && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  uint64_t magnitude = 0;
  while (pos < s.size()) {
    int d = base == 16 ? HexValue(s[pos]) : (s[pos] >= '0' && s[pos] <= '9' ? s[pos] - '0' : -1);
    if (d < 0) break;
    // Once the magnitude passes 2^40 it is already beyond every limit, so later digits are
    // consumed but no longer added, and the uint64_t cannot wrap however long the digit run is.
    if (magnitude <= (uint64_t{1} << 40)) magnitude = magnitude * base + d;
    r.digits = true;
    ++pos;
  }
  r.end = pos;
  // Hexadecimal texts may spell the full 32-bit pattern (like $FFFFFFFF).
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (magnitude > limit) {
    r.overflow = true;
    magnitude = limit;
  }
  // Hexadecimal magnitudes above 0x7FFFFFFF are reinterpreted as 32-bit two's complement, so
  // $FFFFFFFF gives -1.
  int64_t v = base == 16 ? static_cast<int32_t>(static_cast<uint32_t>(magnitude))
                         : static_cast<int64_t>(magnitude);
  r.value = negative ? -v : v;
  return r;
}

}  // namespace

// Text made only of blanks gives an empty string.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

bool SameText(std::string_view a, std::string_view b) {
  // Strings of different lengths never match, so the loop can index both without a bounds check.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

namespace {

// The caller must guarantee that a has at least b.size() readable bytes.
bool EqualsText(const char* a, std::string_view b) {
  for (size_t k = 0; k < b.size(); ++k)
    if (AsciiUpper(a[k]) != AsciiUpper(b[k])) return false;
  return true;
}

#ifdef PLATFORM_STRINGS_SSE2
// Bytes of v equal to c, in either case when c is a letter.
__m128i SameChar(__m128i v, char c) {
  // The letter test matters: OR-ing 0x20 also maps '@' to '`' and 0xC9 to 0xE9, so only letters
  // are compared after folding and every other byte is compared exactly.
  const char lower = AsciiLower(c);
  if (lower >= 'a' && lower <= 'z')
    return _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(lower));
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
#endif

}  // namespace

bool ContainsText(const std::vector<std::string>& list, std::string_view item) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameText(s, item); });
}

std::vector<std::string>::iterator FindSameText(std::vector<std::string>& list, std::string_view item) {
  return std::find_if(list.begin(), list.end(), [&](const std::string& s) { return SameText(s, item); });
}

size_t FindText(std::string_view haystack, std::string_view needle, size_t from) {
  if (needle.size() > haystack.size()) return std::string_view::npos;
  // An empty needle is found at from itself, as long as from is not past the end.
  if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  // Only positions whose first and last characters match, in either case,
  // are compared in full, sixteen positions at a time where the machine
  // can: the source checks search whole units and every object header of
  // every form this way.
  const char* h = haystack.data();
  const size_t last = haystack.size() - needle.size();
  size_t i = from;
#ifdef PLATFORM_STRINGS_SSE2
  const size_t tail = needle.size() - 1;
  // The bound keeps all sixteen candidate starts at or below last, so the second load ends within
  // the haystack. Example: haystack 20 bytes, needle 5: last is 15, one block covers starts 0..15,
  // reading bytes 0..15 and 4..19.
  for (; i + 16 <= last + 1; i += 16) {
    const __m128i first = SameChar(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i)), needle[0]);
    const __m128i end = SameChar(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + tail)), needle[tail]);
    // Each set bit marks a start whose first and last characters both match; clearing the lowest
    // bit each time tests starts left to right, so the first full match returned is the leftmost.
    for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first, end))); bits != 0;
         bits &= bits - 1) {
      const size_t at = i + static_cast<size_t>(std::countr_zero(bits));
      if (EqualsText(h + at, needle)) return at;
    }
  }
#endif
  // For a non-letter first character upper and lower are the same byte, so the test is an exact
  // compare.
  const char upper = AsciiUpper(needle[0]), lower = AsciiLower(needle[0]);
  for (; i <= last; ++i) {
    if (h[i] != upper && h[i] != lower) continue;
    if (EqualsText(h + i, needle)) return i;
  }
  return std::string_view::npos;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                       bool ignore_case) {
  if (from.empty()) return std::string(s);
  std::string r;
  size_t pos = 0;
  while (true) {
    size_t hit = ignore_case ? FindText(s, from, pos) : s.find(from, pos);
    if (hit == std::string_view::npos) break;
    r.append(s.substr(pos, hit - pos));
    r.append(to);
    // The search resumes after the replaced text, so matches never overlap and the inserted text
    // is never searched again: "aaa" with from "aa" becomes to + "a".
    pos = hit + from.size();
  }
  r.append(s.substr(pos));
  return r;
}

int32_t LenientToInt(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  ParsedInt p = ParseInt(s, pos);
  // Overflow is ignored here, so the clamped value from ParseInt is returned.
  return p.digits ? static_cast<int32_t>(p.value) : 0;
}

std::optional<int32_t> StrToIntStrict(std::string_view s) {
  std::string t = Trim(s);
  ParsedInt p = ParseInt(t, 0);
  // Unlike LenientToInt, trailing text, no digits or overflow all reject the input.
  if (!p.digits || p.overflow || p.end != t.size()) return std::nullopt;
  return static_cast<int32_t>(p.value);
}

bool IsValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size(), i = 0;
  while (i < n) {
    // Sources are mostly ASCII: skip eight such bytes at a time.
    while (i + 8 <= n) {
      uint64_t word;
      // memcpy allows an unaligned read; the mask is the high bit of each of the eight bytes.
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are invalid.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += len;
  }
  return true;
}

size_t Utf8CharStart(std::string_view s, size_t at) {
  while (at < s.size() && IsUtf8Continuation(s[at])) ++at;
  return at;
}

// Counts every byte that is not a continuation byte and does no validation, so each stray byte in
// invalid text counts as one character.
size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if (!IsUtf8Continuation(c)) ++n;
  return n;
}

std::string Utf8Left(std::string_view s, size_t max_chars) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!IsUtf8Continuation(s[i])) {
      // The cut falls just before the start of character max_chars + 1, so the last kept character
      // keeps all its bytes. Example: "ñañaña" with 3 reaches a fourth start at byte 5 and returns
      // the first five bytes, "ñañ".
      if (chars == max_chars) return std::string(s.substr(0, i));
      ++chars;
    }
  }
  return std::string(s);
}

}  // namespace base
