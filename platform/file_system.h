// Inside platform/ only: the few primitives on which the portable file code
// (files.cpp) is built, each with a POSIX and a Windows implementation
// (file_system_posix.cpp, file_system_win.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"

namespace platform::fs {

// A folder's subfolders and those of its files whose names match file_mask
// ("*" for all), in the order the disk gives them; Windows asks its own
// search for the mask.
Status ReadEntries(const std::string& dir, std::string_view file_mask, std::vector<DirEntry>& out);

Status MakeDirectory(const std::string& path);
// Sets a file's permission bits where the system keeps them (POSIX).
Status SetPermissions(const std::string& path, uint32_t unix_mode);
bool IsSymbolicLink(const std::string& path);
Status RemoveLink(const std::string& path);

}  // namespace platform::fs
