/*
 * Each Add appends a line and a finding slot together, so both vectors stay the same length and
 * FindingAt(i) matches line i.
 */
#include "paquel/checks/pq_string_list.h"

#include "base/strings.h"

namespace paquel {

int TPqStringList::Add(std::string_view text) {
  if (base::Trim(FCodProg).empty())
    lines_.emplace_back(text);
  else
    lines_.push_back(FCodProg + " : " + std::string(text));
  findings_.emplace_back();
  return Count() - 1;
}

int TPqStringList::Add(std::string_view text, Finding finding) {
  const int index = Add(text);
  // Fills the empty slot that the plain Add just appended.
  findings_.back() = std::move(finding);
  return index;
}

}  // namespace paquel
