// The operations of the project-file class that need no instance.
#include "platform/files.h"
#include "platform/find_files.h"
#include "platform/paths.h"
#include "tornel/projectfile/dproj_parser.h"

namespace tornel {

std::vector<std::string> TDprojParser::FileSearch(const std::string& Path, std::string_view Filter,
                                                  bool doRecursively) {
  // Order and matching come from platform::FindFiles; the tests expect a folder's own files before
  // its subfolders, folders never returned, and nothing for a missing path.
  return platform::FindFiles(Path, Filter, doRecursively);
}

bool TDprojParser::FileIsReadOnly(const std::string& FileName) {
  auto attrs = platform::GetFileAttributes(FileName);
  // A file whose attributes cannot be read, such as a missing one, counts as read-only.
  return !attrs || attrs->read_only;
}

int TDprojParser::SetFileReadOnly(const std::string& FileName, bool ReadOnly) {
  // Gives -1 when there is no such file; the tests expect this for a folder too.
  if (!platform::FileExists(FileName)) return -1;
  return (ReadOnly ? platform::SetFileAttributeReadOnly(FileName)
                   : platform::SetFileAttributeNormal(FileName))
      .code();
}

int TDprojParser::SetReadOnly(const std::string& Path, bool ReadOnly) {
  if (platform::DirectoryExists(Path)) {
    int result = -1;
    // The result is the code of the last file handled, so an empty folder gives -1.
    for (const std::string& file : FileSearch(Path, "*.*", true))
      result = SetFileReadOnly(file, ReadOnly);
    return result;
  }
  if (platform::FileExists(Path)) return SetFileReadOnly(Path, ReadOnly);
  return -1;
}

}  // namespace tornel
