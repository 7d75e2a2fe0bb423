#include "tornel/compile/error_detection.h"

#include <algorithm>

#include "base/regex.h"
#include "base/strings.h"
#include "base/text.h"

namespace tornel {
namespace {

// Length of the line break that starts at text[i], 0 when none does: CR, LF,
// VT, FF, NEL, LS and PS each end a line.
size_t LineBreakAt(std::string_view text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
  if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return 2;
  if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
      (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
       static_cast<unsigned char>(text[i + 2]) == 0xA9))
    return 3;
  return 0;
}

// True when a line break ends right before text[pos].
bool LineEndsBefore(std::string_view text, size_t pos) {
  for (size_t len = 1; len <= 3 && len <= pos; ++len)
    if (LineBreakAt(text, pos - len) == len) return true;
  return false;
}

}  // namespace

std::optional<std::string> FindErrorLine(std::string_view output) {
  // The compile log is UTF-8 already; only other text is converted (a copy).
  std::string converted;
  std::string_view text = output;
  if (!base::IsValidUtf8(text)) {
    converted = base::Windows1252ToUtf8(output);
    text = converted;
  }
  ErrorLineScanner scanner;
  scanner.Feed(text);
  scanner.Finish();
  return scanner.Found();
}

void ErrorLineScanner::Scan(std::string_view text) {
  static const base::Regex kWord("(?<=\\s)error(?=\\s)", base::Regex::kNone);
  // The context gives the look-behind and the line start what came before.
  const std::string subject = context_ + std::string(text);
  const size_t from = context_.size();
  auto match = kWord.Find(subject, from);
  // At most 3 bytes, from a character's first byte on.
  size_t keep_from = subject.size() - std::min<size_t>(3, subject.size());
  keep_from = base::Utf8CharStart(subject, keep_from);
  context_ = subject.substr(keep_from);
  if (!match) return;
  size_t begin = match->start;
  while (begin > from && !LineEndsBefore(subject, begin)) --begin;
  size_t end = match->start;
  while (end < subject.size() && LineBreakAt(subject, end) == 0) ++end;
  found_ = subject.substr(begin, end - begin);
}

void ErrorLineScanner::Feed(std::string_view text) {
  if (found_) return;
  pending_.append(text);
  // Whole lines are judged at once: every look around the word stays inside
  // them or their context. A line ends here at LF, the break that ends the
  // other breaks' lines too (CR LF).
  size_t cut = pending_.rfind('\n');
  if (cut == std::string::npos && pending_.size() > kLongestLine) {
    // A line without LF: cut after its last other break, or else keep back
    // only what the word and its look-ahead need.
    cut = pending_.find_last_of("\r\v\f");
    if (cut == std::string::npos) {
      cut = pending_.size() - 8;
      while (cut > 0 && base::IsUtf8Continuation(pending_[cut + 1])) --cut;
    }
  }
  if (cut == std::string::npos) return;
  Scan(std::string_view(pending_).substr(0, cut + 1));
  pending_.erase(0, cut + 1);
  if (found_) pending_.clear();
}

void ErrorLineScanner::Finish() {
  if (!found_ && !pending_.empty()) Scan(pending_);
  pending_.clear();
}

namespace {

// The message forms are matched by hand: a verbose build prints millions of
// lines, most of them messages, and a regular expression per line costs
// more than the rest of the capture together. ASCII rules throughout, as the
// compiler writes them.
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// word (lower case) at text[at], without regard to the case of letters.
bool HasWordAt(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    const char c = text[at + k];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c) != word[k]) return false;
  }
  return true;
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// After a keyword: blanks, an optional colon, blanks, then a message code
// ([EFWH] and four digits) that ends a word. Its letter, or 0.
char CodeAfter(std::string_view line, size_t at) {
  at = SkipBlanks(line, at);
  if (at < line.size() && line[at] == ':') ++at;
  at = SkipBlanks(line, at);
  if (at + 5 > line.size()) return 0;
  const char letter = static_cast<char>(line[at] & ~0x20);
  if (letter != 'E' && letter != 'F' && letter != 'W' && letter != 'H') return 0;
  for (size_t k = 1; k <= 4; ++k)
    if (line[at + k] < '0' || line[at + k] > '9') return 0;
  if (at + 5 < line.size() && IsWordChar(line[at + 5])) return 0;
  return letter;
}

// keyword, optionally followed by blanks and then second, then the code.
char KeywordCode(std::string_view line, size_t at, std::string_view keyword, std::string_view second) {
  if (!HasWordAt(line, at, keyword)) return 0;
  const size_t after = at + keyword.size();
  if (!second.empty()) {
    const size_t next = SkipBlanks(line, after);
    if (next > after && HasWordAt(line, next, second))
      if (char code = CodeAfter(line, next + second.size())) return code;
  }
  return CodeAfter(line, after);
}

// The kind of the message that starts at line[at] ('E', 'F', 'W', 'H'), or 0.
char MessageAt(std::string_view line, size_t at) {
  if (line[at] == '[') {
    if (!HasWordAt(line, at + 1, "dcc")) return 0;
    size_t k = at + 4;
    while (k < line.size() && IsWordChar(line[k])) ++k;
    const size_t word = SkipBlanks(line, k);
    if (word == k) return 0;
    if (HasWordAt(line, word, "fatal")) {
      const size_t next = SkipBlanks(line, word + 5);
      return next > word + 5 && HasWordAt(line, next, "error]") ? 'F' : 0;
    }
    if (HasWordAt(line, word, "error]")) return 'E';
    if (HasWordAt(line, word, "warning]")) return 'W';
    if (HasWordAt(line, word, "hint]")) return 'H';
    return 0;
  }
  if (at > 0 && IsWordChar(line[at - 1])) return 0;
  switch (line[at] | 0x20) {
    case 'f': return KeywordCode(line, at, "fatal", "error");
    case 'e': return KeywordCode(line, at, "error", "");
    case 'w': return KeywordCode(line, at, "warning", "");
    case 'h': return KeywordCode(line, at, "hint", "warning");
  }
  return 0;
}

}  // namespace

void CompilerMessageCounter::Count(std::string_view lines) {
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    const std::string_view line = lines.substr(start, end - start);
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i] | 0x20;
      if (c != 'e' && c != 'f' && c != 'w' && c != 'h' && line[i] != '[') continue;
      if (const char kind = MessageAt(line, i)) {
        if (!counted_.insert(base::Trim(line)).second) break;
        switch (kind) {
          case 'E': ++counts_.errors; break;
          case 'F': ++counts_.fatals; break;
          case 'W': ++counts_.warnings; break;
          default: ++counts_.hints; break;
        }
        break;  // one message per line
      }
    }
    start = end + 1;
  }
}

void CompilerMessageCounter::Feed(std::string_view text) {
  pending_.append(text);
  size_t cut = pending_.rfind('\n');
  if (cut == std::string::npos && pending_.size() > ErrorLineScanner::kLongestLine) {
    cut = pending_.size() - 16;
    while (cut > 0 && base::IsUtf8Continuation(pending_[cut + 1])) --cut;
  }
  if (cut == std::string::npos) return;
  Count(std::string_view(pending_).substr(0, cut + 1));
  pending_.erase(0, cut + 1);
}

void CompilerMessageCounter::Finish() {
  if (!pending_.empty()) Count(pending_);
  pending_.clear();
}

}  // namespace tornel
