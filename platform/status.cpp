#include "platform/status.h"

#include <cstring>

namespace platform {

Status Status::FromSystem(int code) { return Failure(std::strerror(code), code); }

}  // namespace platform
