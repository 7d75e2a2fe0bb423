// For the process tests of every system: a run's result with everything it
// printed and how often it called the pump.
#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {

struct Captured {
  CaptureResult result;
  std::string output;
  int pumps = 0;
};

inline Captured Capture(const std::string& program, const std::vector<std::string>& args = {},
                        const std::string& working_dir = "") {
  Captured c;
  c.result = RunCaptured(
      program, args, working_dir, [&](std::string_view bytes) { c.output.append(bytes); },
      [&] { ++c.pumps; });
  return c;
}

}  // namespace platform
