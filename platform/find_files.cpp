#include "platform/find_files.h"

#include <set>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

using Visited = std::set<std::pair<uint64_t, uint64_t>>;

void Search(const std::string& path, std::string_view mask, bool recursive, Visited& visited,
            std::vector<std::string>& out, std::vector<std::string>* walked) {
  const std::string dir = IncludeTrailingPathDelimiter(path);
  auto id = DirectoryIdentity(dir);
  if (!id || !visited.insert(*id).second) return;
  if (walked) walked->push_back(path);
  const auto entries = SearchDirectory(dir, mask).entries;
  for (const auto& e : entries)
    if (!e.is_dir) out.push_back(dir + e.name);
  if (!recursive) return;
  for (const auto& e : entries)
    if (e.is_dir) Search(dir + e.name, mask, true, visited, out, walked);
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& dir, std::string_view mask, bool recursive,
                                   std::vector<std::string>* walked) {
  std::vector<std::string> out;
  Visited visited;
  Search(dir, mask, recursive, visited, out, walked);
  return out;
}

}  // namespace platform
