// Inside platform/ only, on Windows: the programs keep text in UTF-8 and
// every Windows call takes UTF-16, so each path and command line is widened
// at the call and narrowed on the way back.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// The system's text for a Windows error code (GetLastError).
std::string WindowsErrorText(unsigned long code);

}  // namespace platform
