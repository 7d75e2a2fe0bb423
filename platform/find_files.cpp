#include "platform/find_files.h"

#include <set>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

// The folders walked, for a walk that must not enter one twice. Without
// links a walk cannot come back to a folder, so identities are looked up
// only from the first link on (then for every folder walked so far). A
// listing that cannot tell a link from a folder says link.
class Visited {
 public:
  // Whether dir is walked for the first time: the start (which must be a
  // folder), a subfolder, or a folder reached through a link.
  bool Enter(const std::string& dir, bool start, bool through_link) {
    if (start) {
      auto id = DirectoryIdentity(dir);
      return id && ids_.insert(*id).second;
    }
    if (through_link && !tracking_) {
      tracking_ = true;
      for (const std::string& walked : plain_)
        if (auto id = DirectoryIdentity(walked)) ids_.insert(*id);
    }
    if (!tracking_) {
      plain_.push_back(dir);
      return true;
    }
    auto id = DirectoryIdentity(dir);
    return id && ids_.insert(*id).second;
  }

 private:
  bool tracking_ = false;
  std::vector<std::string> plain_;  // the subfolders walked before the first link
  std::set<std::pair<uint64_t, uint64_t>> ids_;
};

void Search(const std::string& path, bool start, bool through_link, std::string_view mask, bool recursive,
            Visited& visited, std::vector<std::string>& out, std::vector<std::string>* walked) {
  const std::string dir = IncludeTrailingPathDelimiter(path);
  if (!visited.Enter(dir, start, through_link)) return;
  if (walked) walked->push_back(path);
  const auto entries = SearchDirectory(dir, mask).entries;
  for (const auto& e : entries)
    if (!e.is_dir) out.push_back(dir + e.name);
  if (!recursive) return;
  for (const auto& e : entries)
    if (e.is_dir) Search(dir + e.name, false, e.link, mask, true, visited, out, walked);
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& dir, std::string_view mask, bool recursive,
                                   std::vector<std::string>* walked) {
  std::vector<std::string> out;
  Visited visited;
  Search(dir, true, false, mask, recursive, visited, out, walked);
  return out;
}

}  // namespace platform
