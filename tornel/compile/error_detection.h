// How a build's output is judged: the build failed when some line holds the
// lowercase word "error" with whitespace on both sides, a line break next to
// the word counting as whitespace. Compiler summaries such as "0 Error(s)" or
// "errors" do not count.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tornel {

// The first such line, whole and without its line break; nullopt when the
// output holds none.
std::optional<std::string> FindErrorLine(std::string_view output);

// The same judgment over output that arrives in pieces (UTF-8, as decoded
// from the child), holding only the unfinished last line: a build may print
// far more than the memory should keep. Once a line is found the rest is
// passed over. A line longer than kLongestLine without any line break is
// judged in parts, and a line found there is reported from the part on.
class ErrorLineScanner {
 public:
  static constexpr size_t kLongestLine = 1 << 20;

  void Feed(std::string_view text);
  // The output ended: its last line counts even without a line break.
  void Finish();
  const std::optional<std::string>& Found() const { return found_; }

 private:
  // Judges text, which follows context (the bytes before it, at most 3;
  // empty at the output's start).
  void Scan(std::string_view text);

  std::string context_;
  std::string pending_;  // after the last line break fed so far
  std::optional<std::string> found_;
};

// The compiler's messages in a build's output, one per line at most, by
// kind: the command-line compiler's "Error: E2003", "Fatal: F1026",
// "Warning: W1036", "Hint: H2164", the build engine's "error E2003",
// "warning W1036", "hint warning H2164", and the IDE's "[dcc32 Error]",
// "[dcc32 Fatal Error]", "[dcc32 Warning]", "[dcc32 Hint]". A message code
// decides the kind (E error, F fatal, W warning, H hint); summaries such as
// "0 Error(s)" are no messages, and a message line that repeats an earlier
// one, blanks around it aside, counts once: the build engine repeats every
// error and warning in its closing summary.
struct CompilerMessages {
  int errors = 0;
  int fatals = 0;
  int warnings = 0;
  int hints = 0;
  bool operator==(const CompilerMessages&) const = default;
};

// Counts them in output that arrives in pieces, holding only the unfinished
// last line (as ErrorLineScanner does).
class CompilerMessageCounter {
 public:
  void Feed(std::string_view text);
  void Finish();
  const CompilerMessages& Counts() const { return counts_; }

 private:
  void Count(std::string_view lines);
  std::string pending_;
  std::unordered_set<std::string> counted_;  // the message lines so far, trimmed
  CompilerMessages counts_;
};

}  // namespace tornel
