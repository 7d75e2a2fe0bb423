/*
 * Windows file access through the wide API: reading files in sequence or at set offsets, writing a
 * replacement through a temporary that is renamed over its target, appending to a growing output
 * file, and flushing a set of written files in one batch. A FileReplacement makes a sibling
 * temporary named after the target and takes writes at any offset. Its Commit flushes, closes and
 * moves the temporary over the target, or, when a FlushTogether batch is deferred, skips the flush
 * and notes the target for that batch. FlushTogether::Flush later reopens each noted file and
 * flushes it, using up to eight threads. When no temporary can be created and the existing target
 * refuses it with ERROR_ACCESS_DENIED, the target is truncated and written in place instead.
 */
#include "platform/windows_api.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "base/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/wide.h"

namespace platform {
namespace {

// Every FileReplacement failure leaves through this one message form, with the system's error text
// appended, including failed writes and renames.
[[noreturn]] void FailCreate(const std::string& path, DWORD err) {
  throw base::EFCreateError("Cannot create file \"" + path + "\". " + WindowsErrorText(err));
}

// Joins the two 32-bit halves into one 64-bit count; the integer division drops any fraction of a
// second.
std::time_t ToTimeT(const FILETIME& ft) {
  ULARGE_INTEGER t;
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  // 100-ns intervals since 1601 to seconds since 1970.
  return static_cast<std::time_t>((t.QuadPart - 116444736000000000ULL) / 10000000ULL);
}

FileInfo InfoOf(DWORD attributes, DWORD size_high, DWORD size_low, const FILETIME& modified) {
  FileInfo info;
  // Example: size_high 1 and size_low 16 give 4294967312 bytes.
  info.size = (uint64_t{size_high} << 32) | size_low;
  info.modified = ToTimeT(modified);
  info.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // Windows has no permission bits, so the Unix-style mode comes from the read-only attribute
  // alone.
  info.unix_mode = info.read_only ? 0444 : 0644;
  return info;
}

// The final target of a link (the path itself when it is none); a link that
// leads nowhere stays as it is.
std::string LinkTarget(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  // Only reparse points are resolved; an ordinary file, or a path whose attributes cannot be read,
  // costs just this one query.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  // No access rights are asked and all sharing is allowed, because the handle only serves to ask
  // for the final path.
  HANDLE h = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  // The buffer is fixed at 32768 characters; a longer answer (n at or above the size) is treated
  // as a failure, and the path comes back unchanged.
  std::wstring buf(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  CloseHandle(h);
  if (n == 0 || n >= buf.size()) return path;
  buf.resize(n);
  // The long-path prefix is stripped: \\?\UNC\srv\share\f becomes \\srv\share\f, and \\?\D:\f
  // becomes D:\f.
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + Narrow(buf.substr(8));
  if (buf.rfind(L"\\\\?\\", 0) == 0) return Narrow(buf.substr(4));
  return Narrow(buf);
}

// Every write goes to an explicit offset in OVERLAPPED, so writes may arrive in any order. Each
// WriteFile takes at most 1 GiB (1u << 30) because its length is a DWORD, and the loop moves
// pointer, count and offset on by what was actually written.
void WriteAtHandle(HANDLE h, const void* data, size_t n, uint64_t offset, const std::string& path) {
  auto* p = static_cast<const char*>(data);
  while (n > 0) {
    OVERLAPPED at{};
    // Example: offset 0x100000010 splits into Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(h, p, chunk, &put, &at)) FailCreate(path, GetLastError());
    p += put;
    n -= put;
    offset += put;
  }
}

}  // namespace

// A folder gives nothing, the same as a missing path, so this answer cannot tell the two apart.
std::optional<FileInfo> GetFileInfo(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return InfoOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

// The destructor closes the handle, so an InputFile dropped at any point releases the file; info
// stays at its defaults for files opened by OpenListedOrThrow.
struct InputFile::Impl {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;
  FileInfo info;
  ~Impl() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

InputFile::InputFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
InputFile::~InputFile() = default;

namespace {

// Read from start to end; others may read, write or delete it meanwhile.
HANDLE OpenForReading(const std::string& path) {
  // FILE_FLAG_SEQUENTIAL_SCAN only hints that the cache should read ahead; ReadAt still works at
  // any offset.
  return CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

}  // namespace

// Checks, in order, that the file opens, that its information can be read, and that it is a disk
// file and not a folder. The first failure sets why and returns null, and Impl's destructor closes
// a handle already opened.
std::unique_ptr<InputFile> InputFile::Open(const std::string& path, Status& why) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->handle = OpenForReading(path);
  if (impl->handle == INVALID_HANDLE_VALUE) {
    // The error is saved before the attribute query below, which could overwrite the thread's last
    // error.
    const DWORD err = GetLastError();
    // A folder cannot be opened as a file; say so as the other systems do.
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    // The system error code is kept with the status even when the message is replaced.
    why = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
              ? Status::Failure("Is a directory", static_cast<int>(err))
              : Status::FromSystem(static_cast<int>(err));
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(impl->handle, &data)) {
    why = Status::FromSystem(static_cast<int>(GetLastError()));
    return nullptr;
  }
  // Pipes, consoles and other non-disk handles are refused along with folders.
  if (GetFileType(impl->handle) != FILE_TYPE_DISK || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    why = Status::Failure("Is no regular file");
    return nullptr;
  }
  impl->info = InfoOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
  return std::unique_ptr<InputFile>(new InputFile(std::move(impl)));
}

// The listing's record already told its kind: no query of the handle, each
// of which passes the file-system filters once more.
std::unique_ptr<InputFile> InputFile::OpenListedOrThrow(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->handle = OpenForReading(path);
  // Failure throws base::EFOpenError instead of returning null. info() keeps the default FileInfo
  // of a fresh Impl, as nothing here queries the handle.
  if (impl->handle == INVALID_HANDLE_VALUE)
    throw base::EFOpenError("Cannot open file \"" + path + "\". " +
                            Status::FromSystem(static_cast<int>(GetLastError())).message());
  return std::unique_ptr<InputFile>(new InputFile(std::move(impl)));
}

// One ReadFile at the handle's current position, capped at 1 GiB. It may return fewer bytes than
// asked, and 0 at end of file, so a caller who wants all n bytes has to call again.
size_t InputFile::Read(void* buffer, size_t n) {
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
  if (!ReadFile(impl_->handle, buffer, chunk, &got, nullptr))
    throw base::EFOpenError("Cannot read file \"" + impl_->path + "\". " + WindowsErrorText(GetLastError()));
  return got;
}

// Reads at an explicit offset without moving through the file in order. A read at or past the end
// fails with ERROR_HANDLE_EOF, which is turned into 0 bytes, like Read's end of file.
size_t InputFile::ReadAt(void* buffer, size_t n, uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
  if (!ReadFile(impl_->handle, buffer, chunk, &got, &at)) {
    const DWORD err = GetLastError();
    if (err == ERROR_HANDLE_EOF) return 0;
    throw base::EFOpenError("Cannot read file \"" + impl_->path + "\". " + WindowsErrorText(err));
  }
  return got;
}

const FileInfo& InputFile::info() const { return impl_->info; }

// committed guards the destructor: until Commit finishes, destroying the replacement closes the
// handle and deletes the temporary, leaving the target as it was. When writing in place (tmp
// empty), nothing is deleted and the truncated target stays.
struct FileReplacement::Impl {
  std::string path;    // as given, for the messages
  std::string target;  // where the content goes
  std::string tmp;     // empty when the target is written in place
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool committed = false;

  ~Impl() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (!committed && !tmp.empty()) DeleteFileW(Widen(tmp).c_str());
  }
};

namespace {

// What an existing target allows: a folder or a read-only file is not
// replaced.
void CheckReplaceable(const std::string& path, DWORD attributes) {
  // ERROR_DIRECTORY and ERROR_ACCESS_DENIED are passed as if the system had returned them, so
  // these refusals read like any other create failure.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) FailCreate(path, ERROR_DIRECTORY);
  if (attributes & FILE_ATTRIBUTE_READONLY) FailCreate(path, ERROR_ACCESS_DENIED);
}

// The attributes a replacement keeps from the file it replaces.
DWORD KeptAttributes(DWORD attributes) {
  // Example: a hidden, archived target gives just FILE_ATTRIBUTE_HIDDEN; an archive-only target
  // gives 0, which Commit does not set.
  return attributes & ~(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE);
}

}  // namespace

// The target is looked at only when needed: most replacements make new
// files, and a look at each would cost a call per file.
FileReplacement::FileReplacement(const std::string& path, bool follow_links)
    : impl_(std::make_unique<Impl>()) {
  Impl& r = *impl_;
  r.path = path;
  // With follow_links, the temporary is made beside the link's final target and the move replaces
  // that file, so the link itself survives.
  r.target = follow_links ? LinkTarget(path) : path;
  const std::string dir = ExtractFilePath(r.target);
  // Shared by every replacement in the process; with the process id, it keeps concurrent temporary
  // names apart, and the atomic increment keeps two threads from drawing the same number.
  static std::atomic<unsigned> counter{0};
  DWORD err = ERROR_SUCCESS;
  // At most 100 names are tried. Only a name collision (ERROR_FILE_EXISTS) moves on to the next
  // number; any other error ends the loop at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Example: target a.txt, process 42 and counter 7 give the name .a.txt.42-7 in the target's
    // folder.
    const std::string tmp = dir + "." + ExtractFileName(r.target) + "." +
                            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    // CREATE_NEW never opens an existing file, and share mode 0 keeps everyone else out of the
    // temporary while it is written.
    r.handle = CreateFileW(Widen(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (r.handle != INVALID_HANDLE_VALUE) {
      r.tmp = tmp;
      return;
    }
    err = GetLastError();
    if (err != ERROR_FILE_EXISTS) break;
  }
  const DWORD attributes = GetFileAttributesW(Widen(r.target).c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) CheckReplaceable(path, attributes);
  // Writing in place is the fallback only when the target exists and the temporary failed with
  // ERROR_ACCESS_DENIED; every other case throws with the temporary's error.
  if (!exists || err != ERROR_ACCESS_DENIED) FailCreate(path, err);
  // TRUNCATE_EXISTING empties the target at once, so a failure before Commit leaves it empty or
  // part-written, with no copy kept.
  r.handle = CreateFileW(Widen(r.target).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (r.handle == INVALID_HANDLE_VALUE) FailCreate(path, GetLastError());
}

FileReplacement::~FileReplacement() = default;

void FileReplacement::WriteAt(const void* data, size_t n, uint64_t offset) {
  WriteAtHandle(impl_->handle, data, n, offset, impl_->path);
}

// Windows has no mode bits, so the mode is accepted and ignored.
void FileReplacement::SetMode(uint32_t) {}

void FileReplacement::Commit() {
  Impl& r = *impl_;
  // Inside a deferred FlushTogether batch, the per-file flush is skipped, and the target is noted
  // for the batch's Flush instead.
  FlushTogether* together = FlushTogether::Deferred() ? FlushTogether::Current() : nullptr;
  if (!together && !FlushFileBuffers(r.handle)) FailCreate(r.path, GetLastError());
  // The handle is closed before the move, since the temporary was opened with no sharing.
  CloseHandle(r.handle);
  r.handle = INVALID_HANDLE_VALUE;
  if (!r.tmp.empty()) {
    const std::wstring tmp = Widen(r.tmp), target = Widen(r.target);
    // The first move does not replace, which is the direct case for a new target. An existing
    // target makes it fail with ERROR_ALREADY_EXISTS or ERROR_FILE_EXISTS, which leads to the
    // replacing move below.
    if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD err = GetLastError();
      if (err != ERROR_ALREADY_EXISTS && err != ERROR_FILE_EXISTS) FailCreate(r.path, err);
      // A file replaced keeps its attributes.
      const DWORD attributes = GetFileAttributesW(target.c_str());
      // A folder or read-only target found now throws, and the destructor deletes the temporary
      // because committed is still false.
      if (attributes != INVALID_FILE_ATTRIBUTES) CheckReplaceable(r.path, attributes);
      if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        FailCreate(r.path, GetLastError());
      // The moved file carries the temporary's plain attributes, so the kept ones are set again. A
      // result of 0 is skipped, and a failure of this call is ignored.
      if (attributes != INVALID_FILE_ATTRIBUTES && KeptAttributes(attributes))
        SetFileAttributesW(target.c_str(), KeptAttributes(attributes));
    }
  }
  // The final target is noted, not the path as given, so a followed link is flushed through the
  // file it leads to.
  if (together) together->Note(r.target);
  // Set last, so any throw above leaves committed false.
  r.committed = true;
}


// noted_ drops duplicates while places_ keeps the order of first notes, so a file committed twice
// is flushed once.
void FlushTogether::Note(const std::string& file) {
  if (noted_.insert(file).second) places_.push_back(file);
}

// Windows offers no flush of a whole volume to a program without
// administrator rights: each file still there is opened again and flushed
// (a file's flush takes what any handle wrote), several at a time, so that
// the disk's waits overlap.
Status FlushTogether::Flush() {
  // Both members are emptied before the work starts, so after Flush the object starts a fresh
  // batch.
  const std::vector<std::string> files = std::move(places_);
  places_.clear();
  noted_.clear();
  // Each increment of next hands out a distinct index, so no file is flushed by two threads; a
  // thread stops once its index passes the end.
  std::atomic<size_t> next{0};
  // Guards result, which keeps only the first failure.
  std::mutex failed;
  Status result;
  auto flush = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      const std::wstring file = Widen(files[i]);
      auto open = [&file] {
        return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      };
      HANDLE h = open();
      // A scanner that looks at a new file may hold it a moment without
      // sharing it for writing.
      for (int wait = 0; h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION && wait < 10;
           ++wait) {
        // Up to 10 retries 50 ms apart, half a second at most, while the open keeps failing with a
        // sharing violation.
        Sleep(50);
        h = open();
      }
      DWORD err = ERROR_SUCCESS;
      if (h == INVALID_HANDLE_VALUE) {
        err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) continue;  // deleted since
      } else {
        if (!FlushFileBuffers(h)) err = GetLastError();
        CloseHandle(h);
      }
      if (err == ERROR_SUCCESS) continue;
      const std::lock_guard<std::mutex> lock(failed);
      // Later failures are dropped, but every remaining file is still tried.
      if (result.ok())
        result = Status::Failure("\"" + files[i] + "\": " + WindowsErrorText(err), static_cast<int>(err));
    }
  };
  constexpr size_t kAtOnce = 8;
  std::vector<std::thread> helpers;
  // There is one helper fewer than the working threads, because the calling thread also works: 3
  // files give 2 helpers, 20 files give 7, and 0 or 1 file starts none.
  for (size_t t = 1; t < std::min(kAtOnce, files.size()); ++t) helpers.emplace_back(flush);
  flush();
  for (std::thread& t : helpers) t.join();
  return result;
}

// failed holds the first write error; once it is set, Append writes nothing more and returns that
// error every time.
struct OutputFile::Impl {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;
  Status failed;
  ~Impl() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

OutputFile::OutputFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OutputFile::~OutputFile() = default;

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, Status& why) {
  auto impl = std::make_unique<Impl>();
  // CREATE_ALWAYS empties an existing file or makes a new one.
  impl->path = path;
  // Others may read it, and delete or rename it, while it grows.
  impl->handle = CreateFileW(Widen(path).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (impl->handle == INVALID_HANDLE_VALUE) {
    why = Status::FromSystem(static_cast<int>(GetLastError()));
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(std::move(impl)));
}

// Writes at the file pointer in chunks of at most 1 GiB until every byte is written or a write
// fails; a short write leaves the rest for the next pass.
Status OutputFile::Append(std::string_view bytes) {
  Impl& f = *impl_;
  while (f.failed.ok() && !bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (!WriteFile(f.handle, bytes.data(), chunk, &put, nullptr)) {
      f.failed = Status::FromSystem(static_cast<int>(GetLastError()));
      break;
    }
    bytes.remove_prefix(put);
  }
  return f.failed;
}

const std::string& OutputFile::path() const { return impl_->path; }

}  // namespace platform
