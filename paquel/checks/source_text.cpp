#include "paquel/checks/source_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/strings.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/processor.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PAQUEL_SOURCE_TEXT_SSE2 1
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define PAQUEL_SOURCE_TEXT_AVX2 1
#endif

namespace paquel {
namespace {

constexpr size_t npos = std::string_view::npos;

// What one pass over the bytes tells: where the first byte above ASCII
// is (npos when there is none), and whether every line break is a CR LF
// pair (such a text already is the rules' text, less the break at its end).
struct ByteScan {
  size_t first_high = npos;
  bool only_crlf = true;
};

#ifdef PAQUEL_SOURCE_TEXT_AVX2
// The top bits of the bytes of a and of b, a's first.
__attribute__((target("avx2"))) inline uint64_t Mask(__m256i a, __m256i b) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(a)) |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(b))} << 32;
}

// ScanBytes' work sixty-four bytes at a time, up to where fewer are left;
// answers where it stopped, and in cr_before whether the byte before that
// is a CR. (A whole file at a time: the wide registers' cost on coming back
// into use is paid once a file.)
__attribute__((target("avx2"))) size_t ScanWide(const unsigned char* p, size_t n, ByteScan& out,
                                                 bool& cr_before) {
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  size_t i = 0;
  uint64_t carry = 0;
  for (; i + 64 <= n && (out.only_crlf || out.first_high == npos); i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    if (out.first_high == npos) {
      if (const uint64_t high = Mask(a, b); high != 0)
        out.first_high = i + static_cast<size_t>(std::countr_zero(high));
    }
    if (out.only_crlf) {
      const uint64_t crs = Mask(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(b, cr));
      const uint64_t lfs = Mask(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(b, lf));
      // Each CR has its LF right after it, and each LF its CR right before.
      if (lfs != ((crs << 1) | carry)) out.only_crlf = false;
      carry = crs >> 63;
    }
  }
  _mm256_zeroupper();
  cr_before = carry != 0;
  return i;
}
#endif

#ifdef PAQUEL_SOURCE_TEXT_SSE2
// ScanBytes' work sixteen bytes at a time, the same way.
size_t ScanNarrow(const unsigned char* p, size_t n, ByteScan& out, bool& cr_before) {
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  size_t i = 0;
  unsigned carry = 0;
  for (; i + 16 <= n && (out.only_crlf || out.first_high == npos); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (out.first_high == npos) {
      if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(v)); high != 0)
        out.first_high = i + static_cast<size_t>(std::countr_zero(high));
    }
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    // Each CR has its LF right after it, and each LF its CR right before.
    if (out.only_crlf && lfs != (((crs << 1) | carry) & 0xFFFFu)) out.only_crlf = false;
    carry = crs >> 15;
  }
  cr_before = carry != 0;
  return i;
}
#endif

ByteScan ScanBytes(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  ByteScan out;
  size_t i = 0;
  bool cr_before = false;  // the byte before i was a CR
  bool scanned = false;    // by one of the scans below, up to i
#ifdef PAQUEL_SOURCE_TEXT_AVX2
  if (platform::Processor().avx2) {
    i = ScanWide(p, s.size(), out, cr_before);
    scanned = true;
  }
#endif
#ifdef PAQUEL_SOURCE_TEXT_SSE2
  if (!scanned) i = ScanNarrow(p, s.size(), out, cr_before);
#endif
  (void)scanned;
  if (!out.only_crlf && out.first_high != npos) return out;
  for (; i < s.size(); ++i) {
    if (p[i] >= 0x80 && out.first_high == npos) out.first_high = i;
    const bool is_lf = p[i] == '\n';
    if (is_lf != cr_before) out.only_crlf = false;
    cr_before = p[i] == '\r';
  }
  if (cr_before) out.only_crlf = false;
  return out;
}

// The lines of s, broken at CR LF, LF or a lone CR, joined with CR LF.
void JoinWithCrLf(std::string_view s, std::string& out) {
  out.clear();
  out.reserve(s.size() + s.size() / 16);
  size_t i = 0;
  while (i < s.size()) {
    size_t fin = s.find_first_of("\r\n", i);
    if (fin == npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, fin - i));
    i = fin + (s[fin] == '\r' && fin + 1 < s.size() && s[fin + 1] == '\n' ? 2 : 1);
    if (i < s.size()) out += "\r\n";
  }
}

}  // namespace

std::string SourceText::Utf8(std::string_view piece) const {
  return windows1252 ? base::Windows1252ToUtf8(piece) : std::string(piece);
}

SourceText MakeSourceText(std::string_view bytes, std::string& scratch) {
  SourceText out;
  bool decoded = false;  // the text is in scratch already
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    scratch = base::DecodeText(bytes).text;
    bytes = scratch;
    decoded = true;
  }
  // Encoding as the file is read anywhere else: UTF-8 when valid, else
  // Windows-1252; only the matching differs.
  const ByteScan scan = ScanBytes(bytes);
  if (scan.first_high != npos) {
    if (base::IsValidUtf8(bytes.substr(scan.first_high)))
      out.utf8 = true;
    else
      out.windows1252 = true;
  }
  out.has_lines = !bytes.empty();
  if (scan.only_crlf) {
    if (bytes.ends_with("\r\n")) bytes.remove_suffix(2);
    out.text = bytes;
    return out;
  }
  std::string joined;
  JoinWithCrLf(bytes, decoded ? joined : scratch);
  if (decoded) scratch.swap(joined);
  out.text = scratch;
  return out;
}

SourceText LoadSourceText(const std::string& path, std::string& buffer, std::string& scratch) {
  platform::ReadFileBytes(path, buffer);
  return MakeSourceText(buffer, scratch);
}

}  // namespace paquel
