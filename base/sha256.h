// SHA-256, so that a release archive can be verified after it was copied
// elsewhere: the digest written beside it must be the one any other tool
// (sha256sum, Get-FileHash) computes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t n);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // The digest of everything given; the object is spent afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* p);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_;
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // in bytes
};

// Lower-case hexadecimal, as sha256sum prints it.
std::string HexDigest(const std::array<uint8_t, 32>& digest);

// The digest of a file's content; pump, when given, is called between
// pieces. Throws EFOpenError when the file cannot be read.
}  // namespace base
