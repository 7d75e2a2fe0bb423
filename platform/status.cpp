/*
 * Builds a failure Status from a system error code, with text from strerror, or WindowsErrorText
 * on Windows.
 */
#include "platform/status.h"

#include <cstring>

#ifdef _WIN32
#include "platform/wide.h"
#endif

namespace platform {

Status Status::FromSystem(int code) {
#ifdef _WIN32
  return Failure(WindowsErrorText(static_cast<unsigned long>(code)), code);
#else
  return Failure(std::strerror(code), code);
#endif
}

}  // namespace platform
