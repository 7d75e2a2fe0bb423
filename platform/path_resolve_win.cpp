// Windows' file system does not tell names apart by letter case: a path
// exists as written or not at all, so nothing is resolved.
#include "platform/files.h"
#include "platform/path_resolve.h"

namespace platform {

std::string ResolveCase(const std::string& path) { return path; }

std::optional<std::string> ResolveExisting(const std::string& path) {
  if (path.empty() || (!FileExists(path) && !DirectoryExists(path))) return std::nullopt;
  return path;
}

std::optional<std::string> ResolveMissing(const std::string&) { return std::nullopt; }

}  // namespace platform
