// A check that stops a program's packaging; its message is the reason shown
// to the user or written to the report.
#pragma once

#include "base/error.h"

namespace paquel {

BASE_DECLARE_ERROR(EPaquel);

}  // namespace paquel
