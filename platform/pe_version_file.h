// The version record of a compiled program on disk (see base/pe_version.h).
#pragma once

#include <optional>
#include <string>

#include "base/pe_version.h"

namespace platform {

// Empty also when path cannot be opened or is not a regular file: a pipe or
// device could block or never end.
std::optional<base::PeVersion> ReadPeVersion(const std::string& path);

}  // namespace platform
