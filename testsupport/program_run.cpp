/*
 * Runs a program and collects all its output into one string, records its exit code, and on
 * Windows turns each CR LF into LF so that tests compare the same lines on every system.
 */
#include "testsupport/program_run.h"

#include <gtest/gtest.h>

#include "platform/process.h"

namespace testsupport {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd) {
  ProgramRun run;
  auto r = platform::RunCaptured(
      program, args, cwd, [&](std::string_view bytes) { run.output.append(bytes); }, {});
  EXPECT_TRUE(r.start.ok()) << program << ": " << r.start.message();
  run.status = r.exit_code;
#ifdef _WIN32
  std::string lines;
  // Only a CR directly followed by LF is dropped; a lone CR, or one at the very end, is kept.
  for (size_t i = 0; i < run.output.size(); ++i)
    if (!(run.output[i] == '\r' && i + 1 < run.output.size() && run.output[i + 1] == '\n'))
      lines += run.output[i];
  run.output = std::move(lines);
#endif
  return run;
}

}  // namespace testsupport
