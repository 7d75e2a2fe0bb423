// What the simulated toolchain's programs share: a compiled file that
// carries a version given as text.
#pragma once

#include <string>

#include "testsupport/pe_file.h"

namespace toolchain {

// "major.minor.release.build"; missing parts are 0. The major version is the
// product version as well, as the product's projects have it.
inline testsupport::PeFileSpec VersionedPe(const std::string& version) {
  testsupport::PeFileSpec pe;
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    size_t dot = version.find('.', pos);
    std::string part = version.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    pe.file_version[i] = static_cast<uint16_t>(part.empty() ? 0 : std::stoul(part));
    if (dot == std::string::npos) {
      for (int k = i + 1; k < 4; ++k) pe.file_version[k] = 0;
      break;
    }
    pos = dot + 1;
  }
  pe.product_version = {pe.file_version[0], 0, 0, 0};
  return pe;
}

}  // namespace toolchain
