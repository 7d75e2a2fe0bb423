#include "paquel/packaging/zip_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "base/dates.h"
#include "base/error.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace paquel {
namespace zip_internal {
namespace {

constexpr uint32_t kLocalHeaderSig = 0x04034b50;
constexpr uint32_t kCentralHeaderSig = 0x02014b50;
constexpr uint32_t kZip64EndSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kFlagUtf8 = 1 << 11;
constexpr uint16_t kVersionDeflate = 20;
constexpr uint16_t kVersionZip64 = 45;
// A Unix host, so that unzip takes the names as UTF-8 and applies the mode
// bits; format version 6.3, the first with UTF-8 names.
constexpr uint16_t kVersionMadeBy = (3 << 8) | 63;
// What follows the fixed part of the zip64 end record ("size of record").
constexpr uint64_t kZip64EndRestSize = 44;

// The count is generous so that, while one worker compresses a file of many
// megabytes, the others can get through the many small files behind it
// instead of waiting.
constexpr size_t kEntriesAheadPerThread = 256;
// Pieces of a split file waiting for the writer: enough to keep every
// worker busy while the writer waits for the oldest one.
constexpr size_t kPiecesAheadPerThread = 2;
// An empty stored block after a piece's Deflate: up to three header bits
// and their padding, then LEN and NLEN.
constexpr size_t kSyncMarkerRoom = 5;
constexpr size_t kOutputBuffer = 1u << 20;
constexpr auto kPumpInterval = std::chrono::milliseconds(100);

void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v & 0xFFFFFFFF));
  Put32(out, static_cast<uint32_t>(v >> 32));
}
// A classic 32-bit field, or the marker that sends the reader to zip64.
uint32_t Field32(uint64_t v, bool zip64) { return zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(v); }

// --- Where a Deflate stream ends. libdeflate compresses a whole buffer into
// a finished stream and says neither where its last block starts nor at
// which bit it ends; joining pieces needs both, so the stream is walked block
// by block, decoding the Huffman symbols without producing the data.

[[noreturn]] void BadDeflate(const char* why) { throw std::runtime_error(std::string("Bad Deflate data: ") + why); }

// The stream's bits, least significant first; a refill makes at least 56
// of them available.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Bits past the end read as zeros, until far enough past it that the
  // stream cannot be whole.
  void Refill() {
    if constexpr (std::endian::native == std::endian::little) {
      if (next_ + 8 <= size_) {
        uint64_t word;
        std::memcpy(&word, data_ + next_, 8);
        bits_ |= word << count_;
        next_ += (63 - count_) >> 3;
        count_ |= 56;
        return;
      }
    }
    while (count_ < 56) {
      if (next_ >= size_ + 8) BadDeflate("it runs past its end");
      const uint64_t byte = next_ < size_ ? data_[next_] : 0;
      bits_ |= byte << count_;
      ++next_;
      count_ += 8;
    }
  }
  unsigned available() const { return count_; }
  uint32_t Peek(unsigned n) const { return static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1)); }
  void Drop(unsigned n) {
    bits_ >>= n;
    count_ -= n;
  }
  uint32_t Take(unsigned n) {
    const uint32_t v = Peek(n);
    Drop(n);
    return v;
  }
  uint64_t position() const { return uint64_t{next_} * 8 - count_; }
  // Continues at a byte of the data (a stored block's contents are skipped).
  void SeekByte(uint64_t byte) {
    if (byte > size_) BadDeflate("a stored block runs past its end");
    next_ = static_cast<size_t>(byte);
    bits_ = 0;
    count_ = 0;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;  // counts the zero bytes read past the end too
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

// A canonical Huffman code as a lookup table: the next kTableBits bits of
// the stream find a code of up to that length, or the sub-table that the
// following bits complete a longer code (up to 15 bits) in. An entry holds
// the symbol and the bits to drop for it: its code and, for lengths and
// distances, the extra bits that follow, which a walk skips unread.
class HuffmanTable {
 public:
  static constexpr unsigned kTableBits = 10;
  static constexpr unsigned kSubBits = 15 - kTableBits;

  // False for an over-subscribed code. An incomplete one is accepted as
  // Deflate allows it (one distance code); its unused bit patterns fail
  // when decoded. extra_bits[symbol - first_extra] follow the codes of the
  // symbols from first_extra on.
  bool Build(const uint8_t* lengths, unsigned count, std::span<const uint8_t> extra_bits = {},
             unsigned first_extra = 0) {
    std::array<unsigned, 16> per_length{};
    for (unsigned i = 0; i < count; ++i) ++per_length[lengths[i]];
    per_length[0] = 0;
    int left = 1;
    for (unsigned len = 1; len <= 15; ++len) {
      left = 2 * left - static_cast<int>(per_length[len]);
      if (left < 0) return false;
    }
    std::array<uint32_t, 16> next_code{};
    for (unsigned len = 1, code = 0; len <= 15; ++len) {
      code = (code + per_length[len - 1]) << 1;
      next_code[len] = code;
    }
    primary_.fill(0);
    sub_.clear();
    for (unsigned symbol = 0; symbol < count; ++symbol) {
      const unsigned len = lengths[symbol];
      if (len == 0) continue;
      // Codes are sent from their most significant bit, the reader takes
      // the least significant first: the tables are indexed reversed.
      const uint32_t code = next_code[len]++;
      uint32_t reversed = 0;
      for (unsigned b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
      const unsigned extra =
          symbol >= first_extra && symbol - first_extra < extra_bits.size() ? extra_bits[symbol - first_extra] : 0;
      const uint32_t entry = (symbol << kSymbolShift) | (len + extra);
      if (len <= kTableBits) {
        for (uint32_t i = reversed; i < (1u << kTableBits); i += 1u << len) primary_[i] = entry;
        continue;
      }
      uint32_t& link = primary_[reversed & ((1u << kTableBits) - 1)];
      if (!(link & kLink)) {
        link = kLink | static_cast<uint32_t>((sub_.size() >> kSubBits) << kSymbolShift);
        sub_.resize(sub_.size() + (1u << kSubBits), 0);
      }
      const size_t base = size_t{(link >> kSymbolShift) & kSymbolMask} << kSubBits;
      for (uint32_t i = reversed >> kTableBits; i < (1u << kSubBits); i += 1u << (len - kTableBits))
        sub_[base + i] = entry;
    }
    return true;
  }

  // The next symbol, its code and extra bits dropped; the reader must hold
  // them all.
  unsigned Skip(BitReader& in) const {
    uint32_t entry = primary_[in.Peek(kTableBits)];
    if (entry & kLink)
      entry = sub_[(size_t{(entry >> kSymbolShift) & kSymbolMask} << kSubBits) + (in.Peek(15) >> kTableBits)];
    const unsigned drop = entry & kDropMask;
    if (drop == 0) BadDeflate("a bit pattern outside the code");
    in.Drop(drop);
    return (entry >> kSymbolShift) & kSymbolMask;
  }

 private:
  // The bits to drop come lowest: the walk's critical path is a table
  // load and a shift by what it loaded.
  static constexpr uint32_t kDropMask = 0x3F;  // up to 15 + 13 bits; 0 for no code
  static constexpr unsigned kSymbolShift = 8;  // the symbol, or a link's sub-table
  static constexpr uint32_t kSymbolMask = 0xFFFF;
  static constexpr uint32_t kLink = 1u << 31;
  std::array<uint32_t, 1u << kTableBits> primary_{};
  std::vector<uint32_t> sub_;
};

constexpr uint8_t kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Walks the symbols of one Huffman-coded block up to its end-of-block code.
// The hot loop of the walk: the reader is copied so that its state stays in
// registers, and refilled only when the next code might not be whole in it.
void SkipSymbols(BitReader& reader, const HuffmanTable& literals, const HuffmanTable& distances) {
  constexpr unsigned kLiteralBits = 15 + 5;   // a literal/length code and its extra bits at most
  constexpr unsigned kDistanceBits = 15 + 13;  // a distance code and its extra bits at most
  BitReader in = reader;
  while (true) {
    if (in.available() < kLiteralBits) in.Refill();
    const unsigned symbol = literals.Skip(in);
    if (symbol < 256) continue;
    if (symbol == 256) break;
    if (symbol > 285) BadDeflate("a length code out of range");
    if (in.available() < kDistanceBits) in.Refill();
    if (distances.Skip(in) >= 30) BadDeflate("a distance code out of range");
  }
  reader = in;
}

// The two codes that a dynamic block's header describes.
void ReadDynamicCodes(BitReader& in, HuffmanTable& literals, HuffmanTable& distances) {
  static constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  in.Refill();
  const unsigned literal_count = in.Take(5) + 257;
  const unsigned distance_count = in.Take(5) + 1;
  const unsigned length_code_count = in.Take(4) + 4;
  if (literal_count > 286 || distance_count > 30) BadDeflate("too many codes");
  std::array<uint8_t, 19> code_lengths{};
  for (unsigned i = 0; i < length_code_count; ++i) {
    in.Refill();
    code_lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(in.Take(3));
  }
  HuffmanTable length_code;
  if (!length_code.Build(code_lengths.data(), 19)) BadDeflate("an over-subscribed code-length code");
  std::array<uint8_t, 286 + 30> lengths{};
  const unsigned total = literal_count + distance_count;
  for (unsigned i = 0; i < total;) {
    in.Refill();
    const unsigned symbol = length_code.Skip(in);
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    unsigned repeat = 0;
    uint8_t value = 0;
    if (symbol == 16) {
      if (i == 0) BadDeflate("a repeat with nothing before it");
      value = lengths[i - 1];
      repeat = 3 + in.Take(2);
    } else if (symbol == 17) {
      repeat = 3 + in.Take(3);
    } else {
      repeat = 11 + in.Take(7);
    }
    if (i + repeat > total) BadDeflate("code lengths overflow");
    std::fill_n(lengths.begin() + i, repeat, value);
    i += repeat;
  }
  if (lengths[256] == 0) BadDeflate("no end-of-block code");
  if (!literals.Build(lengths.data(), literal_count, kLengthExtraBits, 257) ||
      !distances.Build(lengths.data() + literal_count, distance_count, kDistanceExtraBits, 0))
    BadDeflate("an over-subscribed code");
}

struct FixedCodes {
  HuffmanTable literals, distances;
  FixedCodes() {
    std::array<uint8_t, 288> lengths{};
    std::fill(lengths.begin(), lengths.begin() + 144, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    std::fill(lengths.begin() + 280, lengths.end(), 8);
    literals.Build(lengths.data(), 288, kLengthExtraBits, 257);
    std::fill(lengths.begin(), lengths.begin() + 30, 5);
    distances.Build(lengths.data(), 30, kDistanceExtraBits, 0);
  }
};

// Ends a piece's Deflate so that the next piece's can follow (see
// DeflatePiece): clears the final block's flag and appends an empty stored
// block at the stream's last bit. The buffer has kSyncMarkerRoom bytes
// beyond size; the new size is returned.
size_t EndWithSyncMarker(uint8_t* data, size_t size) {
  const DeflateEnd end = FindDeflateEnd(data, size);
  data[end.final_block_bit / 8] &= static_cast<uint8_t>(~(1u << (end.final_block_bit % 8)));
  // The stored block's header is three zero bits (not final, type 0), then
  // zeros up to the byte boundary.
  if (end.end_bit % 8) data[end.end_bit / 8] &= static_cast<uint8_t>((1u << (end.end_bit % 8)) - 1);
  size_t n = static_cast<size_t>((end.end_bit + 7) / 8);
  const size_t header_end = static_cast<size_t>((end.end_bit + 3 + 7) / 8);
  while (n < header_end) data[n++] = 0;
  const uint8_t length_fields[4] = {0x00, 0x00, 0xFF, 0xFF};
  std::memcpy(data + n, length_fields, 4);
  return n + 4;
}

struct Bytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

Compressor NewCompressor(int level) {
  Compressor c(libdeflate_alloc_compressor(level), libdeflate_free_compressor);
  if (!c) throw std::bad_alloc();
  return c;
}

// Room for the Deflate of up to n bytes, and a sync marker after it.
size_t DeflateRoom(libdeflate_compressor* compressor, size_t n) {
  return libdeflate_deflate_compress_bound(compressor, n) + kSyncMarkerRoom;
}

// The Deflate of a piece of an entry (all of it when it is whole and last).
void Deflate(libdeflate_compressor* compressor, const uint8_t* in, size_t n, bool last, Bytes& out) {
  const size_t room = DeflateRoom(compressor, n);
  out.data = std::make_unique_for_overwrite<uint8_t[]>(room);
  out.size = libdeflate_deflate_compress(compressor, in, n, out.data.get(), room - kSyncMarkerRoom);
  if (out.size == 0) throw std::logic_error("Deflate output larger than its bound");
  if (!last) out.size = EndWithSyncMarker(out.data.get(), out.size);
}

// What the entry records of its source besides the bytes.
struct FileStamp {
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t external_attributes = 0;
};

FileStamp StampOf(const platform::FileInfo& info) {
  struct tm tm = base::LocalTime(info.modified);
  // MS-DOS dates cover 1980 to 2107; times outside are pinned to the ends.
  if (tm.tm_year < 80) {
    tm = {};
    tm.tm_year = 80;
    tm.tm_mday = 1;
  } else if (tm.tm_year > 207) {
    tm = {};
    tm.tm_year = 207;
    tm.tm_mon = 11;
    tm.tm_mday = 31;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 58;
  }
  FileStamp s;
  s.dos_time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  s.dos_date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // The Unix mode for unzip on the high half; the MS-DOS read-only bit for
  // Windows tools in the low byte.
  constexpr uint32_t kUnixRegularFile = 0100000;
  s.external_attributes = ((kUnixRegularFile | (info.unix_mode & 0777)) << 16) |
                          (info.read_only ? 0x01u : 0u);
  return s;
}

// A source opened for an entry: its bytes, size and stamp.
class SourceFile {
 public:
  explicit SourceFile(const std::string& path)
      : file_(platform::InputFile::OpenOrThrow(path)), stamp_(StampOf(file_->info())) {}
  uint64_t size() const { return file_->info().size; }  // when opened; the file may change
  const FileStamp& stamp() const { return stamp_; }
  // Up to n bytes; 0 only at the end of the file.
  size_t Read(uint8_t* buf, size_t n) { return file_->Read(buf, n); }
  // Up to n bytes from offset, fewer only at the end of the file. Several
  // workers read pieces of one file at once: a positioned read leaves the
  // file's own position alone.
  size_t ReadAt(uint8_t* buf, size_t n, uint64_t offset) {
    size_t got = 0;
    while (got < n) {
      const size_t more = file_->ReadAt(buf + got, n - got, offset + got);
      if (more == 0) break;
      got += more;
    }
    return got;
  }

 private:
  std::unique_ptr<platform::InputFile> file_;
  FileStamp stamp_;
};

// The whole file, unless it holds more than limit bytes: then false, and the
// caller splits it instead.
bool ReadUpTo(SourceFile& file, uint64_t limit, Bytes& out) {
  // One byte more than expected, so that reaching the end needs no guess.
  size_t capacity = static_cast<size_t>(std::min(file.size(), limit)) + 1;
  out.data = std::make_unique_for_overwrite<uint8_t[]>(capacity);
  out.size = 0;
  while (true) {
    if (out.size == capacity) {
      if (out.size > limit) return false;
      size_t grown = static_cast<size_t>(std::min<uint64_t>(uint64_t{capacity} * 2, limit + 1));
      auto bigger = std::make_unique_for_overwrite<uint8_t[]>(grown);
      std::memcpy(bigger.get(), out.data.get(), out.size);
      out.data = std::move(bigger);
      capacity = grown;
    }
    size_t got = file.Read(out.data.get() + out.size, capacity - out.size);
    if (got == 0) return true;
    out.size += got;
  }
}

// Work for the pool's threads. The thread that hands it over owns it and
// must keep it until the pool is stopped.
struct Task {
  Task() = default;
  Task(const Task&) = delete;
  Task(Task&&) = default;  // only before it is handed over
  virtual ~Task() = default;
  virtual void Run(libdeflate_compressor* compressor) = 0;
  bool done = false;  // guarded by the pool's mutex
  std::exception_ptr error;
};

// One entry between the listing and the archive.
struct Slot : Task {
  const ZipEntry* entry = nullptr;
  const ZipLimits* limits = nullptr;
  uint64_t cost = 0;   // its share of the in-flight budget
  bool large = false;  // too large to hold, as listed: the writer splits it
  bool grew = false;   // found too large to hold when read: split as well
  Bytes deflated;
  uint32_t crc = 0;
  uint64_t size = 0;
  FileStamp stamp;

  void Run(libdeflate_compressor* compressor) override {
    SourceFile file(entry->source_path);
    Bytes raw;
    if (!ReadUpTo(file, limits->max_in_memory_size, raw)) {
      grew = true;
      return;
    }
    stamp = file.stamp();
    size = raw.size;
    crc = libdeflate_crc32(0, raw.data.get(), raw.size);
    Deflate(compressor, raw.data.get(), raw.size, true, deflated);
  }
};

// A piece of a split entry: the bytes from offset, up to length (fewer if
// the file has shrunk since it was opened).
struct Piece : Task {
  SourceFile* file = nullptr;
  uint64_t offset = 0;
  size_t length = 0;
  bool last = false;
  Bytes deflated;
  uint32_t crc = 0;
  size_t size = 0;

  void Run(libdeflate_compressor* compressor) override {
    auto raw = std::make_unique_for_overwrite<uint8_t[]>(length);
    size = file->ReadAt(raw.get(), length, offset);
    crc = libdeflate_crc32(0, raw.get(), size);
    Deflate(compressor, raw.get(), size, last, deflated);
  }
};

// Worker threads that run the tasks handed to them, oldest first; the
// calling thread waits for them in the order it writes. The first tasks, up
// to inline_work, run at once on the calling thread; after them a worker is
// started only when a task finds all others busy, so that a small archive
// starts no thread at all and a middling one not one per core.
class CompressorPool {
 public:
  CompressorPool(unsigned max_threads, int level, uint64_t inline_work)
      : max_threads_(max_threads), level_(level), inline_budget_(inline_work) {}
  ~CompressorPool() { Stop(); }
  CompressorPool(const CompressorPool&) = delete;
  CompressorPool& operator=(const CompressorPool&) = delete;

  // cost: what the task holds while it waits (Slot::cost).
  void Submit(Task* task, uint64_t cost) {
    if (workers_.empty() && inline_work_ + cost <= inline_budget_) {
      inline_work_ += cost;
      try {
        if (!inline_compressor_) inline_compressor_ = NewCompressor(level_);
        task->Run(inline_compressor_.get());
      } catch (...) {
        task->error = std::current_exception();
      }
      std::lock_guard lock(mu_);
      task->done = true;
      return;
    }
    bool start;
    {
      std::lock_guard lock(mu_);
      queue_.push_back(task);
      start = idle_ < queue_.size() && workers_.size() < max_threads_;
    }
    if (start) {
      try {
        workers_.emplace_back([this] { Work(); });
        return;
      } catch (...) {
        // The workers already there will do; without any, nothing would.
        if (workers_.empty()) throw;
      }
    }
    work_cv_.notify_one();
  }

  void Wait(const Task& task, const std::function<void()>& pump) {
    std::unique_lock lock(mu_);
    while (!done_cv_.wait_for(lock, kPumpInterval, [&] { return task.done; })) {
      lock.unlock();
      if (pump) pump();
      lock.lock();
    }
  }

 private:
  void Work() {
    Compressor compressor(libdeflate_alloc_compressor(level_), libdeflate_free_compressor);
    std::unique_lock lock(mu_);
    while (true) {
      ++idle_;
      work_cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (stopping_) return;
      Task* task = queue_.front();
      queue_.pop_front();
      lock.unlock();
      try {
        if (!compressor) throw std::bad_alloc();
        task->Run(compressor.get());
      } catch (...) {
        task->error = std::current_exception();
      }
      lock.lock();
      task->done = true;
      done_cv_.notify_one();
    }
  }

  void Stop() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
      queue_.clear();
    }
    work_cv_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
  }

  const unsigned max_threads_;
  const int level_;
  const uint64_t inline_budget_;
  uint64_t inline_work_ = 0;  // done on the calling thread so far
  Compressor inline_compressor_{nullptr, libdeflate_free_compressor};
  std::mutex mu_;
  std::condition_variable work_cv_;
  std::condition_variable done_cv_;
  std::deque<Task*> queue_;
  size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // touched by the submitting thread only
};

// Bytes of sources and Deflate output held ahead of the writer.
class InFlight {
 public:
  explicit InFlight(uint64_t budget) : budget_(budget) {}
  // Whether cost more fits; the first piece of work always does, so that
  // the writer can go on when a single piece exceeds the budget.
  bool Fits(uint64_t cost) const { return bytes_ == 0 || bytes_ + cost <= budget_; }
  void Add(uint64_t cost) {
    bytes_ += cost;
    peak_ = std::max(peak_, bytes_);
  }
  void Remove(uint64_t cost) { bytes_ -= cost; }
  uint64_t peak() const { return peak_; }

 private:
  uint64_t budget_;
  uint64_t bytes_ = 0;
  uint64_t peak_ = 0;
};

// The archive under a temporary name in its folder, put in the target's
// place only when complete, so that neither a failure nor a killed process
// leaves a half archive under the target's name. Like any replaced file, a
// read-only archive is refused, and a replacement keeps the old one's
// permissions.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path) : file_(path, false) { buffer_.reserve(kOutputBuffer); }

  uint64_t position() const { return position_; }

  void Write(const void* data, size_t n) {
    if (buffer_.size() + n > kOutputBuffer) {
      Flush();
      if (n >= kOutputBuffer) {
        file_.WriteAt(data, n, position_);
        position_ += n;
        return;
      }
    }
    buffer_.append(static_cast<const char*>(data), n);
    position_ += n;
  }
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

  // Rewrites bytes already written, for a header whose sizes were unknown.
  void Patch(uint64_t offset, std::string_view bytes) {
    Flush();
    file_.WriteAt(bytes.data(), bytes.size(), offset);
  }

  void Commit() {
    Flush();
    file_.Commit();
  }

 private:
  void Flush() {
    file_.WriteAt(buffer_.data(), buffer_.size(), position_ - buffer_.size());
    buffer_.clear();
  }

  platform::FileReplacement file_;
  std::string buffer_;
  uint64_t position_ = 0;
};

// What the central directory says of an entry.
struct EntryRecord {
  const std::string* name = nullptr;
  uint32_t crc = 0;
  uint64_t size = 0;
  uint64_t compressed_size = 0;
  uint64_t offset = 0;  // of the local header
  FileStamp stamp;
  bool zip64_sizes = false;  // both sizes in zip64 fields, local and central
  uint16_t version_needed = kVersionDeflate;
};

void SetVersionNeeded(EntryRecord& r, const ZipLimits& limits) {
  r.version_needed = (r.zip64_sizes || r.offset >= limits.max_classic_value) ? kVersionZip64 : kVersionDeflate;
}

std::string LocalHeader(const EntryRecord& r) {
  std::string h;
  Put32(h, kLocalHeaderSig);
  Put16(h, r.version_needed);
  Put16(h, kFlagUtf8);
  Put16(h, kMethodDeflate);
  Put16(h, r.stamp.dos_time);
  Put16(h, r.stamp.dos_date);
  Put32(h, r.crc);
  Put32(h, Field32(r.compressed_size, r.zip64_sizes));
  Put32(h, Field32(r.size, r.zip64_sizes));
  Put16(h, static_cast<uint16_t>(r.name->size()));
  Put16(h, r.zip64_sizes ? 20 : 0);
  h += *r.name;
  if (r.zip64_sizes) {
    // A local zip64 field carries both sizes, whichever needed it.
    Put16(h, kZip64ExtraId);
    Put16(h, 16);
    Put64(h, r.size);
    Put64(h, r.compressed_size);
  }
  return h;
}

void AppendCentralHeader(std::string& out, const EntryRecord& r, const ZipLimits& limits) {
  bool zip64_offset = r.offset >= limits.max_classic_value;
  uint16_t zip64_data = static_cast<uint16_t>((r.zip64_sizes ? 16 : 0) + (zip64_offset ? 8 : 0));
  Put32(out, kCentralHeaderSig);
  Put16(out, kVersionMadeBy);
  Put16(out, r.version_needed);
  Put16(out, kFlagUtf8);
  Put16(out, kMethodDeflate);
  Put16(out, r.stamp.dos_time);
  Put16(out, r.stamp.dos_date);
  Put32(out, r.crc);
  Put32(out, Field32(r.compressed_size, r.zip64_sizes));
  Put32(out, Field32(r.size, r.zip64_sizes));
  Put16(out, static_cast<uint16_t>(r.name->size()));
  Put16(out, zip64_data ? static_cast<uint16_t>(zip64_data + 4) : 0);
  Put16(out, 0);  // comment
  Put16(out, 0);  // disk
  Put16(out, 0);  // internal attributes
  Put32(out, r.stamp.external_attributes);
  Put32(out, Field32(r.offset, zip64_offset));
  out += *r.name;
  if (zip64_data) {
    // Only the fields marked above, in the format's fixed order.
    Put16(out, kZip64ExtraId);
    Put16(out, zip64_data);
    if (r.zip64_sizes) {
      Put64(out, r.size);
      Put64(out, r.compressed_size);
    }
    if (zip64_offset) Put64(out, r.offset);
  }
}

// A file too large to hold: compressed in pieces on the workers, joined in
// order into the entry's one Deflate stream as they come. Its local header is
// written first and completed afterwards. The pieces follow from the size
// when the file is opened, never from the thread count; a file that grows
// meanwhile is archived at that size. It holds the file and the pieces, so
// it must outlive the pool's workers, which may still be reading them.
class SplitWriter {
 public:
  SplitWriter(InFlight& in_flight, const ZipLimits& limits, unsigned threads)
      : in_flight_(in_flight), limits_(limits), max_ahead_(size_t{threads} * kPiecesAheadPerThread) {}

  EntryRecord Write(ArchiveFile& out, const ZipEntry& entry, CompressorPool& pool,
                    const std::function<void()>& pump) {
    file_ = std::make_unique<SourceFile>(entry.source_path);
    const uint64_t size = file_->size();
    const uint64_t piece_size = std::max<uint64_t>(limits_.piece_size, 1);
    const uint64_t count = std::max<uint64_t>((size + piece_size - 1) / piece_size, 1);
    const uint64_t room = DeflateRoom(nullptr, static_cast<size_t>(piece_size));
    const uint64_t cost = piece_size + room;

    EntryRecord r;
    r.name = &entry.name;
    r.stamp = file_->stamp();
    r.offset = out.position();
    // The local header cannot grow afterwards, so room for zip64 sizes is
    // kept whenever the output could need it.
    r.zip64_sizes = size >= limits_.max_classic_value || count * room >= limits_.max_classic_value;
    SetVersionNeeded(r, limits_);
    out.Write(LocalHeader(r));

    uint64_t next = 0;
    for (uint64_t i = 0; i < count; ++i) {
      // The piece waited for is taken whatever the budget: entries taken
      // ahead before this file was found too large may hold it all.
      while (next < count && (pieces_.empty() || (pieces_.size() < max_ahead_ && in_flight_.Fits(cost)))) {
        Piece& p = pieces_.emplace_back();
        p.file = file_.get();
        p.offset = next * piece_size;
        p.length = static_cast<size_t>(std::min(piece_size, size - p.offset));
        p.last = ++next == count;
        in_flight_.Add(cost);
        pool.Submit(&p, cost);
      }
      Piece& p = pieces_.front();
      pool.Wait(p, pump);
      if (p.error) std::rethrow_exception(p.error);
      out.Write(p.deflated.data.get(), p.deflated.size);
      r.crc = static_cast<uint32_t>(crc32_combine(r.crc, p.crc, static_cast<z_off_t>(p.size)));
      r.size += p.size;
      r.compressed_size += p.deflated.size;
      in_flight_.Remove(cost);
      pieces_.pop_front();
      if (pump) pump();
    }
    file_.reset();
    out.Patch(r.offset, LocalHeader(r));
    return r;
  }

 private:
  InFlight& in_flight_;
  const ZipLimits& limits_;
  const size_t max_ahead_;
  std::unique_ptr<SourceFile> file_;
  std::deque<Piece> pieces_;
};

EntryRecord WriteCompressed(ArchiveFile& out, const Slot& slot, const ZipLimits& limits) {
  EntryRecord r;
  r.name = &slot.entry->name;
  r.crc = slot.crc;
  r.size = slot.size;
  r.compressed_size = slot.deflated.size;
  r.offset = out.position();
  r.stamp = slot.stamp;
  r.zip64_sizes = r.size >= limits.max_classic_value || r.compressed_size >= limits.max_classic_value;
  SetVersionNeeded(r, limits);
  out.Write(LocalHeader(r));
  out.Write(slot.deflated.data.get(), slot.deflated.size);
  return r;
}

void WriteDirectory(ArchiveFile& out, const std::vector<EntryRecord>& records, const ZipLimits& limits) {
  const uint64_t start = out.position();
  std::string block;
  for (const EntryRecord& r : records) {
    AppendCentralHeader(block, r, limits);
    if (block.size() >= kOutputBuffer) {
      out.Write(block);
      block.clear();
    }
  }
  out.Write(block);
  const uint64_t size = out.position() - start;
  const uint64_t count = records.size();

  const bool zip64_count = count >= limits.max_classic_entries;
  const bool zip64_size = size >= limits.max_classic_value;
  const bool zip64_start = start >= limits.max_classic_value;
  std::string end;
  if (zip64_count || zip64_size || zip64_start) {
    const uint64_t zip64_end_at = out.position();
    Put32(end, kZip64EndSig);
    Put64(end, kZip64EndRestSize);
    Put16(end, kVersionMadeBy);
    Put16(end, kVersionZip64);
    Put32(end, 0);  // this disk
    Put32(end, 0);  // disk of the directory
    Put64(end, count);
    Put64(end, count);
    Put64(end, size);
    Put64(end, start);
    Put32(end, kZip64LocatorSig);
    Put32(end, 0);  // disk of the zip64 end record
    Put64(end, zip64_end_at);
    Put32(end, 1);  // disks in all
  }
  const uint16_t count16 = zip64_count ? 0xFFFF : static_cast<uint16_t>(count);
  Put32(end, kEndSig);
  Put16(end, 0);
  Put16(end, 0);
  Put16(end, count16);
  Put16(end, count16);
  Put32(end, Field32(size, zip64_size));
  Put32(end, Field32(start, zip64_start));
  Put16(end, 0);  // comment
  out.Write(end);
}

}  // namespace

DeflateEnd FindDeflateEnd(const uint8_t* data, size_t size) {
  static const FixedCodes kFixed;
  BitReader in(data, size);
  HuffmanTable literals, distances;  // reused, block after block
  while (true) {
    const uint64_t block = in.position();
    in.Refill();
    const bool final = in.Take(1);
    const unsigned type = in.Take(2);
    if (type == 0) {
      // Stored: from the next byte boundary, LEN and its complement, then
      // LEN bytes as they are.
      const uint64_t start = (in.position() + 7) / 8;
      if (start + 4 > size) BadDeflate("a stored block runs past its end");
      const unsigned length = data[start] | (data[start + 1] << 8);
      const unsigned check = data[start + 2] | (data[start + 3] << 8);
      if (length != (~check & 0xFFFFu)) BadDeflate("a stored block's length does not match its check");
      in.SeekByte(start + 4 + length);
    } else if (type == 1) {
      SkipSymbols(in, kFixed.literals, kFixed.distances);
    } else if (type == 2) {
      ReadDynamicCodes(in, literals, distances);
      SkipSymbols(in, literals, distances);
    } else {
      BadDeflate("a block of the reserved type");
    }
    if (final) {
      const uint64_t end = in.position();
      if ((end + 7) / 8 != size) BadDeflate("it does not end with the data");
      return {block, end};
    }
  }
}

std::string DeflatePiece(std::string_view data, int level, bool last) {
  Compressor compressor = NewCompressor(level);
  Bytes out;
  Deflate(compressor.get(), reinterpret_cast<const uint8_t*>(data.data()), data.size(), last, out);
  return std::string(reinterpret_cast<const char*>(out.data.get()), out.size);
}

ZipStats WriteZipWithLimits(const std::string& archive_path, const std::vector<ZipEntry>& entries,
                            const ZipOptions& options, const ZipLimits& limits) {
  if (options.level < 0 || options.level > 12)
    throw std::invalid_argument("Deflate level out of range: " + std::to_string(options.level));
  for (const ZipEntry& e : entries) {
    if (e.name.size() > 0xFFFF) throw std::invalid_argument("Entry name too long: " + e.name.substr(0, 100));
  }
  const unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  const size_t max_ahead = size_t{threads} * kEntriesAheadPerThread;

  ArchiveFile out(archive_path);
  std::vector<EntryRecord> records;
  records.reserve(entries.size());
  InFlight in_flight(limits.in_flight_budget);
  // Declared before the pool so that the workers are gone before the slots
  // and pieces they work on.
  std::deque<Slot> window;
  SplitWriter split(in_flight, limits, threads);
  CompressorPool pool(threads, options.level, limits.inline_work);

  size_t next = 0;
  std::optional<Slot> candidate;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries are taken ahead while the budget allows, but none past a
    // file to split: its pieces get the workers and the budget to
    // themselves.
    while (next < entries.size() && window.size() < max_ahead && (window.empty() || !window.back().large)) {
      if (!candidate) {
        candidate.emplace();
        candidate->entry = &entries[next];
        candidate->limits = &limits;
        // A source that cannot be examined fails when a worker opens it, so
        // that failures come in listing order.
        if (auto info = platform::GetFileInfo(candidate->entry->source_path)) {
          const uint64_t size = info->size;
          if (size > limits.max_in_memory_size) {
            candidate->large = true;
            candidate->done = true;
          } else {
            candidate->cost = 2 * size;
          }
        }
      }
      if (!in_flight.Fits(candidate->cost)) break;
      Slot& slot = window.emplace_back(std::move(*candidate));
      candidate.reset();
      in_flight.Add(slot.cost);
      ++next;
      if (!slot.large) pool.Submit(&slot, slot.cost);
    }

    Slot& slot = window.front();
    pool.Wait(slot, options.pump);
    if (slot.error) std::rethrow_exception(slot.error);
    if (slot.large || slot.grew) {
      // What it held was given up when it was found too large.
      in_flight.Remove(slot.cost);
      slot.cost = 0;
      records.push_back(split.Write(out, *slot.entry, pool, options.pump));
    } else {
      records.push_back(WriteCompressed(out, slot, limits));
    }
    in_flight.Remove(slot.cost);
    window.pop_front();
    if (options.pump) options.pump();
  }
  WriteDirectory(out, records, limits);
  out.Commit();
  return {in_flight.peak()};
}

}  // namespace zip_internal

void WriteZip(const std::string& archive_path, const std::vector<ZipEntry>& entries, const ZipOptions& options) {
  zip_internal::WriteZipWithLimits(archive_path, entries, options, zip_internal::ZipLimits{});
}

}  // namespace paquel
