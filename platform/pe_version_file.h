// The version record of a compiled program on disk (see base/pe_version.h).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "base/pe_version.h"

namespace platform {

// Empty also when path cannot be opened or is not a regular file: a pipe or
// device could block or never end.
std::optional<base::PeVersion> ReadPeVersion(const std::string& path);

// While one lives on a thread, ReadPeVersion reads each path once and
// answers again from memory: for a step that asks the same compiled
// programs' versions again and again and writes none of them.
class PeVersionMemo {
 public:
  PeVersionMemo();
  ~PeVersionMemo();
  PeVersionMemo(const PeVersionMemo&) = delete;
  PeVersionMemo& operator=(const PeVersionMemo&) = delete;

 private:
  friend std::optional<base::PeVersion> ReadPeVersion(const std::string& path);
  std::unordered_map<std::string, std::optional<base::PeVersion>> versions_;
  PeVersionMemo* previous_;
};

}  // namespace platform
