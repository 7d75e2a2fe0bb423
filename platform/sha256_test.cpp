/*
 * Checks base::Sha256 against published digests, fed whole and in 7-byte pieces, and FileSha256
 * against it for a 3 MiB file and for a missing one. The lengths 55, 56 and 64 sit where the final
 * padding needs one block or two.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "platform/files.h"
#include "testsupport/temp_dir.h"

namespace platform {
namespace {

// Feeds text in pieces of piece bytes; substr shortens the last piece. For empty text the loop
// never runs, so Finish sees no input at all.
std::string Digest(std::string_view text, size_t piece) {
  base::Sha256 sha;
  for (size_t i = 0; i < text.size(); i += piece) sha.Update(text.substr(i, piece));
  return base::HexDigest(sha.Finish());
}

// The FIPS 180-2 examples, and lengths around the padding's edges (55, 56
// and 64 bytes), each given whole and in odd pieces.
TEST(Sha256, KnownDigests) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // A piece one byte longer than the text gives one Update with everything.
    EXPECT_EQ(Digest(c.text, c.text.size() + 1), c.digest) << c.text.size() << " bytes whole";
    EXPECT_EQ(Digest(c.text, 7), c.digest) << c.text.size() << " bytes in pieces";
  }
}

TEST(Sha256, OfAFileAndOfNone) {
  testsupport::TempDir dir;
  // 3 × 1048576 'a' bytes plus "fin": 3145731 bytes.
  const std::string path = dir.Write("a.zip", std::string(3 << 20, 'a') + "fin");
  int pumped = 0;
  base::Sha256 sha;
  sha.Update(std::string(3 << 20, 'a') + "fin");
  EXPECT_EQ(FileSha256(path, [&] { ++pumped; }), base::HexDigest(sha.Finish()));
  // The pump must be called at least three times while the file is read.
  EXPECT_GE(pumped, 3);
  // A missing file throws instead of returning a digest.
  EXPECT_THROW(FileSha256(dir.Path("no.zip")), base::EFOpenError);
}

}  // namespace
}  // namespace platform
