#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include "platform/error.h"
#include "platform/name_order.h"
#include "platform/paths.h"
#include "platform/strings.h"

namespace platform {
namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Iterative glob with single-star backtracking: linear in practice and never
// recursive, so a long mask of stars cannot blow up.
bool Glob(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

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

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*" || mask == "*") return true;
  return Glob(name, mask);
}

std::vector<DirEntry> ListDirectory(const std::string& dir) { return ReadDirectory(dir).entries; }

DirListing ReadDirectory(const std::string& dir) {
  DirListing listing;
  std::vector<DirEntry>& out = listing.entries;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) {
    listing.status = Status::FromSystem(errno);
    return listing;
  }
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
  // The users' file system lists names in their sort order, not the disk's.
  std::vector<std::pair<std::u16string, size_t>> keys;
  keys.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) keys.emplace_back(NameSortKey(out[i].name), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : out[a.second].name < out[b.second].name;
  });
  std::vector<DirEntry> sorted;
  sorted.reserve(out.size());
  for (const auto& k : keys) sorted.push_back(std::move(out[k.second]));
  out = std::move(sorted);
  return listing;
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
  FdCloser closer{fd};
  // A folder opens fine but fails its first read with EISDIR.
  std::string data;
  char buf[65536];
  while (true) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EFOpenError("Cannot read file \"" + path + "\". " + ErrnoText(errno));
    }
    if (got == 0) break;
    data.append(buf, static_cast<size_t>(got));
  }
  return data;
}

namespace {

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

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (put < 0) {
      if (errno == EINTR) continue;
      FailCreate(path, errno);
    }
    off += static_cast<size_t>(put);
  }
}

// The fallback where no temporary file may be created beside an existing,
// writable file: the file itself is rewritten. Not crash-safe, but the
// user's rights allow nothing better.
// Writes the whole content into fd; name is the path errors report.
using ContentWriter = std::function<void(int fd, const std::string& name)>;

void WriteInPlace(const std::string& path, const std::string& name, const ContentWriter& write,
                  bool follow_links) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
  if (fd < 0) FailCreate(name, errno);
  FdCloser closer{fd};
  write(fd, name);
  if (::fsync(fd) != 0) FailCreate(name, errno);
}

// follow_links: a link at path is written through to its target (settings,
// project files and reports shared by links stay shared); otherwise the link
// itself is replaced by the new file.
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
    write(fd, path);
    if (::fchmod(fd, mode) != 0) FailCreate(path, errno);
    if (::fsync(fd) != 0) FailCreate(path, errno);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) FailCreate(path, errno);
  done = true;
}

}  // namespace

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
  ReplaceFile(path, [&](int fd, const std::string& name) { WriteAll(fd, bytes, name); }, true);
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

Status CopyFile(const std::string& from, const std::string& to, const std::function<void()>& pump) {
  try {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Status::FromSystem(errno);
    FdCloser closer{in};
    struct stat st;
    if (::fstat(in, &st) != 0) return Status::FromSystem(errno);
    if (!S_ISREG(st.st_mode)) return Status::FromSystem(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // In pieces, so that a large compiled program neither fills the memory
    // nor keeps a window from being painted.
    constexpr size_t kPiece = 1u << 20;
    auto buffer = std::make_unique<char[]>(kPiece);
    ReplaceFile(to, [&](int out, const std::string& name) {
      while (true) {
        ssize_t got = ::read(in, buffer.get(), kPiece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EFOpenError("Cannot read file \"" + from + "\". " + ErrnoText(errno));
        if (got == 0) break;
        WriteAll(out, std::string_view(buffer.get(), static_cast<size_t>(got)), name);
        if (pump) pump();
      }
    }, false);
    return FromSystemCall(::chmod(to.c_str(), st.st_mode & 07777));
  } catch (const Error& e) {
    return Status::Failure(e.what());
  }
}

Status ForceDirectories(const std::string& path) {
  std::string p = ExcludeTrailingPathDelimiter(path);
  if (p.empty()) return Status::FromSystem(ENOENT);
  if (DirectoryExists(p)) return {};
  std::string parent = ExtractFileDir(p);
  if (!parent.empty() && parent != p) {
    Status above = ForceDirectories(parent);
    if (!above.ok()) return above;
  }
  if (::mkdir(p.c_str(), 0777) == 0 || DirectoryExists(p)) return {};
  return Status::FromSystem(errno);
}

Status KeepAsBackup(const std::string& path) {
  if (!FileExists(path)) return Status::FromSystem(ENOENT);
  return CopyFile(path, path + ".bak");
}

namespace {

using FolderId = std::pair<uint64_t, uint64_t>;

bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A link where the copy goes is removed first: writing through it could land
// outside the target folder.
bool ClearLink(const std::string& path) { return !IsLink(path) || ::unlink(path.c_str()) == 0; }

bool CopyTreeFile(const std::string& from, const std::string& to, const std::function<void()>& pump) {
  // Only regular files: a broken link has nothing to copy, and reading a pipe
  // or device could block for ever.
  if (!FileExists(from) || !ClearLink(to)) return false;
  auto existing = GetFileAttributes(to);
  if (existing && existing->read_only && !existing->directory && !SetFileAttributeNormal(to).ok())
    return false;
  return CopyFile(from, to, pump).ok();
}

// open holds the folders being copied, from the top down to from: a link
// back to one of them would never end.
bool CopyTree(const std::string& from, const std::string& to, const FolderId& target,
              std::set<FolderId>& open, const std::function<void()>& pump) {
  // An unreadable folder lists as empty; it must not pass as copied.
  if (::access(from.c_str(), R_OK | X_OK) != 0) return false;
  bool ok = true;
  for (const DirEntry& e : ListDirectory(from)) {
    const std::string src = from + kPathDelim + e.name;
    const std::string dst = to + kPathDelim + e.name;
    if (!e.is_dir) {
      ok = CopyTreeFile(src, dst, pump) && ok;
      continue;
    }
    auto id = DirectoryIdentity(src);
    if (!id) {
      ok = false;
      continue;
    }
    if (*id == target || open.count(*id)) continue;
    if (!ClearLink(dst) || !ForceDirectories(dst).ok()) {
      ok = false;
      continue;
    }
    open.insert(*id);
    ok = CopyTree(src, dst, target, open, pump) && ok;
    open.erase(*id);
  }
  return ok;
}

}  // namespace

Status CopyDirectoryTree(const std::string& from, const std::string& to,
                         const std::function<void()>& pump) {
  auto source = DirectoryIdentity(from);
  if (!source) return Status::FromSystem(ENOENT);
  Status made = ForceDirectories(to);
  if (!made.ok()) return made;
  auto target = DirectoryIdentity(to);
  if (!target) return Status::FromSystem(ENOTDIR);
  if (*target == *source) return {};  // already in place
  std::set<FolderId> open{*source};
  if (CopyTree(ExcludeTrailingPathDelimiter(from), ExcludeTrailingPathDelimiter(to), *target, open,
               pump))
    return {};
  return Status::Failure("Cannot copy every file of \"" + from + "\" to \"" + to + "\".");
}

}  // namespace platform
