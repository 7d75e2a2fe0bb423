// The file-system calls on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// The result of a system call that sets errno when it answers non-zero.
Status FromSystemCall(int result) { return result == 0 ? Status() : Status::FromSystem(errno); }

mode_t CurrentUmask() {
  mode_t old = ::umask(0);
  ::umask(old);
  return old;
}

[[noreturn]] void FailCreate(const std::string& path, int err) {
  throw EFCreateError("Cannot create file \"" + path + "\". " + ErrnoText(err));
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

class FdOutput : public fs::Output {
 public:
  FdOutput(int fd, const std::string& name) : fd_(fd), name_(name) {}
  void Write(std::string_view bytes) override {
    size_t off = 0;
    while (off < bytes.size()) {
      ssize_t put = ::write(fd_, bytes.data() + off, bytes.size() - off);
      if (put < 0) {
        if (errno == EINTR) continue;
        FailCreate(name_, errno);
      }
      off += static_cast<size_t>(put);
    }
  }

 private:
  int fd_;
  const std::string& name_;
};

class FdInput : public fs::InputFile {
 public:
  FdInput(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~FdInput() override { ::close(fd_); }
  size_t Read(char* buffer, size_t n) override {
    while (true) {
      ssize_t got = ::read(fd_, buffer, n);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) throw EFOpenError("Cannot read file \"" + path_ + "\". " + ErrnoText(errno));
    }
  }

 private:
  int fd_;
  std::string path_;
};

// The fallback where no temporary file may be created beside an existing,
// writable file: the file itself is rewritten. Not crash-safe, but the
// user's rights allow nothing better.
void WriteInPlace(const std::string& path, const std::string& name, const fs::ContentWriter& write,
                  bool follow_links) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
  if (fd < 0) FailCreate(name, errno);
  FdCloser closer{fd};
  FdOutput out(fd, name);
  write(out);
  if (::fsync(fd) != 0) FailCreate(name, errno);
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::pair<uint64_t, uint64_t>> DirectoryIdentity(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::make_pair(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
}

std::optional<FileAttributes> GetFileAttributes(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileAttributes{(st.st_mode & S_IWUSR) == 0, S_ISDIR(st.st_mode)};
}

Status SetFileAttributeReadOnly(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Status::FromSystem(errno);
  mode_t mode = st.st_mode & 07777 & ~(S_IWUSR | S_IWGRP | S_IWOTH);
  return FromSystemCall(::chmod(path.c_str(), mode));
}

Status SetFileAttributeNormal(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Status::FromSystem(errno);
  mode_t mode = (st.st_mode & 07777) | S_IWUSR;
  return FromSystemCall(::chmod(path.c_str(), mode));
}

std::string ReadFileBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError("Cannot open file \"" + path + "\". " + ErrnoText(errno));
  // A folder opens fine but fails its first read with EISDIR.
  FdInput in(fd, path);
  std::string data;
  char buf[65536];
  while (size_t got = in.Read(buf, sizeof buf)) data.append(buf, got);
  return data;
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string ExpandFileName(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != kPathDelim) full = IncludeTrailingPathDelimiter(CurrentDirectory()) + path;
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= full.size()) {
    size_t next = full.find(kPathDelim, pos);
    if (next == std::string::npos) next = full.size();
    std::string part = full.substr(pos, next - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    pos = next + 1;
  }
  std::string out;
  for (const auto& p : parts) out += kPathDelim + p;
  if (out.empty()) out = std::string(1, kPathDelim);
  // A trailing delimiter of the input is kept, as callers may rely on it.
  if (path.size() > 1 && IsPathDelimiter(path.back()) && out.size() > 1) out += kPathDelim;
  return out;
}

Status DeleteFile(const std::string& path) { return FromSystemCall(::unlink(path.c_str())); }

Status RenameFile(const std::string& from, const std::string& to) {
  return FromSystemCall(::rename(from.c_str(), to.c_str()));
}

namespace fs {

Status ReadEntries(const std::string& dir, std::vector<DirEntry>& out) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return Status::FromSystem(errno);
  const std::string base = IncludeTrailingPathDelimiter(dir);
  while (dirent* e = ::readdir(d.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool is_dir;
    if (e->d_type == DT_DIR) {
      is_dir = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      is_dir = DirectoryExists(base + name);  // follows links, like the Windows search
    } else {
      is_dir = false;
    }
    out.push_back({std::move(name), is_dir});
  }
  return {};
}

std::unique_ptr<InputFile> OpenInput(const std::string& path, Status& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = Status::FromSystem(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = Status::FromSystem(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdInput>(fd, path);
}

void ReplaceFile(const std::string& path, const ContentWriter& write, bool follow_links) {
  const std::string target = follow_links ? LinkTarget(path) : path;
  struct stat st;
  mode_t mode;
  bool exists = false;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) FailCreate(path, EISDIR);
    if ((st.st_mode & S_IWUSR) == 0) FailCreate(path, EACCES);
    mode = st.st_mode & 07777;
    exists = S_ISREG(st.st_mode);
  } else {
    mode = 0666 & ~CurrentUmask();
  }

  std::string tmp = ExtractFilePath(target) + "." + ExtractFileName(target) + ".XXXXXX";
  if (ExtractFilePath(target).empty()) tmp = "./" + tmp;
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    const int err = errno;
    if (!exists || (err != EACCES && err != EPERM)) FailCreate(path, err);
    WriteInPlace(target, path, write, follow_links);
    return;
  }
  bool done = false;
  struct TmpGuard {
    const std::string& name;
    bool& done;
    ~TmpGuard() {
      if (!done) ::unlink(name.c_str());
    }
  } guard{tmp, done};
  {
    FdCloser closer{fd};
    FdOutput out(fd, path);
    write(out);
    if (::fchmod(fd, mode) != 0) FailCreate(path, errno);
    if (::fsync(fd) != 0) FailCreate(path, errno);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) FailCreate(path, errno);
  done = true;
}

Status CopyPermissions(const std::string& from, const std::string& to) {
  struct stat st;
  if (::stat(from.c_str(), &st) != 0) return Status::FromSystem(errno);
  return FromSystemCall(::chmod(to.c_str(), st.st_mode & 07777));
}

Status MakeDirectory(const std::string& path) { return FromSystemCall(::mkdir(path.c_str(), 0777)); }

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

Status RemoveLink(const std::string& path) { return FromSystemCall(::unlink(path.c_str())); }

}  // namespace fs
}  // namespace platform
