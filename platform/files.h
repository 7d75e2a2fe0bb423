// The file-system calls the programs make, narrowed to what they need so that
// a Windows implementation can sit beside this POSIX one.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "platform/status.h"

namespace platform {

bool FileExists(const std::string& path);       // an existing file, not a folder
// An existing file that is no link (on Windows, no reparse point): one look
// for the many paths that name a plain file.
bool PlainFileExists(const std::string& path);
// What is at path, a link there not followed: nothing, a plain file as
// above, or something else (a folder, a link, a device).
enum class EntryKind { kNothing, kPlainFile, kOther };
EntryKind KindOfEntry(const std::string& path);
bool DirectoryExists(const std::string& path);  // an existing folder

// Wildcard match as the file system does it: "*" any run of characters, "?"
// one character, without regard to case; "*.*" matches every name.
bool MatchesMask(std::string_view name, std::string_view mask);

struct DirEntry {
  std::string name;
  bool is_dir = false;
  // A file that is no link, as the listing tells without a look at the
  // entry itself; false where it is not one, or the listing cannot tell.
  bool plain_file = false;
  // A link (on Windows, a reparse point), or an entry the listing cannot
  // tell about.
  bool link = false;
};

// The entries of a folder, without "." and "..", in the order the users'
// file system lists them (NameLess), whatever this disk's own order. A
// folder that cannot be read gives no entries.
std::vector<DirEntry> ListDirectory(const std::string& dir);

// The same, for a caller that must tell an empty folder from one it may not
// read.
struct DirListing {
  std::vector<DirEntry> entries;
  Status status;  // why the folder could not be listed
};
[[nodiscard]] DirListing ReadDirectory(const std::string& dir);
// The subfolders and only the files whose names match file_mask, in the same
// order; on Windows through the system's own search.
[[nodiscard]] DirListing SearchDirectory(const std::string& dir, std::string_view file_mask);

// Identity of a folder, to stop a recursive walk from entering a loop of
// links. Empty when the folder cannot be examined.
std::optional<std::pair<uint64_t, uint64_t>> DirectoryIdentity(const std::string& dir);

// Read-only means no write permission for the owner.
struct FileAttributes {
  bool read_only = false;
  bool directory = false;
};
std::optional<FileAttributes> GetFileAttributes(const std::string& path);
// A failure carries the system's error code.
Status SetFileAttributeReadOnly(const std::string& path);
Status SetFileAttributeNormal(const std::string& path);

// Whole-file reading; throws EFOpenError with the path and the reason.
std::string ReadFileBytes(const std::string& path);
// The same into out, whose memory serves file after file: a reader of
// thousands of files then allocates once, not once per file.
void ReadFileBytes(const std::string& path, std::string& out);
// Reads and decodes a whole text file (see base::DecodeText); throws
// EFOpenError.
base::DecodedText ReadTextFile(const std::string& path);
// The SHA-256 of a file's bytes in hexadecimal; throws EFOpenError. pump,
// when given, runs after every piece of 1 MiB.
std::string FileSha256(const std::string& path, const std::function<void()>& pump = {});

// Replaces a file's content without ever leaving it half-written: the bytes
// go to a temporary file in the same folder that is then renamed over the
// target, keeping the target's permissions. A symbolic link is written
// through: its final target gets the content and the link stays a link.
// Where the folder refuses a temporary file but the file itself is
// writable, the file is rewritten in place (not crash-safe, and silent).
// A read-only target is refused as a write to it would be. Throws
// EFCreateError naming path.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// The process's current folder, without a trailing delimiter.
std::string CurrentDirectory();
// A full path: relative paths are taken from the current folder; "." and
// ".." parts are resolved in the text, links are not followed.
std::string ExpandFileName(const std::string& path);
// Where a path really leads: made full, with every link in the part of it
// that exists followed; a part that does not exist (yet) stays as written.
// ".." parts are read as the system reads them (on POSIX after the link
// before them is followed, on Windows in the text).
std::string ResolveLinks(const std::string& path);

// The same for many paths that share their folders, each folder looked at
// once: a link made or removed afterwards is not seen. Threads may share one.
class LinkResolver {
 public:
  std::string Resolve(const std::string& path);

 private:
  std::mutex mutex_;
  // Resolves a full path, part by part from the root.
  const std::string& ResolveFull(const std::string& full);
  std::unordered_map<std::string, std::string> seen_;
  // Broken links followed on the way, against a loop of them.
  static constexpr int kMaxHops = 40;
  int hops_ = 0;
};
Status DeleteFile(const std::string& path);
Status RenameFile(const std::string& from, const std::string& to);
// Copies bytes and permissions, replacing the target as WriteFileAtomic
// does, except that a link at the target is replaced, not written through:
// a copy never lands outside the folder it is made in. pump, when given, is
// called after every piece of 1 MiB, so a window stays live during a long
// copy.
Status CopyFile(const std::string& from, const std::string& to,
                const std::function<void()>& pump = {});
// Creates the folder and every missing folder above it.
Status ForceDirectories(const std::string& path);

// Keeps an unreadable settings or table file aside as "<path>.bak",
// replacing an older one, before the caller replaces or drops the file. A
// file that is not there fails too: there is nothing kept.
Status KeepAsBackup(const std::string& path);

// Copies everything inside folder from (hidden files and subfolders included)
// into folder to, created with its parents if missing. Existing files are
// replaced, read-only ones too; files keep their permissions. Links are
// followed, except a link to a folder that is being copied (the same device
// and inode as one on the way down), so a loop of links ends; the copy itself
// is skipped when to lies inside from. A link found in to where a copy goes
// is replaced rather than written through, so nothing is written outside to.
// Fails when anything could not be copied, after copying what could be.
Status CopyDirectoryTree(const std::string& from, const std::string& to,
                         const std::function<void()>& pump = {});

}  // namespace platform
