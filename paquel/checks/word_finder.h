// Finds a few ASCII words in a text without regard to case, all of them in
// one pass. The source checks look for a dozen words in every unit, and for
// object headers in forms whose bulk is binary data written as hex digits;
// a pass per word, or a look at every line, would cost more than reading the
// files. Each word is looked for at its rarest letter followed by the
// character after it, so that the bytes that cannot start any word's pair
// are passed over sixteen or thirty-two at a time.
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

  // What the scans look up, by the low and the high half of a byte (its case
  // bit set): bit k set in both for the k-th anchoring letter (modulo
  // eight); second_ likewise for the bytes that may follow it in a word.
  // Either pair of tables may let through more bytes than it stands for,
  // never fewer: each candidate is then checked in full.
  struct PairTables {
    std::array<uint8_t, 16> first_low{}, first_high{}, second_low{}, second_high{};
  };

 private:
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
  // Goes through the positions from at on that may hold a word, in order,
  // until candidate(position) answers true: answers that position, or npos.
  template <class Candidate>
  size_t Scan(std::string_view text, size_t at, const Candidate& candidate) const;

  std::vector<std::string> words_;  // letters lower-cased
  // Each word's first eight bytes (fewer for a shorter word) as one number,
  // with the case bit of their letters set, and the bits that count: most
  // candidates are told apart by one comparison.
  std::vector<uint64_t> heads_, head_masks_, case_bits_;
  // The words anchored at each (lower-cased) byte value.
  std::array<std::vector<Anchor>, 256> anchors_;
  // The distinct anchoring bytes: letters (lower case; their order gives
  // their bits in pair_tables_), and anything else, compared as it is.
  std::vector<uint8_t> letters_, others_;
  PairTables pair_tables_;
  std::array<bool, 256> is_anchor_{};  // by raw byte value
  // The anchoring bytes with the byte after them in some word, by
  // (lower-cased) pair of bytes.
  std::array<uint64_t, 1024> pairs_{};
};

}  // namespace paquel
