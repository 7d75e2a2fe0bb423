// How a build's output is judged: the build failed when some line holds the
// lowercase word "error" with whitespace on both sides, a line break next to
// the word counting as whitespace. Compiler summaries such as "0 Error(s)" or
// "errors" do not count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace tornel
