// Reading a file in pieces and replacing one crash-safe, for the code that
// streams large files (copies, the release archive). Failures end the step
// that needed the file: they throw, EFOpenError naming the file read and
// EFCreateError naming the file written.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/status.h"

namespace platform {

struct FileInfo {
  uint64_t size = 0;
  std::time_t modified = 0;
  bool read_only = false;
  uint32_t unix_mode = 0644;  // permission bits where the system keeps them
};

// What a path's file is now; nullopt when there is none (or no regular
// file) there.
std::optional<FileInfo> GetFileInfo(const std::string& path);

// A regular file open for reading.
class InputFile {
 public:
  // Null, with why, when path cannot be opened or is no regular file.
  static std::unique_ptr<InputFile> Open(const std::string& path, Status& why);
  // The same, throwing EFOpenError ("Cannot open file "<path>". <reason>").
  static std::unique_ptr<InputFile> OpenOrThrow(const std::string& path);
  // A file its folder's listing showed as a plain file, opened without a
  // look at it: its info() is empty. Throws as OpenOrThrow.
  static std::unique_ptr<InputFile> OpenListedOrThrow(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to n bytes; 0 only at the end. Throws EFOpenError.
  size_t Read(void* buffer, size_t n);
  // Up to n bytes from offset, whatever was read before; 0 past the end.
  size_t ReadAt(void* buffer, size_t n, uint64_t offset);
  const FileInfo& info() const;  // as opened; the file may change after

 private:
  struct Impl;
  explicit InputFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A file being replaced. Its new content goes to a temporary file beside
// it, put in its place only by Commit: a failure or a killed process never
// leaves it half-written. A read-only target is refused. follow_links: a
// link at path is written through to its final target and stays a link;
// otherwise the link itself is replaced. Where no temporary file may be
// created but path is an existing writable file, path itself is rewritten
// (not crash-safe, but the user's rights allow nothing better). The
// replacement keeps the target's permissions unless SetMode chose others.
class FileReplacement {
 public:
  FileReplacement(const std::string& path, bool follow_links);
  // Without Commit the temporary file is removed and the target untouched.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  void WriteAt(const void* data, size_t n, uint64_t offset);
  // The new file's Unix permissions (Windows has none to set).
  void SetMode(uint32_t unix_mode);
  // Flushes to the disk and puts the new file in place (with a FlushTogether
  // on the thread: puts it in place, and the flush waits for that).
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// While one lives on a thread, the files that thread's FileReplacements put
// in place are not flushed one by one: Flush puts them all on the disk
// together, with one flush of each file system where the system offers one
// (Linux), otherwise each file still there flushed, several at a time
// (Windows). A killed process still leaves each file whole or absent, as the
// renames do that; what the flush adds is that they survive the machine's
// end, which a caller that reports success must have first. A file
// deleted before Flush costs no flush at all.
class FlushTogether {
 public:
  FlushTogether();
  // Flushes what Flush did not; a failure then is lost.
  ~FlushTogether();
  FlushTogether(const FlushTogether&) = delete;
  FlushTogether& operator=(const FlushTogether&) = delete;

  static FlushTogether* Current();
  // Whether files put in place wait for Flush here (false: each is flushed
  // when put in place).
  static bool Deferred();
  // Puts on the disk every file put in place since the last Flush.
  [[nodiscard]] Status Flush();
  // For FileReplacement: a file was put in place.
  void Note(const std::string& file);

 private:
  // What Flush goes through, each once: the files' folders on Linux, the
  // files themselves on Windows.
  std::vector<std::string> places_;
  std::unordered_set<std::string> noted_;
  FlushTogether* previous_;
};

// A file written from its start, piece after piece, and readable by others
// while it grows (a log a job may follow). Not crash-safe: what was written
// before a failure stays.
class OutputFile {
 public:
  // Null, with why, when path cannot be created (an existing file is
  // emptied).
  static std::unique_ptr<OutputFile> Create(const std::string& path, Status& why);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends bytes; a failure (a full disk) is answered, not thrown, and the
  // file takes no further writes.
  Status Append(std::string_view bytes);
  const std::string& path() const;

 private:
  struct Impl;
  explicit OutputFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
