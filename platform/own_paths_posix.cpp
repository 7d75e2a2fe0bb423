/*
 * Finds the running executable's path by reading the /proc/self/exe link.
 */
#include "platform/own_paths.h"

#include <unistd.h>

#include <vector>

#include "platform/paths.h"

namespace platform {

std::string ExecutablePath() {
  std::vector<char> buf(4096);
  while (true) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    // A result that fills the buffer may be truncated, so retry larger.
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace platform
