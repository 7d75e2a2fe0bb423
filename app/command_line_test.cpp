/*
 * Checks that only an exact first argument asks for usage or version, and that the build version
 * is made of digits and exactly three dots.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

TEST(InfoRequested, OnlyTheFirstArgumentAsksForUsageOrVersion) {
  struct Case {
    std::vector<const char*> argv;
    InfoRequest want;
  } cases[] = {
      {{"P"}, InfoRequest::kNone},
      {{"P", "-h"}, InfoRequest::kHelp},
      {{"P", "--help"}, InfoRequest::kHelp},
      {{"P", "/?"}, InfoRequest::kHelp},
      {{"P", "--version", "x"}, InfoRequest::kVersion},
      {{"P", "S"}, InfoRequest::kNone},
      {{"P", "/src", "--help"}, InfoRequest::kNone},
      {{"P", "-H"}, InfoRequest::kNone},
      {{"P", ""}, InfoRequest::kNone},
  };
  // Streaming the first argument names the failing case in the output; a program name alone shows
  // as "(none)".
  for (const auto& c : cases)
    EXPECT_EQ(InfoRequested(static_cast<int>(c.argv.size()), c.argv.data()), c.want)
        << (c.argv.size() > 1 ? c.argv[1] : "(none)");
}

TEST(BuildVersion, IsFourNumbers) {
  const std::string_view v = BuildVersion();
  int dots = 0;
  for (char c : v) {
    ASSERT_TRUE(c == '.' || (c >= '0' && c <= '9')) << v;
    dots += c == '.';
  }
  // Three dots with only digits and dots around them give four numbers, as in 1.2.3.4.
  EXPECT_EQ(dots, 3) << v;
}

}  // namespace
}  // namespace app
