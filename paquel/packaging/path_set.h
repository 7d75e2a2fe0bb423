// The places a step of a run read or wrote. The checks of a program made
// ahead of its turn keep what they read; each program's packaging keeps what
// it wrote; checks whose places overlap a packaging that ran meanwhile are
// made again, so that they find what they would have found after it.
//
// A place is a file or a folder with everything inside it. Each is kept as
// written (made full) and as it really is (links followed), and compared
// without regard to case: two places overlap when they are one, or one lies
// inside the other. Where in doubt the sets overlap; checks made again cost
// time, never a different result.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/files.h"

namespace paquel {

class PathSet {
 public:
  // links: the run's, shared by the sets of its steps so that each folder on
  // the way to their places is looked at once per run; null: the set's own.
  // A folder taken for no link stays so for the run, which writes only
  // folders and files, never links.
  explicit PathSet(std::shared_ptr<platform::LinkResolver> links = nullptr);

  void Add(const std::string& path);
  // Whether a place of this set and one of other overlap.
  bool Overlaps(const PathSet& other) const;
  bool empty() const { return places_.empty(); }

 private:
  void Insert(const std::string& path);
  // Whether some place of this set is path, lies inside it or holds it.
  bool Touches(const std::string& place) const;

  std::set<std::string> places_;  // upper-cased, "/" between parts, no "/" at the end
  // Follows links, looking at each folder once for the many files in it.
  std::shared_ptr<platform::LinkResolver> links_;
};

}  // namespace paquel
