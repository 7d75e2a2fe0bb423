// One view of a tree's names for checks that read it and write nothing:
// each folder below the root is listed once, the first time it is asked
// about, and every question of existence, kind and letter case about a path
// below the root is answered from that listing instead of a look at the
// path itself. On the users' machines every look goes through NTFS and the
// antivirus' filter drivers; a program's checks ask the same few dozen
// places again and again.
//
// While a TreeView lives, the file-system questions of the thread that made
// it (FileExists, PlainFileExists, KindOfEntry, DirectoryExists,
// DirectoryIdentity, the folder listings and the letter-case resolution) go
// through it; other threads are not affected. What is written below the
// root while it lives is not seen, so it lives only as long as the checks of
// one program. Paths it cannot answer for (outside the root, not in their
// plain form, a folder it may not list, a link) go to the system as before.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace platform {

class TreeView {
 public:
  // root: a full path, the folder whose tree is viewed.
  explicit TreeView(std::string root);
  ~TreeView();
  TreeView(const TreeView&) = delete;
  TreeView& operator=(const TreeView&) = delete;

  // The view the calling thread asks through; null when there is none.
  static TreeView* Current();

  // kOther: a link, a device, or what the listing cannot tell about.
  enum class Kind { kNothing, kPlainFile, kFolder, kOther };
  // What is at path, as its folder's listing tells; nothing when the view
  // cannot tell.
  std::optional<Kind> KindOf(const std::string& path);
  // The listing of a folder at or below the root; null when the view cannot
  // tell (the system is then asked).
  const DirListing* Listing(const std::string& dir);
  // The path of what exists at path or, failing that, in another letter
  // case (the first such name in listing order, part by part); nothing when
  // nothing does. Unset when the view cannot tell.
  std::optional<std::optional<std::string>> Resolve(const std::string& path);
  // A folder's identity, and whether path is a link: looked up once, also
  // outside the root.
  std::optional<std::pair<uint64_t, uint64_t>> Identity(const std::string& dir);
  bool IsLink(const std::string& path);

 private:
  struct Folder {
    DirListing listing;
    std::unordered_map<std::string, size_t> exact;
    std::unordered_map<std::string, size_t> folded;  // the first name of each folded form
  };
  // The folder and the name of a path strictly below the root, in plain
  // form; nothing when it is not one.
  std::optional<std::pair<std::string, std::string>> Split(const std::string& path) const;
  const Folder* FolderAt(const std::string& dir);
  const DirEntry* Find(const Folder& folder, const std::string& name, bool& unsure) const;

  std::string root_;
  std::unordered_map<std::string, Folder> folders_;
  std::map<std::string, std::optional<std::pair<uint64_t, uint64_t>>> identities_;
  std::unordered_map<std::string, bool> links_;
  TreeView* previous_;
};

}  // namespace platform
