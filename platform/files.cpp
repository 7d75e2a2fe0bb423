// The file operations that are the same on every system, built on the
// primitives of file_system.h.
#include "platform/files.h"

#include <algorithm>
#include <memory>
#include <set>

#include "base/error.h"
#include "base/name_order.h"
#include "base/sha256.h"
#include "base/strings.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/tree_view.h"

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

// The users' file system lists names in their sort order, not the disk's.
void SortLikeTheUsersFileSystem(std::vector<DirEntry>& entries) {
  std::vector<std::pair<std::u16string, size_t>> keys;
  keys.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) keys.emplace_back(base::NameSortKey(entries[i].name), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : entries[a.second].name < entries[b.second].name;
  });
  std::vector<DirEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& k : keys) sorted.push_back(std::move(entries[k.second]));
  entries = std::move(sorted);
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*" || mask == "*") return true;
  return Glob(name, mask);
}

std::vector<DirEntry> ListDirectory(const std::string& dir) { return ReadDirectory(dir).entries; }

DirListing ReadDirectory(const std::string& dir) { return SearchDirectory(dir, "*"); }

DirListing fs::SearchDirectory(const std::string& dir, std::string_view file_mask) {
  DirListing listing;
  listing.status = fs::ReadEntries(dir, file_mask, listing.entries);
  if (!listing.status.ok()) listing.entries.clear();
  SortLikeTheUsersFileSystem(listing.entries);
  return listing;
}

DirListing SearchDirectory(const std::string& dir, std::string_view file_mask) {
  TreeView* view = TreeView::Current();
  const DirListing* all = view ? view->Listing(dir) : nullptr;
#ifdef _WIN32
  // The system's search matches a mask its own way (see ReadEntries).
  if (file_mask != "*") all = nullptr;
#endif
  if (!all) return fs::SearchDirectory(dir, file_mask);
  if (file_mask == "*") return *all;
  DirListing listing{{}, all->status};
  for (const DirEntry& e : all->entries)
    if (e.is_dir || MatchesMask(e.name, file_mask)) listing.entries.push_back(e);
  return listing;
}

namespace {

// What the thread's view says of path, where it can tell.
std::optional<TreeView::Kind> ViewedKind(const std::string& path) {
  TreeView* view = TreeView::Current();
  if (!view) return std::nullopt;
  const std::optional<TreeView::Kind> kind = view->KindOf(path);
  // A link or a device is left to the system, which follows or examines it.
  if (kind == TreeView::Kind::kOther) return std::nullopt;
  return kind;
}

}  // namespace

bool FileExists(const std::string& path) {
  if (const auto kind = ViewedKind(path)) return *kind == TreeView::Kind::kPlainFile;
  return fs::FileExists(path);
}

bool PlainFileExists(const std::string& path) { return KindOfEntry(path) == EntryKind::kPlainFile; }

EntryKind KindOfEntry(const std::string& path) {
  if (const auto kind = ViewedKind(path))
    return *kind == TreeView::Kind::kNothing     ? EntryKind::kNothing
           : *kind == TreeView::Kind::kPlainFile ? EntryKind::kPlainFile
                                                 : EntryKind::kOther;
  return fs::KindOfEntry(path);
}

bool DirectoryExists(const std::string& path) {
  if (const auto kind = ViewedKind(path)) return *kind == TreeView::Kind::kFolder;
  return fs::DirectoryExists(path);
}

std::optional<std::pair<uint64_t, uint64_t>> DirectoryIdentity(const std::string& dir) {
  if (TreeView* view = TreeView::Current()) return view->Identity(dir);
  return fs::DirectoryIdentity(dir);
}

std::unique_ptr<InputFile> InputFile::OpenOrThrow(const std::string& path) {
  Status why;
  std::unique_ptr<InputFile> file = Open(path, why);
  if (!file) throw base::EFOpenError("Cannot open file \"" + path + "\". " + why.message());
  return file;
}

std::string ResolveLinks(const std::string& path) { return LinkResolver().Resolve(path); }

std::string LinkResolver::Resolve(const std::string& path) {
  if (path.empty()) return path;
  std::string full = fs::AbsolutePath(path);
  // A delimiter at the end names no further part; it is kept.
  const bool folder = full.size() > 1 && IsPathDelimiter(full.back());
  if (folder) full = ExcludeTrailingPathDelimiter(full);
  std::string real;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    real = ExpandFileName(ResolveFull(full));
  }
  return folder ? IncludeTrailingPathDelimiter(real) : real;
}

const std::string& LinkResolver::ResolveFull(const std::string& full) {
  if (auto it = seen_.find(full); it != seen_.end()) return it->second;
  const std::string parent = ExtractFileDir(full);
  const std::string name = ExtractFileName(full);
  // A network root (\\server\share) is taken as it is, like a drive's.
  const bool network_root = full.size() > 2 && IsPathDelimiter(full[0]) && IsPathDelimiter(full[1]) &&
                            std::count_if(full.begin() + 2, full.end(), IsPathDelimiter) <= 1;
  std::string real;
  if (parent.empty() || parent == full || name.empty() || network_root) {
    real = full;
  } else if (name == ".") {
    real = ResolveFull(parent);
  } else if (name == "..") {
    real = ExtractFileDir(ResolveFull(parent));
  } else {
    real = IncludeTrailingPathDelimiter(ResolveFull(parent)) + name;
    // A link leads wherever its chain of links ends; a broken one where its
    // target would be, once made. A loop of links leads nowhere further.
    TreeView* view = TreeView::Current();
    if (view ? view->IsLink(real) : fs::IsSymbolicLink(real)) {
      if (std::optional<std::string> target = fs::FinalPath(real)) {
        real = *target;
      } else if (std::optional<std::string> text = fs::LinkTarget(real); text && hops_ < kMaxHops) {
        const std::string from = ExtractFileDir(real);
        ++hops_;
        real = ExpandFileName(ResolveFull(fs::AbsolutePath(
            text->empty() || !IsPathDelimiter((*text)[0]) ? IncludeTrailingPathDelimiter(from) + *text : *text)));
        --hops_;
      }
    }
  }
  return seen_[full] = std::move(real);
}

std::string ReadFileBytes(const std::string& path) {
  std::string data;
  ReadFileBytes(path, data);
  return data;
}

void ReadFileBytes(const std::string& path, std::string& out) {
  if (TreeView* view = TreeView::Current(); view && view->KindOf(path) == TreeView::Kind::kPlainFile) {
    // The listing vouches for a plain file: read to its end without asking
    // its size first.
    std::unique_ptr<InputFile> in = InputFile::OpenListedOrThrow(path);
    out.resize(std::max<size_t>(out.capacity(), 65536));
    size_t have = 0;
    while (const size_t got = in->Read(out.data() + have, out.size() - have)) {
      have += got;
      if (have == out.size()) out.resize(2 * out.size());
    }
    out.resize(have);
    return;
  }
  std::unique_ptr<InputFile> in = InputFile::OpenOrThrow(path);
  // Straight into place at the size the file has; a file that grows
  // meanwhile is read on to its end. Growing out fills only what it did not
  // hold before, and shrinking it fills nothing.
  out.resize(static_cast<size_t>(in->info().size));
  size_t have = 0;
  while (have < out.size()) {
    const size_t got = in->Read(out.data() + have, out.size() - have);
    if (got == 0) break;
    have += got;
  }
  out.resize(have);
  char buf[65536];
  if (have == in->info().size)
    while (size_t got = in->Read(buf, sizeof buf)) out.append(buf, got);
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
  FileReplacement file(path, true);
  file.WriteAt(bytes.data(), bytes.size(), 0);
  file.Commit();
}

Status CopyFile(const std::string& from, const std::string& to, const std::function<void()>& pump) {
  try {
    Status why;
    std::unique_ptr<InputFile> in = InputFile::Open(from, why);
    if (!in) return why;
    // In pieces, so that a large compiled program neither fills the memory
    // nor keeps a window from being painted.
    constexpr size_t kPiece = 1u << 20;
    // Not cleared first: the reads fill what is used.
    auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    FileReplacement out(to, false);
    uint64_t at = 0;
    while (size_t got = in->Read(buffer.get(), kPiece)) {
      out.WriteAt(buffer.get(), got, at);
      at += got;
      if (pump) pump();
    }
    out.SetMode(in->info().unix_mode);
    out.Commit();
    return {};
  } catch (const base::Error& e) {
    return Status::Failure(e.what());
  }
}

Status ForceDirectories(const std::string& path) {
  std::string p = ExcludeTrailingPathDelimiter(path);
  if (p.empty()) return Status::Failure("No folder named.");
  if (DirectoryExists(p)) return {};
  std::string parent = ExtractFileDir(p);
  if (!parent.empty() && parent != p) {
    Status above = ForceDirectories(parent);
    if (!above.ok()) return above;
  }
  Status made = fs::MakeDirectory(p);
  return made.ok() || DirectoryExists(p) ? Status() : made;
}

Status KeepAsBackup(const std::string& path) {
  if (!FileExists(path)) return Status::Failure("No file \"" + path + "\" to keep.");
  return CopyFile(path, path + ".bak");
}

namespace {

using FolderId = std::pair<uint64_t, uint64_t>;

// A link where the copy goes is removed first: writing through it could land
// outside the target folder.
bool ClearLink(const std::string& path) { return !fs::IsSymbolicLink(path) || fs::RemoveLink(path).ok(); }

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
  // An unreadable folder must not pass as an empty one copied.
  const DirListing listing = ReadDirectory(from);
  if (!listing.status.ok()) return false;
  bool ok = true;
  for (const DirEntry& e : listing.entries) {
    const std::string src = JoinPath(from, e.name);
    const std::string dst = JoinPath(to, e.name);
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
  if (!source) return Status::Failure("No folder \"" + from + "\" to copy.");
  Status made = ForceDirectories(to);
  if (!made.ok()) return made;
  auto target = DirectoryIdentity(to);
  if (!target) return Status::Failure("No folder \"" + to + "\" to copy into.");
  if (*target == *source) return {};  // already in place
  std::set<FolderId> open{*source};
  if (CopyTree(ExcludeTrailingPathDelimiter(from), ExcludeTrailingPathDelimiter(to), *target, open,
               pump))
    return {};
  return Status::Failure("Cannot copy every file of \"" + from + "\" to \"" + to + "\".");
}

base::DecodedText ReadTextFile(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  // The usual case, UTF-8 without a mark, keeps the buffer as read.
  const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
                      bytes.starts_with("\xFE\xFF");
  if (!marked && base::IsValidUtf8(bytes)) return {std::move(bytes), base::TextEncoding::kUtf8};
  return base::DecodeText(bytes);
}

std::string FileSha256(const std::string& path, const std::function<void()>& pump) {
  const std::unique_ptr<InputFile> in = InputFile::OpenOrThrow(path);
  base::Sha256 sha;
  // Not cleared first: the reads fill what is used, and most files hashed
  // are far smaller than a piece.
  constexpr size_t kPiece = size_t{1} << 20;
  const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
  while (const size_t got = in->Read(piece.get(), kPiece)) {
    sha.Update(piece.get(), got);
    if (pump) pump();
  }
  return base::HexDigest(sha.Finish());
}

}  // namespace platform
