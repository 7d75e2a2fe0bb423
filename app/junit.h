// JUnit XML, the table of passed and failed steps that every build server
// reads: one suite of cases, in the element and attribute names those
// readers take (testsuites, testsuite, testcase with classname, name and
// time; failure, skipped and system-out).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct JUnitCase {
  std::string classname;
  std::string name;
  double seconds = 0;
  std::optional<std::string> failure;  // the message of a failed case
  std::string failure_text;            // its longer text
  std::optional<std::string> skipped;  // why a case did not run
  std::string output;                  // system-out
};

// The document. Text that is not valid UTF-8 is read as Windows-1252;
// characters XML cannot hold become U+FFFD.
std::string JUnitXml(const std::string& suite, double seconds, const std::vector<JUnitCase>& cases);

}  // namespace app
