#include "base/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <mutex>
#include <vector>

#include "base/strings.h"
#include "base/text.h"

namespace base {

namespace {

// Match results, reused across searches: a fresh block per search would
// dominate the cost of short subjects. Each search borrows one, so a
// compiled pattern is usable from any thread. They are kept here rather
// than per thread: with MinGW's thread-local storage the destructor of a
// thread's own object may run after its memory was freed, when the thread
// ends. Only the whole match is read, which PCRE2 fills even when a pattern
// has more groups.
constexpr uint32_t kSharedPairs = 16;

class MatchDataPool {
 public:
  ~MatchDataPool() {
    for (pcre2_match_data* m : free_) pcre2_match_data_free(m);
  }
  pcre2_match_data* Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        pcre2_match_data* m = free_.back();
        free_.pop_back();
        return m;
      }
    }
    return pcre2_match_data_create(kSharedPairs, nullptr);
  }
  void Give(pcre2_match_data* m) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(m);
  }

 private:
  std::mutex mutex_;
  std::vector<pcre2_match_data*> free_;
};

MatchDataPool& Pool() {
  static MatchDataPool pool;
  return pool;
}

// A block borrowed for one search.
class BorrowedMatchData {
 public:
  BorrowedMatchData() : data_(Pool().Take()) {}
  ~BorrowedMatchData() { Pool().Give(data_); }
  BorrowedMatchData(const BorrowedMatchData&) = delete;
  BorrowedMatchData& operator=(const BorrowedMatchData&) = delete;
  pcre2_match_data* get() const { return data_; }

 private:
  pcre2_match_data* data_;
};

}  // namespace

struct Regex::Compiled {
  pcre2_code* code = nullptr;
  ~Compiled() { pcre2_code_free(code); }
};

Regex::Regex(std::string_view pattern, unsigned options)
    : pattern_(pattern), bytes_((options & kBytes) != 0), compiled_(std::make_unique<Compiled>()) {
  uint32_t flags = bytes_ ? 0 : PCRE2_UTF;
  if (options & kCaseless) flags |= PCRE2_CASELESS;
  if (options & kDotAll) flags |= PCRE2_DOTALL;
  std::string valid = ToValidUtf8(pattern);
  int err = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(valid.data()), valid.size(), flags,
                                  &err, &offset, nullptr);
  if (!compiled_->code) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(err, buf, sizeof buf);
    throw ERegularExpressionError("Error in regular expression \"" + valid + "\" at offset " +
                                  std::to_string(offset) + ": " +
                                  reinterpret_cast<const char*>(buf));
  }
  // Without JIT support the interpreter serves the same searches.
  pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<Regex::Match> Regex::FindValid(std::string_view subject, size_t start,
                                             bool with_text) const {
  const BorrowedMatchData borrowed;
  pcre2_match_data* match = borrowed.get();
  int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                       subject.size(), start, PCRE2_NO_UTF_CHECK, match, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (rc < 0) {  // 0 only says that not every group fitted
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(rc, buf, sizeof buf);
    throw ERegularExpressionError("Error matching regular expression \"" + pattern_ +
                                  "\": " + reinterpret_cast<const char*>(buf));
  }
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match);
  Match m;
  m.start = ov[0];
  m.end = ov[1] < ov[0] ? ov[0] : ov[1];  // \K may put the end before the start
  if (with_text) m.text.assign(subject.substr(m.start, m.end - m.start));
  return m;
}

bool Regex::Search(std::string_view subject) const {
  if (bytes_ || IsValidUtf8(subject)) return FindValid(subject, 0, false).has_value();
  return FindValid(Windows1252ToUtf8(subject), 0, false).has_value();
}

bool Regex::SearchUtf8(std::string_view valid_utf8) const {
  return FindValid(valid_utf8, 0, false).has_value();
}

std::optional<Regex::Match> Regex::Find(std::string_view subject, size_t start) const {
  if (bytes_ || IsValidUtf8(subject)) {
    if (start > subject.size()) return std::nullopt;
    return FindValid(subject, start, true);
  }
  // Offsets then refer to the converted text.
  std::string converted = Windows1252ToUtf8(subject);
  if (start > converted.size()) return std::nullopt;
  return FindValid(converted, start, true);
}

std::vector<Regex::Match> Regex::FindAll(std::string_view input) const {
  std::string converted;
  std::string_view subject = input;
  if (!bytes_ && !IsValidUtf8(subject)) {
    converted = Windows1252ToUtf8(input);
    subject = converted;
  }
  std::vector<Match> out;
  size_t pos = 0;
  while (pos <= subject.size()) {
    auto m = FindValid(subject, pos, true);
    if (!m) break;
    size_t next = m->end;
    if (m->end == m->start) {
      // An empty match: step one whole character to stay on UTF-8 bounds.
      next = m->end + 1;
      if (!bytes_) next = Utf8CharStart(subject, next);
    }
    out.push_back(std::move(*m));
    pos = next;
  }
  return out;
}

}  // namespace base
