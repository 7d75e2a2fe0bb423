// One wrapper over PCRE2 so every pattern is compiled once (with JIT where
// the machine has it) and searched many times, from any thread. Subjects are
// UTF-8, checked once per search and then matched without PCRE2's own check;
// a subject that is not valid UTF-8 is read as Windows-1252, as the
// product's sources may be. A pattern compiled with kBytes matches bytes
// instead, one character each, with the case of ASCII letters only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace base {

BASE_DECLARE_ERROR(ERegularExpressionError);

class Regex {
 public:
  enum Options : unsigned {
    kNone = 0,
    kCaseless = 1u << 0,  // letters match without regard to case
    kDotAll = 1u << 1,    // "." also matches line breaks
    // Subjects are bytes, one character each: for text in Windows-1252 as
    // it is, or ASCII, where it matches as the UTF-8 pattern would match the
    // decoded text as long as the pattern's letters have no other-case
    // forms beyond ASCII (all but k and s, whose other forms U+212A and
    // U+017F Windows-1252 cannot hold). The pattern must be ASCII.
    kBytes = 1u << 2,
  };

  // Throws ERegularExpressionError naming the pattern and PCRE2's reason.
  explicit Regex(std::string_view pattern, unsigned options = kCaseless);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  // True when the pattern matches anywhere in subject.
  bool Search(std::string_view subject) const;
  // The same for a subject the caller has already checked to be valid UTF-8
  // (text read through ReadTextFile is), or for any subject of a kBytes
  // pattern: many rules over one text then validate it once, not once per
  // rule.
  bool SearchUtf8(std::string_view valid_utf8) const;

  struct Match {
    size_t start = 0;  // byte offsets into the (UTF-8) subject
    size_t end = 0;
    std::string text;  // the whole-match text
  };
  // The first match at or after byte offset start.
  std::optional<Match> Find(std::string_view subject, size_t start = 0) const;
  // Every non-overlapping match, left to right.
  std::vector<Match> FindAll(std::string_view subject) const;

  const std::string& pattern() const { return pattern_; }

 private:
  struct Compiled;
  // Matches subject, which must be valid UTF-8, from start.
  std::optional<Match> FindValid(std::string_view subject, size_t start, bool with_text) const;

  std::string pattern_;
  bool bytes_ = false;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace base
