// The version numbers a compiled program carries in its fixed version record
// (VS_FIXEDFILEINFO), read straight from the PE file's bytes so that no
// Windows call is needed (platform/pe_version_file.h reads them from a path). Works for PE32 and PE32+ images whatever their extension
// (.exe, .dll, .sdml, ...).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace base {

// Each version as major, minor, release, build.
struct PeVersion {
  std::array<uint16_t, 4> file{};
  std::array<uint16_t, 4> product{};

  bool operator==(const PeVersion&) const = default;
};

// Where the image's bytes come from: reads at offsets of a file of a known
// size.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Up to length bytes at offset; 0 at the end. May throw an Error, which
  // counts as a failed read.
  virtual size_t ReadAt(void* out, size_t length, uint64_t offset) = 0;
};

// The fixed version record of the image. Empty when it cannot be read, is
// not a PE image, is truncated or malformed, or carries no version resource
// with a valid fixed record. Reads only the headers and the few resource
// bytes it walks through, so big files cost no more than small ones.
std::optional<PeVersion> ReadPeVersion(ByteSource& source);

// "major.minor.release.build".
std::string VersionText(const std::array<uint16_t, 4>& version);

}  // namespace base
