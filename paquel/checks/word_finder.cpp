#include "paquel/checks/word_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "platform/processor.h"

// Where the compiler can build code for a processor feature and ask at run
// time whether the processor has it: sixteen and thirty-two bytes at a time.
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
// A table of sixteen bytes, and the look-up of each byte of v in a pair of
// them: low by its low half, high by its high half (case bit set), ANDed.
__attribute__((target("ssse3"))) inline __m128i Table16(const std::array<uint8_t, 16>& a) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data()));
}
__attribute__((target("ssse3"))) inline __m128i LookUp16(__m128i v, __m128i low, __m128i high) {
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20)), nibble = _mm_set1_epi8(0x0F);
  return _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(lower, nibble)),
                       _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(lower, 4), nibble)));
}
__attribute__((target("avx2"))) inline __m256i Table32(const std::array<uint8_t, 16>& a) {
  return _mm256_broadcastsi128_si256(Table16(a));
}
__attribute__((target("avx2"))) inline __m256i LookUp32(__m256i v, __m256i low, __m256i high) {
  const __m256i lower = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i high_half = _mm256_and_si256(_mm256_srli_epi16(lower, 4), nibble);
  return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(lower, nibble)),
                          _mm256_shuffle_epi8(high, high_half));
}

// The candidates among the sixteen positions from p on: bit i for p + i.
// A position is a candidate when its byte may anchor a word and the byte
// after it may follow that anchor (see WordFinder::PairTables), each told by
// two table look-ups, one per half byte, with the case bit set. Reads
// seventeen bytes.
__attribute__((target("ssse3"))) inline unsigned Candidates16(const uint8_t* p,
                                                              const __m128i tables[4],
                                                              const std::vector<uint8_t>& others) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  __m128i misses = _mm_cmpeq_epi8(
      _mm_and_si128(LookUp16(v, tables[0], tables[1]), LookUp16(next, tables[2], tables[3])),
      _mm_setzero_si128());
  for (const uint8_t o : others)
    misses = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(o))), misses);
  return ~static_cast<unsigned>(_mm_movemask_epi8(misses)) & 0xFFFFu;
}

// The scans of WordFinder::Scan sixteen and thirty-two bytes at a time,
// from at up to where fewer than that and one are left; candidate(p) says
// whether to stop at position p. They answer where they stopped: at such a
// position, or at the end of what they could look at. to_end: end is the
// end of the text, where the last sixteen positions are looked at together
// even when they overlap those before (the last byte cannot start a pair).
template <class Candidate>
__attribute__((target("ssse3"))) size_t ScanNarrow(const uint8_t* s, size_t at, size_t end,
                                                   bool to_end, const WordFinder::PairTables& t,
                                                   const std::vector<uint8_t>& others,
                                                   const Candidate& candidate) {
  const __m128i tables[4] = {Table16(t.first_low), Table16(t.first_high), Table16(t.second_low),
                             Table16(t.second_high)};
  for (; at + 17 <= end; at += 16) {
    for (unsigned bits = Candidates16(s + at, tables, others); bits != 0; bits &= bits - 1) {
      const size_t p = at + static_cast<size_t>(std::countr_zero(bits));
      if (candidate(p)) return p;
    }
  }
  if (!to_end || at + 1 >= end || end < 17) return at;
  const size_t start = end - 17;
  const unsigned not_seen = 0xFFFFu << (at - start);
  for (unsigned bits = Candidates16(s + start, tables, others) & not_seen; bits != 0;
       bits &= bits - 1) {
    const size_t p = start + static_cast<size_t>(std::countr_zero(bits));
    if (candidate(p)) return p;
  }
  return end;
}

template <class Candidate>
__attribute__((target("avx2"))) size_t ScanWide(const uint8_t* s, size_t at, size_t end,
                                                 const WordFinder::PairTables& t,
                                                 const std::vector<uint8_t>& others,
                                                 const Candidate& candidate) {
  const __m256i first_low = Table32(t.first_low), first_high = Table32(t.first_high);
  const __m256i second_low = Table32(t.second_low), second_high = Table32(t.second_high);
  for (; at + 33 <= end; at += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at + 1));
    __m256i misses = _mm256_cmpeq_epi8(_mm256_and_si256(LookUp32(v, first_low, first_high),
                                                        LookUp32(next, second_low, second_high)),
                                       _mm256_setzero_si256());
    for (const uint8_t o : others) {
      const __m256i other = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(o)));
      misses = _mm256_andnot_si256(other, misses);
    }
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
    const auto after = static_cast<uint8_t>(word[best + 1]);
    const unsigned pair = c << 8 | after;
    pairs_[pair / 64] |= uint64_t{1} << (pair % 64);
    anchors_[c].push_back({static_cast<uint8_t>(w), static_cast<uint8_t>(best)});
    if (IsLetter(c)) {
      // A bit per anchoring letter (the eighth and later share theirs), set
      // at both halves of the letter's byte, and of each byte that may
      // follow it with its case bit set (a letter in either case; the
      // others, and a few control bytes with them, as they are).
      const size_t k = std::find(letters_.begin(), letters_.end(), c) - letters_.begin();
      const auto bit = static_cast<uint8_t>(1u << (k % 8));
      pair_tables_.first_low[c & 0x0F] |= bit;
      pair_tables_.first_high[c >> 4] |= bit;
      const auto follower = static_cast<uint8_t>(after | 0x20);
      pair_tables_.second_low[follower & 0x0F] |= bit;
      pair_tables_.second_high[follower >> 4] |= bit;
    }
    if (anchors_[c].size() > 1) continue;
    if (IsLetter(c)) {
      letters_.push_back(c);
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

template <class Candidate>
size_t WordFinder::Scan(std::string_view text, size_t at, const Candidate& candidate) const {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  // Whether p holds a candidate; stops the scan where candidate says so.
  auto judge = [&](size_t p) { return PairAt(s, p, n) && candidate(p); };
#ifdef PAQUEL_WORD_FINDER_AVX2
  // Sixteen or thirty-two bytes at a time where the processor can shuffle
  // bytes (all but the oldest; those read byte by byte below), down to a
  // line's length; a text shorter than one step is read byte by byte.
  constexpr size_t kLong = 17;
  // Thirty-two bytes at a time only past this many: the wide registers cost
  // many processors a pause whenever they come back into use, which a form
  // read from header to header (a few hundred bytes) would pay at every one.
  constexpr size_t kNarrow = 1024;
  const platform::ProcessorFeatures& has = platform::Processor();
  if (at < n && n - at >= kLong && has.ssse3) {
    bool stopped = false;
    auto stop = [&](size_t p) { return stopped = judge(p); };
    const size_t narrow_end = has.avx2 && n - at > kNarrow ? at + kNarrow : n;
    at = ScanNarrow(s, at, narrow_end, narrow_end == n, pair_tables_, others_, stop);
    if (!stopped && at < n && has.avx2) {
      at = ScanWide(s, at, n, pair_tables_, others_, stop);
      if (!stopped) at = ScanNarrow(s, at, n, true, pair_tables_, others_, stop);
    }
    if (stopped) return at;
  }
#endif
  for (; at < n; ++at)
    if (is_anchor_[s[at]] && judge(at)) return at;
  return npos;
}

WordFinder::Hit WordFinder::Next(std::string_view text, size_t from) const {
  Hit found;
  Scan(text, from, [&](size_t p) {
    found = Try(text, p, from);
    return found.pos != npos;
  });
  return found;
}

uint64_t WordFinder::Present(std::string_view text) const {
  const uint64_t all = words_.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << words_.size()) - 1;
  uint64_t found = 0;
  // One pass: every word anchored at each candidate is compared.
  Scan(text, 0, [&](size_t p) {
    for (const Anchor& a : anchors_[Lower(static_cast<uint8_t>(text[p]))]) {
      const uint64_t bit = uint64_t{1} << a.word;
      if ((found & bit) == 0 && p >= a.offset && Matches(text, p - a.offset, a.word)) found |= bit;
    }
    return found == all;
  });
  return found;
}

}  // namespace paquel
