#include "paquel/packaging/path_set.h"

#include "base/strings.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace paquel {
namespace {

// The form places are compared in: one delimiter, one case, no delimiter at
// the end (but the root's own).
std::string Normal(const std::string& path) {
  std::string n = base::UpperCase(path);
  for (char& c : n)
    if (platform::IsPathDelimiter(c)) c = '/';
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

}  // namespace

PathSet::PathSet(std::shared_ptr<platform::LinkResolver> links)
    : links_(links ? std::move(links) : std::make_shared<platform::LinkResolver>()) {}

void PathSet::Add(const std::string& path) {
  if (path.empty()) return;
  Insert(platform::ExpandFileName(path));
  Insert(links_->Resolve(path));
}

void PathSet::Insert(const std::string& path) { places_.insert(Normal(path)); }

bool PathSet::Touches(const std::string& place) const {
  // A place of this set that holds place, or is it: one of its folders.
  for (size_t cut = place.size(); cut != std::string::npos && cut > 0;
       cut = place.rfind('/', cut - 1)) {
    if (places_.count(place.substr(0, cut))) return true;
    if (cut == 0) break;
  }
  if (places_.count("/")) return true;
  // One inside place: it sorts right after place + "/".
  const std::string inside = place == "/" ? place : place + "/";
  auto it = places_.lower_bound(inside);
  return it != places_.end() && it->starts_with(inside);
}

bool PathSet::Overlaps(const PathSet& other) const {
  const PathSet& few = places_.size() <= other.places_.size() ? *this : other;
  const PathSet& many = &few == this ? other : *this;
  for (const std::string& place : few.places_)
    if (many.Touches(place)) return true;
  return false;
}

}  // namespace paquel
