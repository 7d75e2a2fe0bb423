// Inside platform/ only: the few primitives on which the portable file code
// (files.cpp) is built, each with a POSIX and a Windows implementation
// (file_system_posix.cpp, file_system_win.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"

namespace platform::fs {

// A folder's entries in the order the disk gives them.
Status ReadEntries(const std::string& dir, std::vector<DirEntry>& out);

// A file opened for reading in pieces.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Up to n bytes; 0 at the end. Throws EFOpenError.
  virtual size_t Read(char* buffer, size_t n) = 0;
};
// Null with why when the file cannot be opened or is no regular file.
std::unique_ptr<InputFile> OpenInput(const std::string& path, Status& why);

// Where the new content of a file being replaced goes.
class Output {
 public:
  virtual ~Output() = default;
  virtual void Write(std::string_view bytes) = 0;  // throws EFCreateError
};
using ContentWriter = std::function<void(Output& out)>;

// Replaces path's content with what write puts out, crash-safe (a temporary
// file beside it, flushed, renamed over it). follow_links: a link at path is
// written through to its final target and stays a link; otherwise the link
// itself is replaced. Where no temporary file may be created but path is an
// existing writable file, path is rewritten in place. A read-only target is
// refused. Throws EFCreateError naming path.
void ReplaceFile(const std::string& path, const ContentWriter& write, bool follow_links);

// Gives to what from's permissions where the system keeps them.
Status CopyPermissions(const std::string& from, const std::string& to);
Status MakeDirectory(const std::string& path);
bool IsSymbolicLink(const std::string& path);
Status RemoveLink(const std::string& path);

}  // namespace platform::fs
