// Finds a few ASCII words in a text without regard to case, all of them in
// one pass. The source checks look for a dozen words in every unit, and for
// object headers in forms whose bulk is binary data written as hex digits;
// a pass per word, or a look at every line, would cost more than reading the
// files. Each word is looked for at its rarest letter, so that the bytes
// that cannot belong to any word are passed over sixteen at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace paquel {

class WordFinder {
 public:
  static constexpr size_t npos = std::string_view::npos;

  // words: ASCII, 1 to 64 of them, each of 2 to 255 characters; their letters
  // match in either case, any other character only itself. rarest_first
  // lists characters from the rarest in the texts to be searched: each word
  // is anchored at its rarest one (characters not listed count as the most
  // common).
  WordFinder(std::vector<std::string> words, std::string_view rarest_first);

  struct Hit {
    size_t pos = npos;  // where the word starts; npos when nothing was found
    size_t word = 0;    // its index among the words
  };
  // An occurrence of one of the words that starts at or after from: not
  // always the first one, but one on the first line that holds any (two
  // occurrences that overlap share their line, as long as no word holds a
  // line break).
  Hit Next(std::string_view text, size_t from = 0) const;

  // Which words occur in text: bit i for word i.
  uint64_t Present(std::string_view text) const;

 private:
  // At most this many distinct anchoring letters (and as many other bytes)
  // are compared sixteen bytes at a time; more are looked up byte by byte.
  static constexpr size_t kMaxVectored = 16;

  struct Anchor {
    uint8_t word;    // index into words_
    uint8_t offset;  // where the anchoring byte stands in the word
  };
  bool Matches(std::string_view text, size_t start, size_t word) const;
  // Whether the byte at at and the one after it start some word's anchor:
  // most candidates fail here, at one look into a table.
  bool PairAt(const uint8_t* s, size_t at, size_t n) const {
    if (at + 1 >= n) return false;
    const unsigned pair = Lower(s[at]) << 8 | Lower(s[at + 1]);
    return (pairs_[pair / 64] >> (pair % 64)) & 1;
  }
  static uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c | 0x20) : c; }
  // Checks the anchors at byte position at; a hit or npos.
  Hit Try(std::string_view text, size_t at, size_t from) const;

  std::vector<std::string> words_;  // letters lower-cased
  // Each word's first eight bytes (fewer for a shorter word) as one number,
  // with the case bit of their letters set, and the bits that count: most
  // candidates are told apart by one comparison.
  std::vector<uint64_t> heads_, head_masks_, case_bits_;
  // The words anchored at each (lower-cased) byte value.
  std::array<std::vector<Anchor>, 256> anchors_;
  // The distinct anchoring bytes: letters compared with their case
  // removed, anything else as it is.
  std::vector<uint8_t> letters_, others_;
  // The anchoring letters as two tables of sixteen, by the high and the low
  // half of their (lower-case) bytes: for the scan that looks both up.
  std::array<uint8_t, 16> low_nibbles_{}, high_nibbles_{};
  std::array<bool, 256> is_anchor_{};  // by raw byte value
  // The anchoring bytes with the byte after them in some word, by
  // (lower-cased) pair of bytes.
  std::array<uint64_t, 1024> pairs_{};
};

}  // namespace paquel
