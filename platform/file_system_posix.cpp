// The file-system calls on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/error.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

// The result of a system call that sets errno when it answers non-zero.
Status FromSystemCall(int result) { return result == 0 ? Status() : Status::FromSystem(errno); }

}  // namespace

namespace fs {

// stat follows links, so a link to a regular file counts, while folders, devices and broken links
// do not.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// lstat does not follow links: a symbolic link is kOther even when it leads to a plain file, and
// only a failed lstat gives kNothing.
EntryKind KindOfEntry(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return EntryKind::kNothing;
  return S_ISREG(st.st_mode) ? EntryKind::kPlainFile : EntryKind::kOther;
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  // An empty path is answered false without a system call.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Device and inode numbers together identify a folder, so two paths that reach the same folder
// through links give equal pairs.
std::optional<std::pair<uint64_t, uint64_t>> DirectoryIdentity(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::make_pair(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
}

}  // namespace fs

std::optional<FileAttributes> GetFileAttributes(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  // Read-only here means only that the owner's write bit is clear; group and other bits are not
  // consulted.
  return FileAttributes{(st.st_mode & S_IWUSR) == 0, S_ISDIR(st.st_mode)};
}

Status SetFileAttributeReadOnly(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Status::FromSystem(errno);
  // Keeps the permission and special bits (07777) minus every write bit; example: 0664 becomes
  // 0444.
  mode_t mode = st.st_mode & 07777 & ~(S_IWUSR | S_IWGRP | S_IWOTH);
  return FromSystemCall(::chmod(path.c_str(), mode));
}

Status SetFileAttributeNormal(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Status::FromSystem(errno);
  // Only the owner's write bit is added back: 0444 becomes 0644.
  mode_t mode = (st.st_mode & 07777) | S_IWUSR;
  return FromSystemCall(::chmod(path.c_str(), mode));
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles from 4096 until
  // the answer fits; any other error gives an empty string.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

// Whether an absolute path has nothing to resolve: no empty, "." or ".."
// part.
static bool IsNormalAbsolute(const std::string& path) {
  // Example: /a/b, /a/b/ and / pass; /a//b, /a/./b, /a/../b and any relative path fail.
  if (path.empty() || path[0] != kPathDelim) return false;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != kPathDelim) continue;
    const size_t end = path.find(kPathDelim, i + 1);
    const std::string_view part =
        std::string_view(path).substr(i + 1, (end == std::string::npos ? path.size() : end) - i - 1);
    if (part == "." || part == ".." || (part.empty() && end != std::string::npos)) return false;
  }
  return true;
}

std::string ExpandFileName(const std::string& path) {
  // The usual case, for the many paths of a run, without taking it apart.
  if (IsNormalAbsolute(path)) return path;
  std::string full = path;
  // A relative path is first joined to the current folder.
  if (full.empty() || full[0] != kPathDelim) full = IncludeTrailingPathDelimiter(CurrentDirectory()) + path;
  std::vector<std::string> parts;
  size_t pos = 0;
  // The <= bound lets the part after the last delimiter be read too. Empty and "." parts vanish,
  // and ".." drops the part before it, never going above the root: /a/./b/../c gives /a/c.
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
  // Everything resolved away leaves the root: /a/.. gives /.
  if (out.empty()) out = std::string(1, kPathDelim);
  // A trailing delimiter of the input is kept, as callers may rely on it.
  if (path.size() > 1 && IsPathDelimiter(path.back()) && out.size() > 1) out += kPathDelim;
  return out;
}

Status DeleteFile(const std::string& path) { return FromSystemCall(::unlink(path.c_str())); }

// rename replaces an existing file at to in one step.
Status RenameFile(const std::string& from, const std::string& to) {
  return FromSystemCall(::rename(from.c_str(), to.c_str()));
}

namespace fs {

namespace {

// One entry of a listing, from its name and its type as the listing gives it.
void AddEntry(const std::string& base, std::string name, unsigned char type, std::string_view file_mask,
              std::vector<DirEntry>& out) {
  // The folder's own "." and ".." records are never listed.
  if (name == "." || name == "..") return;
  bool is_dir;
  // DT_UNKNOWN comes from file systems that do not fill in the type; then, as for a link, stat is
  // asked.
  if (type == DT_DIR) {
    is_dir = true;
  } else if (type == DT_UNKNOWN || type == DT_LNK) {
    is_dir = DirectoryExists(base + name);  // follows links, like the Windows search
  } else {
    is_dir = false;
  }
  // Folders skip the mask and are always kept, and "*" skips the match call.
  if (!is_dir && file_mask != "*" && !MatchesMask(name, file_mask)) return;
  // The third field is true only for DT_REG. The fourth is true for links and for unknown types,
  // since these cannot be ruled out as links.
  out.push_back({std::move(name), is_dir, type == DT_REG, type == DT_LNK || type == DT_UNKNOWN});
}

}  // namespace

Status ReadEntries(const std::string& dir, std::string_view file_mask, std::vector<DirEntry>& out) {
  const std::string base = IncludeTrailingPathDelimiter(dir);
#ifdef __linux__
  // The folder's records straight from the system: the C library's
  // directory stream would also ask the folder's status first.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::FromSystem(errno);
  // getdents64 fills the buffer with whole records of varying length, which the inner loop steps
  // through by d_reclen.
  alignas(dirent64) char buffer[32768];
  Status result;
  while (true) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    // A call cut short by a signal is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    // An error ends the loop, but the entries already added to out stay.
    if (n < 0) result = Status::FromSystem(errno);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      AddEntry(base, e->d_name, e->d_type, file_mask, out);
      at += e->d_reclen;
    }
  }
  ::close(fd);
  return result;
#else
  // The deleter closes the stream on every return; readdir returning null ends the listing.
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return Status::FromSystem(errno);
  while (dirent* e = ::readdir(d.get())) AddEntry(base, e->d_name, e->d_type, file_mask, out);
  return {};
#endif
}

// The process umask narrows 0777, as with any mkdir.
Status MakeDirectory(const std::string& path) { return FromSystemCall(::mkdir(path.c_str(), 0777)); }

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// unlink removes the link itself, never what it points to.
Status RemoveLink(const std::string& path) { return FromSystemCall(::unlink(path.c_str())); }

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == kPathDelim) return path;
  // Example: x/../y read from /home/u gives /home/u/x/../y.
  return IncludeTrailingPathDelimiter(CurrentDirectory()) + path;
}

std::optional<std::string> LinkTarget(const std::string& path) {
  std::vector<char> buf(256);
  while (true) {
    // readlink adds no terminating null and cuts a long answer off silently, so an answer that
    // fills the buffer may be incomplete; the buffer doubles from 256 until the answer is shorter.
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::string> FinalPath(const std::string& path) {
  // With a null buffer, realpath allocates its answer with malloc, which the deleter frees; it
  // fails when any part of the path is missing.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

}  // namespace fs
}  // namespace platform
