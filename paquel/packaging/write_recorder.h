// Every write of a program's packaging, each noted before it is made in the
// PathSet that the read-ahead of a mass run compares the checks made ahead
// with (see paquel_core.cpp). A write made elsewhere would go unnoticed and
// leave a later program with what its checks found before it; so the
// assembly writes only through here.
//
// A place is noted as the checks see it change: a file by its folder (whose
// listing changes, and which may be a link to elsewhere), a folder made or
// filled as itself with everything in it. Failures are the caller's to judge
// (the assembly ignores most); nothing here throws but the archive writer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "paquel/packaging/path_set.h"
#include "paquel/packaging/zip_writer.h"
#include "platform/status.h"

namespace paquel {

// Writes a release archive; tests stand in a slow one.
using ArchiveWriter = std::function<void(const std::string& path, const std::vector<ZipEntry>& entries,
                                         const ZipOptions& options)>;

class WriteRecorder {
 public:
  // written: where the places are noted; null when nobody reads ahead. pump
  // keeps a window live during long copies; may be empty.
  WriteRecorder(PathSet* written, std::function<void()> pump);

  [[nodiscard]] platform::Status MakeFolder(const std::string& folder);
  [[nodiscard]] platform::Status CopyFile(const std::string& from, const std::string& to);
  [[nodiscard]] platform::Status DeleteFile(const std::string& file);
  // Everything inside folder from into folder to.
  [[nodiscard]] platform::Status CopyTree(const std::string& from, const std::string& to);
  // Throws what writer throws.
  void WriteArchive(const ArchiveWriter& writer, const std::string& path,
                    const std::vector<ZipEntry>& entries, const ZipOptions& options);

 private:
  void Note(const std::string& place);
  void NoteFolderOf(const std::string& file);

  PathSet* written_;
  std::function<void()> pump_;
};

}  // namespace paquel
