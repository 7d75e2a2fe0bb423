// The message list of one program: in mass mode every line carries the
// program's prefix (its server program name) and " : ", so the lines of many
// programs can share one report. A line that a placeable check added keeps
// its finding beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paquel/checks/check_rules.h"

namespace paquel {

class TPqStringList {
 public:
  void SetCodProg(std::string value) { FCodProg = std::move(value); }
  const std::string& CodProg() const { return FCodProg; }

  // Adds text, behind the prefix when there is one; answers the new index.
  int Add(std::string_view text);
  // The same for a finding of a placeable check.
  int Add(std::string_view text, Finding finding);
  const std::vector<std::string>& Lines() const { return lines_; }
  // The finding of line i, if it has one.
  const std::optional<Finding>& FindingAt(size_t i) const { return findings_[i]; }
  bool Empty() const { return lines_.empty(); }
  int Count() const { return static_cast<int>(lines_.size()); }

 private:
  std::string FCodProg;
  std::vector<std::string> lines_;
  std::vector<std::optional<Finding>> findings_;  // one per line
};

}  // namespace paquel
