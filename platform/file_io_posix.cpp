#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace platform {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

[[noreturn]] void FailCreate(const std::string& path, int err) {
  throw base::EFCreateError("Cannot create file \"" + path + "\". " + ErrnoText(err));
}

mode_t CurrentUmask() {
  mode_t old = ::umask(0);
  ::umask(old);
  return old;
}

// The file a chain of symbolic links ends at (the path itself when it is no
// link); a link that leads nowhere yet still names where the file goes.
std::string LinkTarget(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<size_t>(n) >= buf.size()) return at;
    std::string next(buf.data(), static_cast<size_t>(n));
    at = !next.empty() && next[0] == kPathDelim ? next : ExtractFilePath(at) + next;
  }
  return at;
}

FileInfo InfoOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_size), st.st_mtime, (st.st_mode & S_IWUSR) == 0,
          static_cast<uint32_t>(st.st_mode & 07777)};
}

}  // namespace

std::optional<FileInfo> GetFileInfo(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return InfoOf(st);
}

struct InputFile::Impl {
  int fd = -1;
  std::string path;
  FileInfo info;
  ~Impl() {
    if (fd >= 0) ::close(fd);
  }
};

InputFile::InputFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
InputFile::~InputFile() = default;

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, Status& why) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  do {
    impl->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (impl->fd < 0 && errno == EINTR);
  if (impl->fd < 0) {
    why = Status::FromSystem(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(impl->fd, &st) != 0) {
    why = Status::FromSystem(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    why = Status::FromSystem(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return nullptr;
  }
  impl->info = InfoOf(st);
  return std::unique_ptr<InputFile>(new InputFile(std::move(impl)));
}

std::unique_ptr<InputFile> InputFile::OpenListedOrThrow(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  // Not blocking: should a pipe have taken the file's place since it was
  // listed, reading it ends at once instead of waiting for a writer.
  do {
    impl->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (impl->fd < 0 && errno == EINTR);
  if (impl->fd < 0)
    throw base::EFOpenError("Cannot open file \"" + path + "\". " + Status::FromSystem(errno).message());
  return std::unique_ptr<InputFile>(new InputFile(std::move(impl)));
}

size_t InputFile::Read(void* buffer, size_t n) {
  while (true) {
    ssize_t got = ::read(impl_->fd, buffer, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR)
      throw base::EFOpenError("Cannot read file \"" + impl_->path + "\". " + ErrnoText(errno));
  }
}

size_t InputFile::ReadAt(void* buffer, size_t n, uint64_t offset) {
  while (true) {
    ssize_t got = ::pread(impl_->fd, buffer, n, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR)
      throw base::EFOpenError("Cannot read file \"" + impl_->path + "\". " + ErrnoText(errno));
  }
}

const FileInfo& InputFile::info() const { return impl_->info; }

struct FileReplacement::Impl {
  std::string path;    // as given, for the messages
  std::string target;  // where the content goes
  std::string tmp;     // empty when the target is written in place
  int fd = -1;
  std::optional<mode_t> mode;  // the new file's permissions, when the caller chose them
  bool committed = false;

  ~Impl() {
    if (fd >= 0) ::close(fd);
    if (!committed && !tmp.empty()) ::unlink(tmp.c_str());
  }
};

namespace {

// What an existing target allows: a folder or a read-only file is not
// replaced.
void CheckReplaceable(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) FailCreate(path, EISDIR);
  if ((st.st_mode & S_IWUSR) == 0) FailCreate(path, EACCES);
}

}  // namespace

// The target is looked at only when needed: most replacements make new
// files, and a look at each would cost a call per file.
FileReplacement::FileReplacement(const std::string& path, bool follow_links)
    : impl_(std::make_unique<Impl>()) {
  Impl& r = *impl_;
  r.path = path;
  r.target = follow_links ? LinkTarget(path) : path;
  const std::string dir = ExtractFilePath(r.target);
  std::string tmp = (dir.empty() ? std::string("./") : dir) + "." + ExtractFileName(r.target) + ".XXXXXX";
  r.fd = ::mkstemp(tmp.data());
  if (r.fd >= 0) {
    r.tmp = std::move(tmp);
    return;
  }
  const int err = errno;
  struct stat st;
  const bool exists = ::stat(r.target.c_str(), &st) == 0;
  if (exists) CheckReplaceable(path, st);
  if (!exists || !S_ISREG(st.st_mode) || (err != EACCES && err != EPERM)) FailCreate(path, err);
  r.fd = ::open(r.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
  if (r.fd < 0) FailCreate(path, errno);
}

FileReplacement::~FileReplacement() = default;

void FileReplacement::WriteAt(const void* data, size_t n, uint64_t offset) {
  auto* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t put = ::pwrite(impl_->fd, p, n, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      FailCreate(impl_->path, errno);
    }
    p += put;
    n -= static_cast<size_t>(put);
    offset += static_cast<uint64_t>(put);
  }
}

void FileReplacement::SetMode(uint32_t unix_mode) { impl_->mode = static_cast<mode_t>(unix_mode & 07777); }

namespace {

// The permissions of the file at target, which must allow its replacement;
// nothing when there is no such file.
std::optional<mode_t> ReplacedMode(const std::string& path, const std::string& target) {
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return std::nullopt;
  CheckReplaceable(path, st);
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_mode & 07777;
}

}  // namespace

void FileReplacement::Commit() {
  Impl& r = *impl_;
  FlushTogether* together = FlushTogether::Deferred() ? FlushTogether::Current() : nullptr;
  // Closed before it is put in place: a write the system reports only now
  // must not leave a file under its final name.
  auto close = [&r](bool flush) {
    if (flush && ::fsync(r.fd) != 0) FailCreate(r.path, errno);
    const int fd = r.fd;
    r.fd = -1;
    if (::close(fd) != 0) FailCreate(r.path, errno);
  };
  const mode_t fresh = 0666 & ~CurrentUmask();
  if (r.tmp.empty()) {
    if (r.mode && ::fchmod(r.fd, *r.mode) != 0) FailCreate(r.path, errno);
    close(!together);
  } else if (!together) {
    // Flushed on its own: its permissions are settled before the flush. A
    // file replaced keeps its own, unless the caller chose.
    const std::optional<mode_t> kept = ReplacedMode(r.path, r.target);
    if (::fchmod(r.fd, r.mode.value_or(kept.value_or(fresh))) != 0) FailCreate(r.path, errno);
    close(true);
    if (::rename(r.tmp.c_str(), r.target.c_str()) != 0) FailCreate(r.path, errno);
  } else {
    if (::fchmod(r.fd, r.mode.value_or(fresh)) != 0) FailCreate(r.path, errno);
    close(false);
    // Most files of a release are new: put in place without a look first.
    if (::renameat2(AT_FDCWD, r.tmp.c_str(), AT_FDCWD, r.target.c_str(), RENAME_NOREPLACE) != 0) {
      const int err = errno;
      // EINVAL, ENOSYS: a file system that cannot rename without replacing.
      if (err != EEXIST && err != EINVAL && err != ENOSYS) FailCreate(r.path, err);
      const std::optional<mode_t> kept = ReplacedMode(r.path, r.target);
      if (kept && !r.mode && ::chmod(r.tmp.c_str(), *kept) != 0) FailCreate(r.path, errno);
      if (::rename(r.tmp.c_str(), r.target.c_str()) != 0) FailCreate(r.path, errno);
    }
  }
  if (together) together->Note(r.target);
  r.committed = true;
}


void FlushTogether::Note(const std::string& file) {
  std::string folder = ExtractFileDir(file);
  if (noted_.insert(folder).second) places_.push_back(std::move(folder));
}

Status FlushTogether::Flush() {
  Status result;
#ifdef __linux__
  // One flush per file system the files went to.
  std::vector<dev_t> flushed;
  for (const std::string& folder : places_) {
    struct stat st;
    if (!flushed.empty() && ::stat(folder.c_str(), &st) == 0 &&
        std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end())
      continue;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0 || ::syncfs(fd) != 0) {
      if (result.ok()) result = Status::FromSystem(errno);
    } else {
      flushed.push_back(st.st_dev);
    }
    if (fd >= 0) ::close(fd);
  }
#endif
  places_.clear();
  noted_.clear();
  return result;
}

struct OutputFile::Impl {
  int fd = -1;
  std::string path;
  Status failed;
  ~Impl() {
    if (fd >= 0) ::close(fd);
  }
};

OutputFile::OutputFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OutputFile::~OutputFile() = default;

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, Status& why) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (impl->fd < 0) {
    why = Status::FromSystem(errno);
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(std::move(impl)));
}

Status OutputFile::Append(std::string_view bytes) {
  Impl& f = *impl_;
  while (f.failed.ok() && !bytes.empty()) {
    const ssize_t put = ::write(f.fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      f.failed = Status::FromSystem(errno);
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return f.failed;
}

const std::string& OutputFile::path() const { return impl_->path; }

}  // namespace platform
