// The release archive is a ZIP file that other people's tools must open on
// any system, so it is written by us to a narrow, well-supported profile:
// Deflate for every entry, UTF-8 names flagged as such, a Unix "made by" host
// so that unzip keeps those names, and zip64 records only where sizes,
// offsets or the entry count need them. Compression runs on worker threads,
// yet the bytes of the archive depend only on the entries and the level.
//
// Memory stays bounded whatever the sizes: files up to a limit are
// compressed whole, larger ones in fixed-size pieces that the workers
// compress side by side and the writer joins, in order, into the entry's one
// Deflate stream, as parallel gzip tools do. A piece's Deflate cannot refer
// back into the piece before it, which costs about 0.1 % of the size at the
// piece size used.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace paquel {

struct ZipEntry {
  std::string name;         // UTF-8, '/' between folders, no leading '/'
  std::string source_path;  // the file whose bytes the entry holds
};

struct ZipOptions {
  // Compressing threads at most, each started only when work finds the
  // others busy; 0 = one per hardware thread.
  unsigned threads = 0;
  // Deflate level, 0..12. libdeflate's 5 makes archives within a few
  // tenths of a percent of Info-ZIP's at its default 6, a quarter faster
  // than its own 6 (bench/RESULTS.md).
  int level = 5;
  // Called on the calling thread after every entry and at least every 100 ms
  // while it waits, so that a window stays live during a long archive.
  std::function<void()> pump;
};

// Writes the entries, in their order, to a new archive that replaces
// archive_path only once it is complete; on failure nothing is left behind
// and an existing archive is kept. Throws base::EFOpenError when a source
// cannot be read (the first such entry in order), base::EFCreateError
// when the archive cannot be written.
void WriteZip(const std::string& archive_path, const std::vector<ZipEntry>& entries,
              const ZipOptions& options = {});

namespace zip_internal {

// The limits at which the format and the memory bound change the way an entry
// is written. Only tests lower them, to reach the zip64 and split paths with
// small files. None of them depends on the thread count, so neither do the
// archive's bytes.
struct ZipLimits {
  uint64_t max_classic_value = 0xFFFFFFFF;   // sizes and offsets from here on are zip64
  uint64_t max_classic_entries = 0xFFFF;     // entry counts from here on are zip64
  uint64_t max_in_memory_size = 64u << 20;   // larger files are compressed in pieces
  uint64_t piece_size = 4u << 20;            // of such a file; changes the bytes of the archive
  uint64_t in_flight_budget = 256u << 20;    // source and Deflate bytes held ahead of the writer
  // Bytes held (twice a file's size) that the writing thread compresses
  // itself before it starts any worker: a release archive of a few small
  // files is written before a thread would have started.
  uint64_t inline_work = 1u << 20;
};

// What a run used, for the tests of the memory bound.
struct ZipStats {
  uint64_t peak_in_flight = 0;  // the most bytes counted against the budget at once
};

ZipStats WriteZipWithLimits(const std::string& archive_path, const std::vector<ZipEntry>& entries,
                            const ZipOptions& options, const ZipLimits& limits);

// Where a raw Deflate stream's last block starts and where the stream ends,
// in bits from its first byte. Throws std::runtime_error unless the data is
// exactly one raw Deflate stream (padded to a whole byte).
struct DeflateEnd {
  uint64_t final_block_bit = 0;
  uint64_t end_bit = 0;
};
DeflateEnd FindDeflateEnd(const uint8_t* data, size_t size);

// The raw Deflate of one piece of a split entry, as the workers make it:
// unless it is the last, its final block is made non-final and an empty
// stored block (zlib's sync flush) brings it to a byte boundary, so that the
// next piece's Deflate can follow it as it is.
std::string DeflatePiece(std::string_view data, int level, bool last);

}  // namespace zip_internal
}  // namespace paquel
