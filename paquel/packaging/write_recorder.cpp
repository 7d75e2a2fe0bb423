/*
 * Each write method first records a place through Note, which adds it to written_ when that is
 * set. It then hands the write to a platform function or the given archive writer, and passes the
 * result back unchanged.
 */
#include "paquel/packaging/write_recorder.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace paquel {

WriteRecorder::WriteRecorder(PathSet* written, std::function<void()> pump)
    : written_(written), pump_(std::move(pump)) {}

void WriteRecorder::Note(const std::string& place) {
  // With no set, the note is skipped and the write still goes ahead.
  if (written_) written_->Add(place);
}

void WriteRecorder::NoteFolderOf(const std::string& file) { Note(platform::ExtractFileDir(file)); }

platform::Status WriteRecorder::MakeFolder(const std::string& folder) {
  Note(folder);
  return platform::ForceDirectories(folder);
}

platform::Status WriteRecorder::CopyFile(const std::string& from, const std::string& to) {
  NoteFolderOf(to);
  return platform::CopyFile(from, to, pump_);
}

platform::Status WriteRecorder::DeleteFile(const std::string& file) {
  NoteFolderOf(file);
  return platform::DeleteFile(file);
}

platform::Status WriteRecorder::CopyTree(const std::string& from, const std::string& to) {
  Note(to);
  return platform::CopyDirectoryTree(from, to, pump_);
}

void WriteRecorder::WriteArchive(const ArchiveWriter& writer, const std::string& path,
                                 const std::vector<ZipEntry>& entries, const ZipOptions& options) {
  // Because the note comes before the call, the folder stays noted even when writer throws.
  NoteFolderOf(path);
  writer(path, entries, options);
}

}  // namespace paquel
