#include "paquel/checks/word_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PAQUEL_WORD_FINDER_SSE2 1
#endif
// Where the compiler can build code for a processor feature and ask at run
// time whether the processor has it: thirty-two bytes at a time.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define PAQUEL_WORD_FINDER_AVX2 1
#endif

namespace paquel {
namespace {

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// How common a character is, rarest first; characters not listed come
// after all of these.
size_t Rank(std::string_view rarest_first, uint8_t c) {
  const size_t at = rarest_first.find(static_cast<char>(c));
  return at == std::string_view::npos ? rarest_first.size() : at;
}

#ifdef PAQUEL_WORD_FINDER_AVX2
bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// The scan of WordFinder::Next thirty-two bytes at a time; candidate(p)
// says whether position p holds a word. Answers where it stopped: at a word,
// or where fewer than thirty-two bytes are left. A byte, its case bit set,
// is an anchoring letter when the bit of its high half in high[] is also
// set in low[] at its low half: two table look-ups, however many letters
// (see WordFinder::low_nibbles_).
template <class Candidate>
__attribute__((target("avx2"))) size_t ScanWide(const uint8_t* s, size_t at, size_t n,
                                                 const std::array<uint8_t, 16>& low,
                                                 const std::array<uint8_t, 16>& high,
                                                 const std::vector<uint8_t>& others,
                                                 const Candidate& candidate) {
  const __m256i low_table = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low.data())));
  const __m256i high_table = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high.data())));
  const __m256i nibble = _mm256_set1_epi8(0x0F), case_bit = _mm256_set1_epi8(0x20);
  const __m256i zero = _mm256_setzero_si256();
  for (; at + 32 <= n; at += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at));
    const __m256i lower = _mm256_or_si256(v, case_bit);
    const __m256i lows = _mm256_shuffle_epi8(low_table, _mm256_and_si256(lower, nibble));
    const __m256i highs =
        _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(lower, 4), nibble));
    // Non-zero where both halves agree: a letter. (Bytes are 0 or not.)
    __m256i misses = _mm256_cmpeq_epi8(_mm256_and_si256(lows, highs), zero);
    for (const uint8_t o : others)
      misses = _mm256_andnot_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(o))), misses);
    auto bits = ~static_cast<uint32_t>(_mm256_movemask_epi8(misses));
    if (bits == 0) continue;
    // The candidate is judged by code built without these instructions,
    // which runs slowly on many processors while the wide registers' upper
    // halves are in use: they are cleared before it runs (the compiler does
    // not always do so around the call), and the loop's constants reloaded.
    _mm256_zeroupper();
    for (; bits != 0; bits &= bits - 1) {
      const size_t p = at + static_cast<size_t>(std::countr_zero(bits));
      if (candidate(p)) return p;
    }
  }
  _mm256_zeroupper();
  return at;
}
#endif

}  // namespace

WordFinder::WordFinder(std::vector<std::string> words, std::string_view rarest_first)
    : words_(std::move(words)) {
  if (words_.empty() || words_.size() > 64) throw std::invalid_argument("WordFinder: 1 to 64 words");
  for (size_t w = 0; w < words_.size(); ++w) {
    std::string& word = words_[w];
    if (word.size() < 2 || word.size() > 255) throw std::invalid_argument("WordFinder: word length");
    for (char& c : word) c = static_cast<char>(Lower(static_cast<uint8_t>(c)));
    // Not the last character: the one after the anchor is checked too.
    size_t best = 0;
    for (size_t i = 1; i + 1 < word.size(); ++i)
      if (Rank(rarest_first, static_cast<uint8_t>(word[i])) <
          Rank(rarest_first, static_cast<uint8_t>(word[best])))
        best = i;
    uint64_t head = 0, mask = 0, case_bits = 0;
    for (size_t i = 0; i < std::min<size_t>(word.size(), 8); ++i) {
      const auto b = static_cast<uint8_t>(word[i]);
      head |= uint64_t{b} << (8 * i);
      mask |= uint64_t{0xFF} << (8 * i);
      if (IsLetter(b)) case_bits |= uint64_t{0x20} << (8 * i);
    }
    heads_.push_back(head);
    head_masks_.push_back(mask);
    case_bits_.push_back(case_bits);
    const auto c = static_cast<uint8_t>(word[best]);
    const unsigned pair = c << 8 | static_cast<uint8_t>(word[best + 1]);
    pairs_[pair / 64] |= uint64_t{1} << (pair % 64);
    anchors_[c].push_back({static_cast<uint8_t>(w), static_cast<uint8_t>(best)});
    if (anchors_[c].size() > 1) continue;
    if (IsLetter(c)) {
      letters_.push_back(c);
      // One bit per high half of the letters' bytes (the lower-case ones
      // have only two), set at each letter's low half.
      const uint8_t bit = static_cast<uint8_t>(1u << ((c >> 4) & 7));
      high_nibbles_[c >> 4] = bit;
      low_nibbles_[c & 0x0F] |= bit;
      is_anchor_[c] = is_anchor_[c & ~0x20] = true;
    } else {
      others_.push_back(c);
      is_anchor_[c] = true;
    }
  }
}

bool WordFinder::Matches(std::string_view text, size_t start, size_t word) const {
  const std::string& w = words_[word];
  if (start + w.size() > text.size()) return false;
  const char* t = text.data() + start;
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (start + 8 <= text.size()) {
      // A byte whose case bit makes it a lower-case letter is a letter.
      uint64_t v;
      std::memcpy(&v, t, 8);
      if (((v | case_bits_[word]) & head_masks_[word]) != heads_[word]) return false;
      i = std::min<size_t>(w.size(), 8);
    }
  }
  for (; i < w.size(); ++i)
    if (static_cast<char>(Lower(static_cast<uint8_t>(t[i]))) != w[i]) return false;
  return true;
}

WordFinder::Hit WordFinder::Try(std::string_view text, size_t at, size_t from) const {
  for (const Anchor& a : anchors_[Lower(static_cast<uint8_t>(text[at]))]) {
    if (at < from + a.offset) continue;  // it would start before from
    const size_t start = at - a.offset;
    if (Matches(text, start, a.word)) return {start, a.word};
  }
  return {};
}

WordFinder::Hit WordFinder::Next(std::string_view text, size_t from) const {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  size_t at = from;
#ifdef PAQUEL_WORD_FINDER_SSE2
  // Sixteen bytes at a time: letters with their case bit set, compared with
  // every anchoring letter; other anchoring bytes as they are. A short text
  // (a line) is read faster byte by byte than the registers are set up.
  constexpr size_t kLong = 64;
  // Thirty-two bytes at a time only past this many: the wide registers cost
  // many processors a pause whenever they come back into use, which a form
  // read from header to header (a few hundred bytes) would pay at every one.
  constexpr size_t kNarrow = 1024;
  const bool vectored = letters_.size() <= kMaxVectored && others_.size() <= kMaxVectored;
  if (at < n && n - at >= kLong && vectored) {
#ifdef PAQUEL_WORD_FINDER_AVX2
    const bool wide = HasAvx2();
#else
    const bool wide = false;
#endif
    const size_t narrow_end = wide && n - at > kNarrow ? at + kNarrow : n;
    __m128i letters[kMaxVectored], others[kMaxVectored];
    const size_t nl = letters_.size(), no = others_.size();
    for (size_t i = 0; i < nl; ++i) letters[i] = _mm_set1_epi8(static_cast<char>(letters_[i]));
    for (size_t i = 0; i < no; ++i) others[i] = _mm_set1_epi8(static_cast<char>(others_[i]));
    const __m128i case_bit = _mm_set1_epi8(0x20);
    for (; at + 16 <= narrow_end; at += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
      const __m128i lower = _mm_or_si128(v, case_bit);
      __m128i hits = _mm_setzero_si128();
      for (size_t i = 0; i < nl; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(lower, letters[i]));
      for (size_t i = 0; i < no; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, others[i]));
      for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(hits)); bits != 0; bits &= bits - 1) {
        const size_t p = at + static_cast<size_t>(std::countr_zero(bits));
        if (!PairAt(s, p, n)) continue;
        if (Hit h = Try(text, p, from); h.pos != npos) return h;
      }
    }
#ifdef PAQUEL_WORD_FINDER_AVX2
    if (wide && n - at >= kLong) {
      Hit found;
      at = ScanWide(s, at, n, low_nibbles_, high_nibbles_, others_, [&](size_t p) {
        if (!PairAt(s, p, n)) return false;
        found = Try(text, p, from);
        return found.pos != npos;
      });
      if (found.pos != npos) return found;
    }
#endif
  }
#endif
  for (; at < n; ++at) {
    if (!is_anchor_[s[at]] || !PairAt(s, at, n)) continue;
    if (Hit h = Try(text, at, from); h.pos != npos) return h;
  }
  return {};
}

uint64_t WordFinder::Present(std::string_view text) const {
  const uint64_t all = words_.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << words_.size()) - 1;
  uint64_t found = 0;
  for (Hit h = Next(text, 0); h.pos != npos && found != all; h = Next(text, h.pos + 1))
    found |= uint64_t{1} << h.word;
  return found;
}

}  // namespace paquel
