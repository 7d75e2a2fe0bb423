// Runs a program of ours as a user's job would and keeps what it printed.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int status = -1;
  // Standard output and error as one text, lines ending in "\n" (Windows'
  // C runtime writes text with "\r\n"; the tests compare lines).
  std::string output;
};

// Starts program in folder cwd and waits for its end; a program that cannot
// start fails the test and gives status -1.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd);

}  // namespace testsupport
