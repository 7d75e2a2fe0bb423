// The file-system calls on Windows, through the wide (UTF-16) API.
#include <functional>

#include "platform/windows_api.h"

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/wide.h"

namespace platform {
namespace {

// An empty path gives INVALID_FILE_ATTRIBUTES without a system call, so every caller below treats
// it as nothing there.
DWORD AttributesOf(const std::string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
}

// These must run right after the failing call, before anything else can reset the thread's last
// error.
Status LastError() { return Status::FromSystem(static_cast<int>(GetLastError())); }
Status FromCall(BOOL ok) { return ok ? Status() : LastError(); }

}  // namespace

namespace fs {

bool FileExists(const std::string& path) {
  const DWORD a = AttributesOf(path);
  // Anything that is not a folder counts, devices and links to files included.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

EntryKind KindOfEntry(const std::string& path) {
  const DWORD a = AttributesOf(path);
  if (a == INVALID_FILE_ATTRIBUTES) return EntryKind::kNothing;
  // Folders and reparse points, links among them, are kOther; everything else is kPlainFile.
  return a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::kOther
                                                                      : EntryKind::kPlainFile;
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = AttributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::pair<uint64_t, uint64_t>> DirectoryIdentity(const std::string& dir) {
  if (!DirectoryExists(dir)) return std::nullopt;
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder; no access rights and full sharing
  // leave other users undisturbed.
  HANDLE h = CreateFileW(Widen(dir).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  // Volume serial number and 64-bit file index identify a folder the way device and inode do on
  // POSIX.
  return std::make_pair(uint64_t{info.dwVolumeSerialNumber},
                        (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow);
}

}  // namespace fs

std::optional<FileAttributes> GetFileAttributes(const std::string& path) {
  const DWORD a = AttributesOf(path);
  if (a == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return FileAttributes{(a & FILE_ATTRIBUTE_READONLY) != 0, (a & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

Status SetFileAttributeReadOnly(const std::string& path) {
  const DWORD a = AttributesOf(path);
  if (a == INVALID_FILE_ATTRIBUTES) return LastError();
  // Other attributes, such as hidden or system, are kept; only read-only is added.
  return FromCall(SetFileAttributesW(Widen(path).c_str(), a | FILE_ATTRIBUTE_READONLY));
}

// "Normal" clears hidden, system and archive as well, as the product does.
Status SetFileAttributeNormal(const std::string& path) {
  return FromCall(SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL));
}

std::string CurrentDirectory() {
  // Asked with size 0, the call returns the size needed including the terminating null; the second
  // call returns the length without it, to which buf is cut.
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring buf(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, buf.data());
  buf.resize(got);
  return ExcludeTrailingPathDelimiter(Narrow(buf));
}

std::string ExpandFileName(const std::string& path) {
  // An empty path is read as ".", so it expands to the current folder.
  const std::wstring wide = Widen(path.empty() ? std::string(".") : path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // If the system cannot expand the path, it is returned as given.
  if (n == 0) return path;
  std::wstring buf(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, buf.data(), nullptr);
  buf.resize(got);
  return Narrow(buf);
}

Status DeleteFile(const std::string& path) { return FromCall(DeleteFileW(Widen(path).c_str())); }

Status RenameFile(const std::string& from, const std::string& to) {
  // With flags 0 the move fails when to exists, unlike POSIX rename.
  return FromCall(MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), 0));
}

namespace fs {

namespace {

// One search of the folder with the pattern; keep says which of its results
// are wanted.
Status Search(const std::string& dir, std::string_view pattern, FINDEX_SEARCH_OPS what,
              const std::function<bool(const DirEntry&)>& keep, std::vector<DirEntry>& out) {
  WIN32_FIND_DATAW data;
  // FindExInfoBasic leaves out the short names, and FIND_FIRST_EX_LARGE_FETCH asks for bigger
  // batches per call.
  HANDLE h = FindFirstFileExW(Widen(JoinPath(dir, std::string(pattern))).c_str(), FindExInfoBasic, &data, what,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A folder with no match gives an empty result, not an error.
    return err == ERROR_FILE_NOT_FOUND ? Status() : Status::FromSystem(static_cast<int>(err));
  }
  do {
    const DWORD a = data.dwFileAttributes;
    // The search's records carry each entry's attributes: no look at the
    // entry itself afterwards.
    DirEntry entry{Narrow(data.cFileName), (a & FILE_ATTRIBUTE_DIRECTORY) != 0,
                   !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)),
                   (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0};
    // continue in a do-while still reaches the FindNextFileW condition, so a skipped entry does
    // not end the search.
    if (entry.name == "." || entry.name == ".." || !keep(entry)) continue;
    out.push_back(std::move(entry));
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return {};
}

}  // namespace

Status ReadEntries(const std::string& dir, std::string_view file_mask, std::vector<DirEntry>& out) {
  // With "*" a single search lists everything, folders included.
  if (file_mask == "*") return Search(dir, "*", FindExSearchNameMatch, [](const DirEntry&) { return true; }, out);
  // The system matches a mask against the short 8.3 names too, so "*.dpr"
  // would find "X.dproj" by its short name "X~1.DPR"; only the names users
  // see count.
  Status files = Search(
      dir, file_mask, FindExSearchNameMatch,
      [&](const DirEntry& e) { return !e.is_dir && MatchesMask(e.name, file_mask); }, out);
  if (!files.ok()) return files;
  // Folders come from a second search, so the mask never filters them out and they follow the
  // files in out; limiting the search to directories is only a hint to the system, hence the
  // is_dir check.
  return Search(dir, "*", FindExSearchLimitToDirectories, [](const DirEntry& e) { return e.is_dir; }, out);
}

Status MakeDirectory(const std::string& path) { return FromCall(CreateDirectoryW(Widen(path).c_str(), nullptr)); }

// Windows keeps no permission bits; its read-only attribute travels apart.

bool IsSymbolicLink(const std::string& path) {
  // Any reparse point counts, junctions included.
  const DWORD a = AttributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string AbsolutePath(const std::string& path) { return ExpandFileName(path); }

// A link whose target is missing names it only in its reparse data, which
// nothing here needs to read.
std::optional<std::string> LinkTarget(const std::string&) { return std::nullopt; }

std::optional<std::string> FinalPath(const std::string& path) {
  HANDLE h = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  // The first try uses MAX_PATH. When that is too small, the call returns the size it needs, and
  // the buffer grows to that plus one before the call is repeated.
  std::wstring buf(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  // 0 means failure, and a second answer that still does not fit gives nothing.
  if (n == 0 || n >= buf.size()) return std::nullopt;
  buf.resize(n);
  // The answer comes with the long-path prefix: \\?\C:\x, \\?\UNC\server\share.
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0)
    buf = L"\\\\" + buf.substr(8);
  else if (buf.rfind(L"\\\\?\\", 0) == 0)
    buf = buf.substr(4);
  return Narrow(buf);
}

Status RemoveLink(const std::string& path) {
  const std::wstring wide = Widen(path);
  // A link to a folder is removed with RemoveDirectoryW and any other with DeleteFileW; either way
  // the link goes, not what it leads to.
  return FromCall((AttributesOf(path) & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(wide.c_str())
                                                                   : DeleteFileW(wide.c_str()));
}

}  // namespace fs
}  // namespace platform
