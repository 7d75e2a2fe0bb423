#include "platform/display.h"

#include <cstdlib>

namespace platform {
namespace {

[[maybe_unused]] bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

bool DisplayAvailable() {
#ifdef _WIN32
  // A Windows session always has its desktop.
  return true;
#else
  return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
#endif
}

}  // namespace platform
