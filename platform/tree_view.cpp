/*
 * Caches directory listings below a root and answers what a path is, its spelling on disk, whether
 * it is a link and a folder's identity from them, asking the file system only once for each folder
 * or path. Each view becomes its thread's current one while it lives and puts the previous one
 * back when destroyed, so views on a thread nest. Split accepts only plain paths strictly below
 * the root; FolderAt lists a folder and indexes its names exactly and upper-cased; KindOf and
 * Resolve check each ancestor by recursion. An empty optional means the view cannot decide.
 */
#include "platform/tree_view.h"

#include "base/strings.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Per thread, the innermost live view; previous_ links back to the ones around it.
thread_local TreeView* current = nullptr;

std::string WithoutTrailingDelimiter(const std::string& path) {
  // A lone "/" is kept; "C:\a\" becomes "C:\a".
  return path.size() > 1 && IsPathDelimiter(path.back()) ? path.substr(0, path.size() - 1) : path;
}

#ifdef _WIN32
// Windows compares names without regard to case by its own table, which
// folds more than ASCII, and drops a name's trailing dots and blanks: such
// names are left to it.
bool FoldsLikeTheSystem(std::string_view name) {
  // Any byte of 0x80 or more, i.e. non-ASCII UTF-8, leaves the comparison to the system.
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return !name.empty() && name.back() != '.' && name.back() != ' ';
}
#endif

}  // namespace

// Views must be destroyed in reverse order of creation on the same thread, or current points at a
// dead view.
TreeView::TreeView(std::string root) : root_(WithoutTrailingDelimiter(root)), previous_(current) {
  current = this;
}

TreeView::~TreeView() { current = previous_; }

TreeView* TreeView::Current() { return current; }

std::optional<std::pair<std::string, std::string>> TreeView::Split(const std::string& path) const {
  // With root "/r": "/r" and "/r/" fail the length check, "/rx/a" fails because no delimiter
  // follows the root, and "/r/a/b" passes.
  if (path.size() <= root_.size() + 1 || path.compare(0, root_.size(), root_) != 0 ||
      path[root_.size()] != kPathDelim)
    return std::nullopt;
  const std::string_view rest = std::string_view(path).substr(root_.size() + 1);
  // Only the plain form: every part a name.
  size_t from = 0;
  // The <= makes a trailing delimiter yield an empty last part, so "a/" and "a//b" are rejected.
  while (from <= rest.size()) {
    size_t end = rest.find(kPathDelim, from);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(from, end - from);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
#ifdef _WIN32
    // On Windows a part holding '/' or ':' is not a plain name.
    if (part.find('/') != std::string_view::npos || part.find(':') != std::string_view::npos) return std::nullopt;
#endif
    from = end + 1;
  }
  // "/r/a/b" splits into "/r/a" and "b".
  const size_t cut = path.rfind(kPathDelim);
  return std::make_pair(path.substr(0, cut), path.substr(cut + 1));
}

const TreeView::Folder* TreeView::FolderAt(const std::string& dir) {
  // Only the root or a path that Split accepts is ever listed.
  if (dir != root_ && !Split(dir)) return nullptr;
  // try_emplace lists a folder only on first use; a failed listing is kept too, with its status.
  auto [it, made] = folders_.try_emplace(dir);
  Folder& f = it->second;
  if (made) {
    f.listing = fs::SearchDirectory(dir, "*");
    for (size_t i = 0; i < f.listing.entries.size(); ++i) {
      // emplace keeps the first index for a repeated key, so of two names that differ only in case
      // the folded map points to the earlier.
      f.exact.emplace(f.listing.entries[i].name, i);
      f.folded.emplace(base::UpperCase(f.listing.entries[i].name), i);
    }
  }
  return &f;
}

// Exact match first; on Windows then an upper-cased match, and when neither is found, unsure is
// set for names whose matching the system could decide differently.
const DirEntry* TreeView::Find(const Folder& folder, const std::string& name, bool& unsure) const {
  unsure = false;
  if (auto it = folder.exact.find(name); it != folder.exact.end()) return &folder.listing.entries[it->second];
#ifdef _WIN32
  if (auto it = folder.folded.find(base::UpperCase(name)); it != folder.folded.end())
    return &folder.listing.entries[it->second];
  unsure = !FoldsLikeTheSystem(name);
#endif
  return nullptr;
}

std::optional<TreeView::Kind> TreeView::KindOf(const std::string& path) {
  const auto split = Split(path);
  if (!split) return std::nullopt;
  const auto& [dir, name] = *split;
  // Every ancestor is checked first: a link or an undecidable one makes the answer unknown, a file
  // or a missing one means nothing can be there.
  if (dir != root_) {
    const std::optional<Kind> above = KindOf(dir);
    if (!above || *above == Kind::kOther) return std::nullopt;
    if (*above != Kind::kFolder) return Kind::kNothing;
  }
  const Folder* folder = FolderAt(dir);
  if (!folder || !folder->listing.status.ok()) return std::nullopt;
  bool unsure = false;
  const DirEntry* e = Find(*folder, name, unsure);
  if (unsure) return std::nullopt;
  if (!e) return Kind::kNothing;
  // A link is kOther whatever it points to.
  if (e->link) return Kind::kOther;
  return e->plain_file ? Kind::kPlainFile : e->is_dir ? Kind::kFolder : Kind::kOther;
}

const DirListing* TreeView::Listing(const std::string& dir) {
  // Drops a trailing delimiter so "dir/" and "dir" share one cache entry.
  const Folder* folder = FolderAt(WithoutTrailingDelimiter(dir));
  return folder ? &folder->listing : nullptr;
}

// Three outcomes: empty means undecidable, an empty inner value means nothing matches, otherwise
// the path with each name spelled as listed.
std::optional<std::optional<std::string>> TreeView::Resolve(const std::string& path) {
  const std::optional<Kind> kind = KindOf(path);
  if (!kind) return std::nullopt;
  // A path that exists is returned as given.
  if (*kind != Kind::kNothing) return std::optional<std::string>(path);
  const auto split = Split(path);
  // Holds here: KindOf gave a value, and it does that only after Split succeeded.
  const auto& [dir, name] = *split;
  std::string resolved_dir = dir;
  if (dir != root_) {
    const auto above = Resolve(dir);
    if (!above) return std::nullopt;
    if (!*above) return std::optional<std::string>();
    resolved_dir = **above;
  }
  const Folder* folder = FolderAt(resolved_dir);
  if (!folder || !folder->listing.status.ok()) return std::nullopt;
  // Matched without regard to case on every platform: "/r/SRC" with "src" on disk gives "/r/src".
  const auto it = folder->folded.find(base::UpperCase(name));
  if (it == folder->folded.end()) return std::optional<std::string>();
  return std::optional<std::string>(resolved_dir + kPathDelim + folder->listing.entries[it->second].name);
}

bool TreeView::IsLink(const std::string& path) {
  const std::optional<Kind> kind = KindOf(path);
  // Any decided kind but kOther cannot be a link; only kOther or an undecided path asks the file
  // system, once per path.
  if (kind && *kind != Kind::kOther) return false;
  auto [it, made] = links_.try_emplace(path);
  if (made) it->second = fs::IsSymbolicLink(path);
  return it->second;
}

// Cached per folder string, an absent identity included.
std::optional<std::pair<uint64_t, uint64_t>> TreeView::Identity(const std::string& dir) {
  auto [it, made] = identities_.try_emplace(dir);
  if (made) it->second = fs::DirectoryIdentity(dir);
  return it->second;
}

}  // namespace platform
