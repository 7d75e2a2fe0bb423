#include "tornel/compile/error_detection.h"

#include <algorithm>
#include <cctype>

#include "platform/regex.h"
#include "platform/strings.h"
#include "platform/text.h"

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

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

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
  if (!platform::IsValidUtf8(text)) {
    converted = platform::Windows1252ToUtf8(output);
    text = converted;
  }
  ErrorLineScanner scanner;
  scanner.Feed(text);
  scanner.Finish();
  return scanner.Found();
}

void ErrorLineScanner::Scan(std::string_view text) {
  static const platform::Regex kWord("(?<=\\s)error(?=\\s)", platform::Regex::kNone);
  // The context gives the look-behind and the line start what came before.
  const std::string subject = context_ + std::string(text);
  const size_t from = context_.size();
  auto match = kWord.Find(subject, from);
  // At most 3 bytes, from a character's first byte on.
  size_t keep_from = subject.size() - std::min<size_t>(3, subject.size());
  while (keep_from < subject.size() && IsContinuationByte(subject[keep_from])) ++keep_from;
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
      while (cut > 0 && IsContinuationByte(pending_[cut + 1])) --cut;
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

void CompilerMessageCounter::Count(std::string_view lines) {
  static const platform::Regex kMessage(
      "\\b(?:fatal(?:[ \\t]+error)?|error|warning|hint(?:[ \\t]+warning)?)[ \\t]*:?[ \\t]*[EFWH]\\d{4}\\b"
      "|\\[dcc\\w*[ \\t]+(?:fatal[ \\t]+error|error|warning|hint)\\]",
      platform::Regex::kCaseless);
  size_t from = 0;
  while (auto m = kMessage.Find(lines, from)) {
    const std::string& text = m->text;
    char kind = 0;
    if (text.front() == '[') {
      const std::string upper = platform::UpperCase(text);
      kind = upper.find("FATAL") != std::string::npos     ? 'F'
             : upper.find("ERROR") != std::string::npos   ? 'E'
             : upper.find("WARNING") != std::string::npos ? 'W'
                                                          : 'H';
    } else {
      kind = static_cast<char>(std::toupper(static_cast<unsigned char>(text[text.size() - 5])));  // the code's letter
    }
    switch (kind) {
      case 'E': ++counts_.errors; break;
      case 'F': ++counts_.fatals; break;
      case 'W': ++counts_.warnings; break;
      default: ++counts_.hints; break;
    }
    // One message per line.
    const size_t end = lines.find('\n', m->end);
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
}

void CompilerMessageCounter::Feed(std::string_view text) {
  pending_.append(text);
  size_t cut = pending_.rfind('\n');
  if (cut == std::string::npos && pending_.size() > ErrorLineScanner::kLongestLine) {
    cut = pending_.size() - 16;
    while (cut > 0 && IsContinuationByte(pending_[cut + 1])) --cut;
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
