// Text to and from console programs: the build scripts and compilers whose
// output the runs capture write in the console's code page on Windows (the
// OEM one) and in UTF-8 elsewhere.
#pragma once

#include <string>
#include <string_view>

#include "base/text.h"

namespace platform {

// Decodes what a child program writes to its console, in pieces: UTF-8 (see
// Utf8StreamDecoder) on POSIX systems, the console's OEM code page on
// Windows, where console programs write in it. 0 bytes are dropped.
class ConsoleDecoder {
 public:
  std::string Feed(std::string_view bytes);
  std::string Finish();

 private:
  base::Utf8StreamDecoder utf8_;
  std::string pending_;  // Windows: a lead byte still waiting for its trail byte
};

// The other way, for a program of ours that plays a console program: UTF-8
// text in the console's code page (OEM on Windows; unchanged elsewhere).
// Letters the code page lacks become the system's nearest one, or "?".
std::string ToConsoleText(std::string_view utf8);

}  // namespace platform
