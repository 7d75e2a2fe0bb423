// Rewrites files for ever, for the test that kills it at random moments:
// "file <path>" alternates two large contents through the atomic file
// writer; "zip <archive> <a> <b>" alternates archives of two large files;
// "copies <folder> <a> <b>" copies the two files by turns to four names in
// the folder, flushing them together after each round, as a release's
// copies are.
#include <cstring>
#include <string>

#include "paquel/packaging/zip_writer.h"
#include "platform/file_io.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "file") == 0) {
    const std::string a(8 << 20, 'a'), b(8 << 20, 'b');
    for (unsigned i = 0;; ++i) platform::WriteFileAtomic(argv[2], i % 2 ? b : a);
  }
  if (argc >= 5 && std::strcmp(argv[1], "copies") == 0) {
    const std::string folder = argv[2];
    for (unsigned i = 0;; ++i) {
      platform::FlushTogether together;
      for (int k = 0; k < 4; ++k)
        platform::CopyFile((i + k) % 2 ? argv[4] : argv[3], folder + "/copia" + std::to_string(k) + ".bin")
            .IgnoreFailure();
      together.Flush().IgnoreFailure();
    }
  }
  if (argc >= 5 && std::strcmp(argv[1], "zip") == 0) {
    for (unsigned i = 0;; ++i) paquel::WriteZip(argv[2], {{"datos.bin", i % 2 ? argv[4] : argv[3]}});
  }
  return 2;
}
