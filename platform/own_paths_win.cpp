/*
 * Gets the running program's path from GetModuleFileNameW, narrowed to a std::string.
 */
#include "platform/windows_api.h"

#include "platform/own_paths.h"
#include "platform/wide.h"

namespace platform {

std::string ExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A count equal to the buffer size means truncation, so retry doubled.
    if (n < buf.size()) return Narrow(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace platform
