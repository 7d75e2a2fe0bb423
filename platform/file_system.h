// Inside platform/ only: the few primitives on which the portable file code
// (files.cpp) is built, each with a POSIX and a Windows implementation
// (file_system_posix.cpp, file_system_win.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"

namespace platform::fs {

// The system's own answers, which the functions of files.h give unless a
// TreeView on the calling thread answers for the path.
bool FileExists(const std::string& path);
EntryKind KindOfEntry(const std::string& path);
bool DirectoryExists(const std::string& path);
std::optional<std::pair<uint64_t, uint64_t>> DirectoryIdentity(const std::string& dir);
// A folder's listing in the users' order (see SearchDirectory).
DirListing SearchDirectory(const std::string& dir, std::string_view file_mask);

// A folder's subfolders and those of its files whose names match file_mask
// ("*" for all), in the order the disk gives them; Windows asks its own
// search for the mask.
Status ReadEntries(const std::string& dir, std::string_view file_mask, std::vector<DirEntry>& out);

Status MakeDirectory(const std::string& path);
bool IsSymbolicLink(const std::string& path);
// A full path as the system reads a relative one: from the current folder;
// on Windows with "." and ".." resolved in the text, as the system does, on
// POSIX with them left for the file system.
std::string AbsolutePath(const std::string& path);
// An existing file or folder's full path with every link followed; nothing
// when there is nothing at path (or it cannot be opened).
std::optional<std::string> FinalPath(const std::string& path);
// What a symbolic link holds, as written (relative to the link's folder or
// full); nothing when path is no link or it cannot be read.
std::optional<std::string> LinkTarget(const std::string& path);
Status RemoveLink(const std::string& path);

}  // namespace platform::fs
