/*
 * Checks the archive writer from outside. Each test writes source files into a temporary folder,
 * builds an archive through WriteZip or WriteZipWithLimits, and has unzip, bsdtar and Python's
 * zipfile read it back. ReadLayout also parses the central directory and local headers itself, and
 * LimitProblems checks the zip64 markers against the limits in force. Archives written with
 * different thread counts and inline_work settings are compared byte for byte, because the output
 * must depend only on entries, level and limits. The lower tests compare FindDeflateEnd and
 * DeflatePiece with zlib's block-by-block inflate of libdeflate output.
 */
#include "paquel/packaging/zip_writer.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/files.h"
#include "platform/process.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using testsupport::ReadAll;
using testsupport::TempDir;
using zip_internal::ZipLimits;

// The value a classic 32-bit field holds when the real size or offset is in the zip64 extra field
// instead; ReadLayout decides from it whether an entry's values are marked.
constexpr uint32_t kMarker32 = 0xFFFFFFFF;

// The tools print names in the locale's encoding; UTF-8 keeps them comparable.
class Utf8Locale : public ::testing::Environment {
 public:
  // The third argument 1 overwrites any LC_ALL the test process inherited.
  void SetUp() override { ::setenv("LC_ALL", "C.UTF-8", 1); }
};
// gtest takes ownership of the environment and calls SetUp before the first test; the static
// exists only to run this registration at namespace scope.
const auto* const kLocale = ::testing::AddGlobalTestEnvironment(new Utf8Locale);

struct ToolRun {
  int exit_code = -1;
  std::string output;
};

// Every chunk the output callback receives is appended to output. When the process could not
// start, the start error replaces the output, so a failed expectation shows why. The exit code is
// taken from the result either way.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  ToolRun r;
  auto result = platform::RunCaptured(
      program, args, "", [&](std::string_view bytes) { r.output.append(bytes); }, {});
  if (!result.start.ok()) r.output = "not started: " + result.start.message();
  r.exit_code = result.exit_code;
  return r;
}

// Splits on '\n' without yielding a final empty line: "a\n\nb" gives {"a", "", "b"}, "a\n" gives
// {"a"}, and empty text gives no lines. A '\r' stays part of its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Changes only the thread count; the level stays at the default 5.
ZipOptions Threads(unsigned threads) {
  ZipOptions options;
  options.threads = threads;
  return options;
}

// Changes only the level; threads stay 0, one per hardware thread.
ZipOptions Level(int level) {
  ZipOptions options;
  options.level = level;
  return options;
}

// The names in entry order, compared with bsdtar's listing.
std::vector<std::string> NamesOf(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

// Python's reader checks every entry's CRC and bytes against its source, the
// order of the names, the UTF-8 flag, the method and the Unix host.
constexpr char kPythonCheck[] = R"(import sys, zipfile
archive, manifest = sys.argv[1], sys.argv[2]
with open(manifest, encoding='utf-8') as f:
    expected = [line.split('\t') for line in f.read().split('\n') if line]
problems = []
sources = {}
with zipfile.ZipFile(archive) as z:
    bad = z.testzip()
    if bad is not None:
        problems.append('testzip failed at ' + bad)
    names = z.namelist()
    if names != [name for name, _ in expected]:
        problems.append('names differ, first: %r' % names[:5])
    for info, (name, source) in zip(z.infolist(), expected):
        if not info.flag_bits & 0x800:
            problems.append(name + ': no UTF-8 flag')
        if info.compress_type != zipfile.ZIP_DEFLATED:
            problems.append(name + ': method %d' % info.compress_type)
        if info.create_system != 3:
            problems.append(name + ': host %d' % info.create_system)
        if source not in sources:
            with open(source, 'rb') as s:
                sources[source] = s.read()
        if z.read(info) != sources[source]:
            problems.append(name + ': bytes differ')
print('\n'.join(problems[:20]))
sys.exit(1 if problems else 0)
)";

// Runs the three readers over an archive; empty when all accept it.
std::string ToolProblems(const TempDir& t, const std::string& archive, const std::vector<ZipEntry>& entries) {
  // Gets one line per tool that rejects the archive, so the empty string means all of them
  // accepted it.
  std::string problems;
  if (!entries.empty()) {
    // unzip calls an archive without entries empty, with a warning status.
    ToolRun unzip = RunTool("/usr/bin/unzip", {"-t", "-qq", archive});
    if (unzip.exit_code != 0) problems += "unzip -t: " + unzip.output + "\n";
  }
  // bsdtar prints one name per line, and the listing must equal the entry names in order, so
  // reordered or re-encoded names fail here.
  ToolRun bsdtar = RunTool("/usr/bin/bsdtar", {"-tf", archive});
  if (bsdtar.exit_code != 0) {
    problems += "bsdtar -tf: " + bsdtar.output + "\n";
  } else if (Lines(bsdtar.output) != NamesOf(entries)) {
    problems += "bsdtar lists other names: " + bsdtar.output.substr(0, 300) + "\n";
  }
  std::string manifest;
  // One "name TAB source" line per entry, the format the script splits on.
  for (const auto& e : entries) manifest += e.name + "\t" + e.source_path + "\n";
  // The script and manifest are rewritten under check/ on every call, so later calls in the same
  // test overwrite them.
  std::string script = t.Write("check/check.py", kPythonCheck);
  std::string manifest_path = t.Write("check/manifest.txt", manifest);
  // The script exits 1 when it found any problem and prints at most 20 of them.
  ToolRun python = RunTool("/usr/bin/python3", {script, archive, manifest_path});
  if (python.exit_code != 0) problems += "python zipfile: " + python.output + "\n";
  return problems;
}

// --- A reader of the archive's records, to check the fields the tools
// accept whatever their value.

uint64_t Get(const std::string& b, size_t at, int bytes) {
  // ZIP fields are little-endian, so the bytes are read from the highest down, each shifting the
  // earlier ones left: bytes 0x34 0x12 with bytes=2 give 0x1234. b.at throws std::out_of_range
  // past the end, so a truncated record fails the test instead of being read past the string.
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
  return v;
}

// One central directory header. After ReadLayout, size, compressed_size and offset hold the zip64
// values wherever the classic fields were marked.
struct CentralEntry {
  uint16_t made_by = 0, version_needed = 0, flags = 0, method = 0, dos_time = 0, dos_date = 0;
  uint32_t crc = 0, external = 0;
  std::string name;
  bool zip64_sizes = false, zip64_offset = false;
  uint64_t size = 0, compressed_size = 0, offset = 0;
};

// classic_* are the raw end-record fields. count and start are the values actually used, taken
// from the zip64 end record when there is one. size is measured by walking the headers rather than
// read from a record.
struct Layout {
  std::vector<CentralEntry> entries;
  bool zip64_end = false;
  uint64_t classic_count = 0, classic_size = 0, classic_start = 0;
  // From the zip64 end record when there is one.
  uint64_t count = 0, start = 0, size = 0;
  std::vector<std::string> problems;
};

// Expects no archive comment, so the end record must be exactly the last 22 bytes. A zip64 locator
// right before it leads to the zip64 end record. Then count central headers are walked from start,
// and each is checked against its local header. A missing central header, or any problem by the
// time an entry's local header is checked, ends the walk and returns what was read so far.
Layout ReadLayout(const std::string& b) {
  Layout l;
  size_t end = b.size() - 22;
  if (Get(b, end, 4) != 0x06054b50) {
    l.problems.push_back("no end record where a comment-less archive has it");
    return l;
  }
  l.classic_count = Get(b, end + 10, 2);
  l.classic_size = Get(b, end + 12, 4);
  l.classic_start = Get(b, end + 16, 4);
  uint64_t count = l.classic_count, start = l.classic_start;
  // The locator is 20 bytes and sits directly before the end record; its 8-byte field at offset 8,
  // here end - 12, gives the zip64 end record's position.
  if (end >= 20 && Get(b, end - 20, 4) == 0x07064b50) {
    l.zip64_end = true;
    size_t at = Get(b, end - 12, 8);
    // A zip64 end record without extensible data is 56 bytes, so it must end exactly where the
    // locator begins.
    if (Get(b, at, 4) != 0x06064b50 || at + 56 != end - 20) l.problems.push_back("zip64 end record misplaced");
    // The record's own size field leaves out its first 12 bytes: 56 - 12 = 44.
    if (Get(b, at + 4, 8) != 44) l.problems.push_back("zip64 end record size");
    if (Get(b, at + 14, 2) != 45) l.problems.push_back("zip64 end record version needed");
    // Offsets 24 and 32 hold this disk's entry count and the total; a one-disk archive must have
    // them equal.
    if (Get(b, at + 24, 8) != Get(b, at + 32, 8)) l.problems.push_back("zip64 counts differ");
    count = Get(b, at + 32, 8);
    start = Get(b, at + 48, 8);
    // Offset 40 is the directory size and 48 its start; the directory must end exactly where the
    // zip64 end record begins.
    if (start + Get(b, at + 40, 8) != at) l.problems.push_back("zip64 directory size");
  }
  l.count = count;
  size_t p = start;
  // Each header is 46 fixed bytes followed by the name, the extra field and the comment, which is
  // how p advances.
  for (uint64_t i = 0; i < count; ++i) {
    if (Get(b, p, 4) != 0x02014b50) {
      l.problems.push_back("central header " + std::to_string(i) + " missing");
      return l;
    }
    CentralEntry e;
    e.made_by = Get(b, p + 4, 2);
    e.version_needed = Get(b, p + 6, 2);
    e.flags = Get(b, p + 8, 2);
    e.method = Get(b, p + 10, 2);
    e.dos_time = Get(b, p + 12, 2);
    e.dos_date = Get(b, p + 14, 2);
    e.crc = Get(b, p + 16, 4);
    e.compressed_size = Get(b, p + 20, 4);
    e.size = Get(b, p + 24, 4);
    size_t name_len = Get(b, p + 28, 2), extra_len = Get(b, p + 30, 2), comment_len = Get(b, p + 32, 2);
    e.external = Get(b, p + 38, 4);
    e.offset = Get(b, p + 42, 4);
    e.name = b.substr(p + 46, name_len);
    std::string extra = b.substr(p + 46 + name_len, extra_len);
    // The writer marks both sizes together or neither, so a lone marked size is reported.
    e.zip64_sizes = e.size == kMarker32;
    e.zip64_offset = e.offset == kMarker32;
    if (e.zip64_sizes != (e.compressed_size == kMarker32)) l.problems.push_back(e.name + ": one size marked");
    // The zip64 field holds, in this order and only when marked, the size and compressed size (16
    // bytes) and then the offset (8), after a 4-byte header of id 1 and data length. With
    // everything marked that is 24 data bytes in a 28-byte field. Unmarked entries must have no
    // extra field at all.
    size_t wanted = (e.zip64_sizes ? 16 : 0) + (e.zip64_offset ? 8 : 0);
    if (wanted == 0 ? !extra.empty()
                    : (extra.size() != wanted + 4 || Get(extra, 0, 2) != 1 || Get(extra, 2, 2) != wanted)) {
      l.problems.push_back(e.name + ": zip64 field does not hold exactly the marked values");
    } else if (wanted) {
      size_t q = 4;
      if (e.zip64_sizes) {
        e.size = Get(extra, q, 8);
        e.compressed_size = Get(extra, q + 8, 8);
        q += 16;
      }
      if (e.zip64_offset) e.offset = Get(extra, q, 8);
    }
    // 45 is required whenever any zip64 value is present, 20 otherwise.
    if (e.version_needed != (wanted ? 45 : 20))
      l.problems.push_back(e.name + ": version needed " + std::to_string(e.version_needed));

    // The local header must agree with the central one.
    size_t h = e.offset;
    if (Get(b, h, 4) != 0x04034b50) {
      l.problems.push_back(e.name + ": no local header at its offset");
    } else {
      // Local header layout: compressed size at 18, size at 22, name length at 26, extra length at
      // 28, name at 30.
      size_t lname = Get(b, h + 26, 2), lextra = Get(b, h + 28, 2);
      // Whether the local header uses zip64 is judged by its size field alone, and it must match
      // the central header's choice.
      bool local_zip64 = Get(b, h + 22, 4) == kMarker32;
      if (Get(b, h + 4, 2) != e.version_needed || Get(b, h + 6, 2) != e.flags || Get(b, h + 8, 2) != e.method ||
          Get(b, h + 14, 4) != e.crc || b.substr(h + 30, lname) != e.name || local_zip64 != e.zip64_sizes) {
        l.problems.push_back(e.name + ": local header differs from the central one");
      } else if (local_zip64) {
        // A marked local header has a 20-byte extra: id 1, its length, then the size and
        // compressed size. The offset is never repeated there.
        if (lextra != 20 || Get(b, h + 18, 4) != kMarker32 || Get(b, h + 30 + lname, 2) != 1 ||
            Get(b, h + 34 + lname, 8) != e.size || Get(b, h + 42 + lname, 8) != e.compressed_size)
          l.problems.push_back(e.name + ": local zip64 sizes");
      } else if (lextra != 0 || Get(b, h + 18, 4) != e.compressed_size || Get(b, h + 22, 4) != e.size) {
        l.problems.push_back(e.name + ": local sizes");
      }
      // Problems from this entry's central header also count, so the walk stops at the first entry
      // with any fault instead of repeating it.
      if (!l.problems.empty()) return l;
    }
    l.entries.push_back(e);
    p += 46 + name_len + extra_len + comment_len;
  }
  // The directory as walked, which LimitProblems compares with what the end records claim.
  l.start = start;
  l.size = p - start;
  return l;
}

// Every value the limits push out of the classic fields must be marked there.
std::string LimitProblems(const Layout& l, const ZipLimits& limits) {
  // The layout's own problems come first, so a broken archive reports them with any limit errors.
  std::string problems;
  for (const auto& p : l.problems) problems += p + "\n";
  // Sizes at or above the limit must be marked, but smaller ones may be, since split entries can
  // keep zip64 room. The offset must be marked exactly when it reaches the limit, in both
  // directions.
  for (const auto& e : l.entries) {
    bool big_size = e.size >= limits.max_classic_value || e.compressed_size >= limits.max_classic_value;
    if (big_size && !e.zip64_sizes) problems += e.name + ": large size not in zip64 fields\n";
    if (e.zip64_offset != (e.offset >= limits.max_classic_value))
      problems += e.name + ": offset " + std::to_string(e.offset) + " marked wrongly\n";
  }
  // The end record holds what fits and marks the rest, which the zip64 end
  // record then holds.
  const bool many = l.count >= limits.max_classic_entries;
  const bool big_size = l.size >= limits.max_classic_value;
  const bool far_start = l.start >= limits.max_classic_value;
  // The limit is inclusive: with max_classic_entries = 7, an archive of 7 entries must mark the
  // count as 0xFFFF.
  if (l.classic_count != (many ? 0xFFFF : l.count)) problems += "end record count\n";
  if (l.classic_size != (big_size ? kMarker32 : l.size)) problems += "end record directory size\n";
  if (l.classic_start != (far_start ? kMarker32 : l.start)) problems += "end record directory start\n";
  // The zip64 end record must be present exactly when one of the three directory values is marked.
  if (l.zip64_end != (many || big_size || far_start)) problems += "zip64 end record where not needed or missing\n";
  return problems;
}

// --- Fixtures.

std::string RandomBytes(size_t n, unsigned seed) {
  // A seeded mt19937, so the same n and seed give the same bytes on every run; each draw keeps its
  // low 8 bits.
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Repetitive text with CRLF line ends, so it compresses well; the lines vary with i % 97, i % 13
// and the growing i. It is cut to exactly n bytes, possibly mid-line.
std::string TextBytes(size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i)
    s += "procedure TForm" + std::to_string(i % 97) + ".Button" + std::to_string(i % 13) +
         "Click(Sender: TObject);\r\nbegin\r\n  ShowMessage('" + std::to_string(i) + "');\r\nend;\r\n";
  s.resize(n);
  return s;
}

// Entries in the order given, each written under src/ with its entry name as the relative path.
struct Tree {
  std::vector<ZipEntry> entries;
};

Tree MakeTree(const TempDir& t, const std::vector<std::pair<std::string, std::string>>& files) {
  Tree tree;
  for (const auto& [name, bytes] : files) tree.entries.push_back({name, t.Write("src/" + name, bytes)});
  return tree;
}

// Small and varied, out of alphabetical order so that listing order shows.
Tree SmallTree(const TempDir& t) {
  // Five entries, including an empty file, non-ASCII folder names and two files of 100000 and
  // 200000 bytes that the lowered limits in some tests split.
  return MakeTree(t, {{"Programa.exe", RandomBytes(70000, 1) + TextBytes(30000)},
                      {"ayuda/Léame primero.txt", TextBytes(5000)},
                      {"ayuda/vacío.txt", ""},
                      {"bin/日本/módulo.dll", RandomBytes(200000, 2)},
                      {"bin/config.ini", "[Base]\r\nRuta=C:\\Programa\r\n"}});
}

// Sorted, so the comparisons do not depend on the order the directory is listed in.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : platform::ListDirectory(dir)) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

// --- Tests.

TEST(WriteZip, ReadersAcceptATreeOfNestedUnicodeEmptyAndLargeFiles) {
  TempDir t;
  // Both 5 MiB files are far below the default 64 MiB in-memory limit, so every entry is
  // compressed whole, and the total is far below the zip64 limits. Entry 5 is the random file and
  // entry 6 the 5 MiB text.
  Tree tree = MakeTree(t, {{"Léame.txt", TextBytes(1000)},
                           {"bin/Mi Programa.exe", RandomBytes(300000, 3) + TextBytes(300000)},
                           {"bin/Módulos de año/Cañón.dll", RandomBytes(40000, 4)},
                           {"bin/Módulos de año/日本/データ.bin", TextBytes(20000)},
                           {"vacío.txt", ""},
                           {"datos/aleatorio.bin", RandomBytes(5u << 20, 5)},
                           {"datos/texto.txt", TextBytes(5u << 20)},
                           {"a/b/c/d/e/profundo.pas", TextBytes(777)}});
  std::string archive = t.Path("out/Entrega.zip");
  t.MakeDir("out");
  WriteZip(archive, tree.entries);

  EXPECT_EQ(ToolProblems(t, archive, tree.entries), "");
  ToolRun list = RunTool("/usr/bin/bsdtar", {"-tvf", archive});
  EXPECT_EQ(list.exit_code, 0) << list.output;

  // unzip keeps the UTF-8 names and the bytes when it extracts.
  ToolRun extract = RunTool("/usr/bin/unzip", {"-q", archive, "-d", t.Path("extracted")});
  ASSERT_EQ(extract.exit_code, 0) << extract.output;
  for (const auto& e : tree.entries)
    EXPECT_EQ(ReadAll(t.Path("extracted/" + e.name)), ReadAll(e.source_path)) << e.name;

  Layout layout = ReadLayout(ReadAll(archive));
  EXPECT_EQ(LimitProblems(layout, ZipLimits{}), "");
  EXPECT_FALSE(layout.zip64_end);
  for (const auto& e : layout.entries) {
    // The high byte of "made by" is the host system, 3 for Unix. Version 20 and flags of just
    // 0x0800, the UTF-8 bit, show that no entry uses zip64 or other flag bits.
    EXPECT_EQ(e.made_by >> 8, 3) << e.name;
    EXPECT_EQ(e.version_needed, 20) << e.name;
    EXPECT_EQ(e.flags, 0x0800) << e.name;
  }
  // The compressible file shrinks; the random one may grow only by Deflate's
  // block overhead.
  EXPECT_LT(layout.entries[6].compressed_size, layout.entries[6].size / 10);
  // One tenth of a percent of 5 MiB is 5242 bytes of allowed growth.
  EXPECT_LT(layout.entries[5].compressed_size, layout.entries[5].size + layout.entries[5].size / 1000);
}

TEST(WriteZip, SameBytesWhateverTheThreadCount) {
  TempDir t;
  Tree tree = SmallTree(t);
  // Sizes run from 1000 to 31000 bytes by i % 7. The three above 20000 (21000, 26000, 31000) are
  // split, 21000 into three 7001-byte pieces, while the rest are compressed whole.
  for (int i = 0; i < 40; ++i)
    tree.entries.push_back({"extra/f" + std::to_string(i) + ".txt",
                            t.Write("src/extra/f" + std::to_string(i), TextBytes(1000 + 5000 * (i % 7)))});
  // 120000 bytes make 18 pieces, since 17 * 7001 = 119017 falls short.
  tree.entries.push_back({"grande/mixto.bin", t.Write("src/grande", RandomBytes(30000, 7) + TextBytes(90000))});
  // Small enough to split the larger files in several pieces, so that split
  // and whole entries interleave.
  ZipLimits limits;
  limits.max_in_memory_size = 20000;
  limits.piece_size = 7001;
  limits.inline_work = 0;  // every entry on the workers

  std::string reference;
  for (unsigned threads : {1u, 2u, 4u, 8u}) {
    SCOPED_TRACE(threads);
    std::string archive = t.Path("out" + std::to_string(threads) + ".zip");
    zip_internal::WriteZipWithLimits(archive, tree.entries, Threads(threads), limits);
    std::string bytes = ReadAll(archive);
    // The first, one-thread, archive is the reference and the only one checked with the tools. The
    // rest are compared with ==, so a mismatch reports only false instead of printing the
    // archives.
    if (reference.empty()) {
      reference = bytes;
      EXPECT_EQ(ToolProblems(t, archive, tree.entries), "");
    } else {
      EXPECT_TRUE(bytes == reference);
    }
  }
  // The first entries compressed by the writing thread itself, the rest on
  // the workers: the same bytes again.
  limits.inline_work = 100000;
  zip_internal::WriteZipWithLimits(t.Path("inline.zip"), tree.entries, Threads(2), limits);
  EXPECT_TRUE(ReadAll(t.Path("inline.zip")) == reference);
  // With the default limits nothing here is split, so these bytes differ from the reference; the
  // default-limit archives are only compared with each other.
  WriteZip(t.Path("default.zip"), tree.entries, Threads(3));
  WriteZip(t.Path("default1.zip"), tree.entries, Threads(1));
  EXPECT_TRUE(ReadAll(t.Path("default.zip")) == ReadAll(t.Path("default1.zip")));
}

TEST(WriteZip, MoreThan65535EntriesUseTheZip64EndRecords) {
  TempDir t;
  std::vector<std::string> sources;
  // 97 small sources are shared by all 70000 entries, which keeps the archive small. Only the
  // entry count passes its limit, and the Python check reads each source once.
  for (int i = 0; i < 97; ++i) sources.push_back(t.Write("src/s" + std::to_string(i), "contenido " + std::to_string(i)));
  std::vector<ZipEntry> entries;
  const size_t count = 70000;
  for (size_t i = 0; i < count; ++i)
    entries.push_back({"carpeta" + std::to_string(i / 1000) + "/archivo" + std::to_string(i) + ".txt",
                       sources[i % sources.size()]});
  std::string archive = t.Path("muchos.zip");
  WriteZip(archive, entries);

  Layout layout = ReadLayout(ReadAll(archive));
  EXPECT_EQ(LimitProblems(layout, ZipLimits{}), "");
  EXPECT_TRUE(layout.zip64_end);
  EXPECT_EQ(layout.classic_count, 0xFFFFu);
  EXPECT_EQ(layout.count, count);
  EXPECT_EQ(layout.entries.size(), count);
  // Only the count overflows; the rest stays in the classic fields.
  EXPECT_NE(layout.classic_start, kMarker32);
  EXPECT_NE(layout.classic_size, kMarker32);

  EXPECT_EQ(ToolProblems(t, archive, entries), "");
}

// The limits to write with, and whether the zip64 end record, any zip64 offset and any zip64 sizes
// must appear.
struct LimitCase {
  const char* label;
  ZipLimits limits;
  bool zip64_end, zip64_offsets, zip64_sizes;
};

// gtest calls PrintTo to show a parameter, so failures name the case by its label.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.label; }

class WriteZipLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(WriteZipLimits, RecordsMarkWhatPassesTheLimitsAndReadersAcceptThem) {
  const LimitCase& c = GetParam();
  TempDir t;
  // Five entries from SmallTree plus the two below make 7, the count the entry-limit cases are set
  // around.
  Tree tree = SmallTree(t);
  tree.entries.push_back({"grande/aleatorio.bin", t.Write("src/grande", RandomBytes(1500000, 9))});
  tree.entries.push_back({"fin.txt", t.Write("src/fin", TextBytes(3000))});
  std::string archive = t.Path("limites.zip");
  zip_internal::WriteZipWithLimits(archive, tree.entries, Threads(2), c.limits);

  Layout layout = ReadLayout(ReadAll(archive));
  EXPECT_EQ(LimitProblems(layout, c.limits), "");
  EXPECT_EQ(layout.zip64_end, c.zip64_end);
  EXPECT_EQ(std::any_of(layout.entries.begin(), layout.entries.end(), [](auto& e) { return e.zip64_offset; }),
            c.zip64_offsets);
  EXPECT_EQ(std::any_of(layout.entries.begin(), layout.entries.end(), [](auto& e) { return e.zip64_sizes; }),
            c.zip64_sizes);
  // The count is compared here only when the zip64 end record is expected to hold it.
  if (c.zip64_end) {
    EXPECT_EQ(layout.count, tree.entries.size());
  }
  EXPECT_EQ(ToolProblems(t, archive, tree.entries), "");
}

// "entries" and "exactly_the_entry_limit" reach the count limit, 7 >= 3 and 7 >= 7, while limit 8
// stays classic. In "split", Programa.exe, módulo.dll and the 1500000-byte random file are split
// into 300000-byte pieces with no zip64 sizes. With a limit of 1000000, the random file's
// compressed size and fin.txt's later offset both pass it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteZipLimits,
    ::testing::Values(
        LimitCase{"classic", {}, false, false, false},
        // Offsets, sizes and the directory's place all pass the limit.
        LimitCase{"values", {.max_classic_value = 100000}, true, true, true},
        LimitCase{"entries", {.max_classic_entries = 3}, true, false, false},
        LimitCase{"exactly_the_entry_limit", {.max_classic_entries = 7}, true, false, false},
        LimitCase{"below_the_entry_limit", {.max_classic_entries = 8}, false, false, false},
        // Split entries keep room for zip64 sizes whenever the output could
        // reach the limit.
        LimitCase{"split", {.max_in_memory_size = 50000, .piece_size = 300000}, false, false, false},
        LimitCase{"split_zip64", {.max_classic_value = 1000000, .max_in_memory_size = 50000, .piece_size = 300000},
                  true, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Each source is treated by its name's prefix: "ok" names become files of 100000 random bytes,
// "dir" names become folders, and any other name is left missing.
struct FailingSource {
  const char* label;
  std::vector<std::string> sources;  // "-" marks a missing file, "/" a folder
  std::string blamed;                // the one the message must name
  bool old_archive;
};

void PrintTo(const FailingSource& c, std::ostream* os) { *os << c.label; }

class WriteZipFailingSource : public ::testing::TestWithParam<FailingSource> {};

TEST_P(WriteZipFailingSource, ThrowsEFOpenErrorAndLeavesNoArchive) {
  const FailingSource& c = GetParam();
  TempDir t;
  std::vector<ZipEntry> entries;
  for (size_t i = 0; i < c.sources.size(); ++i) {
    std::string name = c.sources[i];
    std::string path = t.Path("src/" + name);
    if (name.rfind("ok", 0) == 0) t.Write("src/" + name, RandomBytes(100000, static_cast<unsigned>(i)));
    if (name.rfind("dir", 0) == 0) t.MakeDir("src/" + name);
    entries.push_back({name, path});
  }
  t.MakeDir("out");
  std::string archive = t.Path("out/r.zip");
  if (c.old_archive) t.Write("out/r.zip", "old archive");
  // A listing of out/ before the write; after each failure it must be unchanged, so no temporary
  // or partial file is left.
  auto before = FilesIn(t.Path("out"));

  // Run with one and with four threads: with workers, reads can happen out of list order, yet the
  // entry named must still be the first failing one in the list.
  for (unsigned threads : {1u, 4u}) {
    try {
      WriteZip(archive, entries, Threads(threads));
      ADD_FAILURE() << "no failure";
    } catch (const base::EFOpenError& e) {
      // The message must contain the failing source's full path.
      EXPECT_NE(std::string(e.what()).find(t.Path("src/" + c.blamed)), std::string::npos) << e.what();
    }
    EXPECT_EQ(FilesIn(t.Path("out")), before);
    if (c.old_archive) {
      EXPECT_EQ(ReadAll(archive), "old archive");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteZipFailingSource,
    ::testing::Values(FailingSource{"missing_only", {"missing"}, "missing", false},
                      FailingSource{"missing_after_good_ones", {"ok1", "ok2", "missing", "ok3"}, "missing", true},
                      FailingSource{"first_in_order_is_named", {"ok1", "missing_a", "ok2", "missing_b"}, "missing_a",
                                    false},
                      FailingSource{"folder", {"ok1", "dir1"}, "dir1", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WriteZip, ArchiveThatCannotBeCreatedThrowsEFCreateError) {
  TempDir t;
  Tree tree = SmallTree(t);
  // A folder occupies this archive path, and the other path's parent does not exist, so neither
  // archive can be created.
  t.MakeDir("a folder.zip");
  for (const std::string& archive : {t.Path("no/such/folder/r.zip"), t.Path("a folder.zip")}) {
    SCOPED_TRACE(archive);
    try {
      WriteZip(archive, tree.entries);
      ADD_FAILURE() << "no failure";
    } catch (const base::EFCreateError& e) {
      EXPECT_NE(std::string(e.what()).find(archive), std::string::npos) << e.what();
    }
  }
  // Only the folder and the sources remain, so neither failure left a file at the top of the
  // temporary folder.
  EXPECT_EQ(FilesIn(t.path()), (std::vector<std::string>{"a folder.zip", "src"}));
}

TEST(WriteZip, ReplacesAnExistingArchiveOnlyWhenComplete) {
  TempDir t;
  Tree tree = SmallTree(t);
  t.MakeDir("out");
  std::string archive = t.Write("out/r.zip", "old archive");
  // Mode 0640 is checked after the write, so the replacing archive must take over the old
  // archive's mode.
  ASSERT_EQ(::chmod(archive.c_str(), 0640), 0);

  int pumps = 0;
  bool old_kept_while_writing = true;
  // Each call reads the archive on disk, so the flag is cleared if a pump runs after the new
  // archive has replaced the old one.
  auto pump = [&] {
    ++pumps;
    old_kept_while_writing = old_kept_while_writing && ReadAll(archive) == "old archive";
  };
  ZipOptions options = Threads(2);
  options.pump = pump;
  WriteZip(archive, tree.entries, options);

  EXPECT_TRUE(old_kept_while_writing);
  // At least one pump per entry, as ZipOptions promises.
  EXPECT_GE(pumps, static_cast<int>(tree.entries.size()));
  EXPECT_EQ(ToolProblems(t, archive, tree.entries), "");
  EXPECT_EQ(testsupport::ModeOf(archive), 0640u);
  // The temporary archive file is gone once it has replaced r.zip.
  EXPECT_EQ(FilesIn(t.Path("out")), (std::vector<std::string>{"r.zip"}));
}

TEST(WriteZip, EmptyListGivesAnEmptyArchive) {
  TempDir t;
  std::string archive = t.Path("vacio.zip");
  WriteZip(archive, {});
  // An archive of no entries is just the 22-byte end record, as there is no comment.
  EXPECT_EQ(ReadAll(archive).size(), 22u);
  EXPECT_EQ(ToolProblems(t, archive, {}), "");
}

// The source's stamp and mode, and the DOS date, time and attribute byte the entry must carry. The
// 0444 case, with no write bit, expects the DOS read-only attribute 0x01.
struct StampCase {
  int year, month, day, hour, minute, second;  // the source's local modification time
  unsigned mode;
  int dos_year, dos_month, dos_day, dos_hour, dos_minute, dos_second;
  uint32_t dos_attributes;
};

TEST(WriteZip, DosTimeAndUnixModeComeFromTheSource) {
  const StampCase cases[] = {
      {2021, 3, 4, 5, 6, 8, 0644, 2021, 3, 4, 5, 6, 8, 0},
      // Two-second resolution.
      {2021, 3, 4, 5, 6, 9, 0755, 2021, 3, 4, 5, 6, 8, 0},
      {1999, 12, 31, 23, 59, 58, 0444, 1999, 12, 31, 23, 59, 58, 0x01},
      // Before MS-DOS dates begin.
      {1975, 6, 1, 12, 0, 0, 0600, 1980, 1, 1, 0, 0, 0, 0},
  };
  TempDir t;
  std::vector<ZipEntry> entries;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const StampCase& c = cases[i];
    std::string path = t.Write("src/f" + std::to_string(i), "x");
    // tm_isdst = -1 lets mktime decide whether daylight saving applies, so the stamp is the given
    // wall-clock time in the test's local zone.
    struct tm tm {};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    tm.tm_isdst = -1;
    // Access and modification times are set to the same instant.
    struct timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    entries.push_back({"f" + std::to_string(i), path});
  }
  std::string archive = t.Path("fechas.zip");
  WriteZip(archive, entries);

  Layout layout = ReadLayout(ReadAll(archive));
  ASSERT_EQ(layout.entries.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const StampCase& c = cases[i];
    const CentralEntry& e = layout.entries[i];
    SCOPED_TRACE(e.name);
    // DOS date bits: 9-15 years since 1980, 5-8 month, 0-4 day. DOS time bits: 11-15 hour, 5-10
    // minute, 0-4 seconds halved. 5:06:09 stores 4 and reads back as 8, and the 1975 stamp reads
    // back as 1980-01-01 00:00:00.
    EXPECT_EQ((e.dos_date >> 9) + 1980, c.dos_year);
    EXPECT_EQ((e.dos_date >> 5) & 0xF, c.dos_month);
    EXPECT_EQ(e.dos_date & 0x1F, c.dos_day);
    EXPECT_EQ(e.dos_time >> 11, c.dos_hour);
    EXPECT_EQ((e.dos_time >> 5) & 0x3F, c.dos_minute);
    EXPECT_EQ((e.dos_time & 0x1F) * 2, c.dos_second);
    // The high 16 bits hold the Unix mode with the regular-file type 0100000, the low ones the DOS
    // attributes: 0755 gives 0100755 << 16.
    EXPECT_EQ(e.external, ((0100000u | c.mode) << 16) | c.dos_attributes);
  }
  ToolRun extract = RunTool("/usr/bin/unzip", {"-q", archive, "-d", t.Path("x")});
  ASSERT_EQ(extract.exit_code, 0) << extract.output;
  // unzip restores the mode from those high bits.
  EXPECT_EQ(testsupport::ModeOf(t.Path("x/f1")), 0755u);
}

TEST(WriteZip, EveryLevelGivesAnArchiveTheReadersAccept) {
  TempDir t;
  Tree tree = SmallTree(t);
  ZipLimits splitting;
  // Programa.exe (100000 bytes) becomes 4 pieces of up to 30000 bytes, and módulo.dll (200000)
  // becomes 7.
  splitting.max_in_memory_size = 50000;
  splitting.piece_size = 30000;
  for (int level : {0, 1, 6, 9, 12}) {
    SCOPED_TRACE(level);
    std::string archive = t.Path("l" + std::to_string(level) + ".zip");
    WriteZip(archive, tree.entries, Level(level));
    EXPECT_EQ(ToolProblems(t, archive, tree.entries), "");
    std::string split = t.Path("s" + std::to_string(level) + ".zip");
    zip_internal::WriteZipWithLimits(split, tree.entries, Level(level), splitting);
    EXPECT_EQ(ToolProblems(t, split, tree.entries), "");
  }
  // Level 0 only stores, so level 9 must make a smaller archive.
  EXPECT_LT(ReadAll(t.Path("l9.zip")).size(), ReadAll(t.Path("l0.zip")).size());
  // 13 is outside 0..12, and the failed call must leave no file behind.
  EXPECT_THROW(WriteZip(t.Path("bad.zip"), tree.entries, Level(13)), std::invalid_argument);
  EXPECT_FALSE(platform::FileExists(t.Path("bad.zip")));
}


// --- Files split in pieces: the Deflate joins and the entries they make.

const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// libdeflate's own raw Deflate of bytes, as a worker gets it before joining.
std::string LibdeflateRaw(std::string_view bytes, int level) {
  // Output is sized by libdeflate's compress bound for the input, then cut to the length compress
  // returns.
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  std::string out(libdeflate_deflate_compress_bound(c, bytes.size()), '\0');
  out.resize(libdeflate_deflate_compress(c, bytes.data(), bytes.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// zlib's reading of a raw Deflate stream, stopping at every block boundary:
// what it decodes, where the last block starts and where the stream ends
// (in bits), and how many bytes are left over after it.
struct ZlibReading {
  // What zlib decoded, the bit positions of the last block's start and the stream's end, the input
  // bytes it left unused, and any error.
  std::string data;
  uint64_t final_block_bit = 0, end_bit = 0;
  size_t left_over = 0;
  std::string error;
};

ZlibReading InflateBlockByBlock(const std::string& deflate) {
  ZlibReading r;
  z_stream z{};
  // A window of -15 bits means raw Deflate with no zlib header or check value; Z_BLOCK makes
  // inflate return at each block boundary.
  if (inflateInit2(&z, -15) != Z_OK) {
    r.error = "inflateInit2";
    return r;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflate.data()));
  z.avail_in = static_cast<uInt>(deflate.size());
  std::string buffer(1 << 16, '\0');
  while (true) {
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    const int status = inflate(&z, Z_BLOCK);
    r.data.append(buffer.data(), buffer.size() - z.avail_out);
    // zlib reports the bits it has not used of the last byte it took.
    const uint64_t at = uint64_t{z.total_in} * 8 - (z.data_type & 7);
    // Z_STREAM_END leaves the loop before the boundary step below, so end_bit comes from an
    // earlier return.
    if (status == Z_STREAM_END) break;
    if (status != Z_OK) {
      r.error = "inflate " + std::to_string(status);
      break;
    }
    // At a block's end: the last block's (64), where the stream ends, or
    // another's, where the next block starts.
    if (z.data_type & 128) (z.data_type & 64 ? r.end_bit : r.final_block_bit) = at;
  }
  // Input after the end of the stream stays unread; left_over greater than 0 means bytes follow
  // the stream.
  r.left_over = z.avail_in;
  inflateEnd(&z);
  return r;
}

// Reads count bits starting at bit, least significant first as Deflate packs them. After a block's
// final bit, two bits give its type: 0 stored, 1 fixed codes, 2 dynamic codes.
unsigned BitsAt(const std::string& bytes, uint64_t bit, unsigned count) {
  unsigned v = 0;
  for (unsigned i = 0; i < count; ++i, ++bit) v |= ((static_cast<unsigned char>(bytes.at(bit / 8)) >> (bit % 8)) & 1) << i;
  return v;
}

struct Sample {
  const char* label;
  std::string bytes;
};

// Contents that make libdeflate choose every kind of block.
std::vector<Sample> DeflateSamples() {
  return {{"empty", ""},
          {"one_byte", "x"},
          {"short_text", "procedure TForm1.Button1Click(Sender: TObject);"},
          {"text", TextBytes(400000)},
          {"random", RandomBytes(150000, 11)},
          {"zeros", std::string(1 << 20, '\0')},
          {"mixed", RandomBytes(70000, 12) + std::string(100000, '\0') + TextBytes(120000) + RandomBytes(3000, 13)}};
}

TEST(FindDeflateEnd, AgreesWithZlibOnEveryKindOfBlock) {
  std::set<unsigned> final_block_types;
  // For every sample and level, zlib must first read libdeflate's stream back unchanged; then
  // FindDeflateEnd must find the same two positions zlib did.
  for (const Sample& sample : DeflateSamples()) {
    for (int level : {0, 1, 6, 12}) {
      SCOPED_TRACE(std::string(sample.label) + ", level " + std::to_string(level));
      const std::string deflate = LibdeflateRaw(sample.bytes, level);
      const ZlibReading zlib = InflateBlockByBlock(deflate);
      ASSERT_EQ(zlib.error, "");
      ASSERT_TRUE(zlib.data == sample.bytes);
      const zip_internal::DeflateEnd end = zip_internal::FindDeflateEnd(U8(deflate), deflate.size());
      EXPECT_EQ(end.final_block_bit, zlib.final_block_bit);
      EXPECT_EQ(end.end_bit, zlib.end_bit);
      // The two type bits that follow the final block's first bit.
      final_block_types.insert(BitsAt(deflate, end.final_block_bit + 1, 2));
    }
  }
  // Stored, fixed-code and dynamic-code blocks were all found last.
  EXPECT_EQ(final_block_types, (std::set<unsigned>{0, 1, 2}));
}

TEST(FindDeflateEnd, RejectsWhatIsNotOneWholeStream) {
  // The "mixed" sample, the last in DeflateSamples.
  const std::string stream = LibdeflateRaw(DeflateSamples().back().bytes, 6);
  // One stored block: a header byte, LEN, NLEN, the bytes.
  const std::string stored = LibdeflateRaw(RandomBytes(1000, 14), 0);
  // 1 + 2 + 2 + 1000 = 1005, so level 0 made a single stored block.
  ASSERT_EQ(stored.size(), 1005u);
  std::string bad_check = stored;
  // Byte 3 is the first byte of NLEN, so flipping its low bit breaks NLEN's complement of LEN.
  bad_check[3] ^= 1;
  const Sample cases[] = {
      {"nothing", ""},
      {"first_byte_only", stream.substr(0, 1)},
      {"cut_in_the_middle", stream.substr(0, stream.size() / 2)},
      {"last_byte_missing", stream.substr(0, stream.size() - 1)},
      {"a_byte_too_many", stream + '\0'},
      {"stored_length_check_broken", bad_check},
      {"stored_bytes_cut", stored.substr(0, stored.size() - 10)},
      {"reserved_block_type", "\x07"},
      {"no_final_block", zip_internal::DeflatePiece(TextBytes(5000), 6, false)},
  };
  for (const Sample& c : cases) {
    EXPECT_THROW(zip_internal::FindDeflateEnd(U8(c.bytes), c.bytes.size()), std::runtime_error) << c.label;
  }
}

TEST(DeflatePiece, PiecesJoinIntoOneStreamWhateverBitTheyEndOn) {
  std::set<uint64_t> end_bits_in_byte;
  for (Sample sample : DeflateSamples()) {
    // At most 150000 bytes per sample, so every level and piece size runs in reasonable time.
    sample.bytes.resize(std::min<size_t>(sample.bytes.size(), 150000));
    for (size_t piece : {1000u, 4097u, 65536u}) {
      for (int level : {0, 1, 6, 12}) {
        SCOPED_TRACE(std::string(sample.label) + ", pieces of " + std::to_string(piece) + ", level " +
                     std::to_string(level));
        // At least one piece, so the empty sample still makes one last piece. 150000 bytes in
        // 4097-byte pieces make 37.
        const size_t count = std::max<size_t>(1, (sample.bytes.size() + piece - 1) / piece);
        std::string joined;
        for (size_t i = 0; i < count; ++i) {
          const std::string part = sample.bytes.substr(i * piece, piece);
          const bool last = i + 1 == count;
          const std::string deflate = zip_internal::DeflatePiece(part, level, last);
          if (last) {
            // The last piece ends the stream as libdeflate ends it.
            EXPECT_TRUE(deflate == LibdeflateRaw(part, level));
          } else {
            // Others end on a byte boundary with an empty stored block.
            ASSERT_GE(deflate.size(), 5u);
            // The empty stored block ends with LEN 0 and NLEN 0xFFFF, its last four bytes.
            EXPECT_EQ(deflate.substr(deflate.size() - 4), std::string("\x00\x00\xFF\xFF", 4));
            const std::string own = LibdeflateRaw(part, level);
            // The bit in the byte where libdeflate's own stream for this piece ended, before
            // DeflatePiece changed it.
            end_bits_in_byte.insert(zip_internal::FindDeflateEnd(U8(own), own.size()).end_bit % 8);
          }
          joined += deflate;
        }
        const ZlibReading zlib = InflateBlockByBlock(joined);
        ASSERT_EQ(zlib.error, "");
        EXPECT_TRUE(zlib.data == sample.bytes);
        // The joined pieces must make one stream that ends at the last byte.
        EXPECT_EQ(zlib.left_over, 0u);
      }
    }
  }
  // The joins covered a piece ending at every bit of a byte, where the empty
  // block's header fits in that byte and where it spills into the next.
  EXPECT_EQ(end_bits_in_byte.size(), 8u);
}

enum class Content { kText, kRandom, kZeros, kMixed };

// Text, random or zero bytes, or a mix of all three, cut to exactly size.
std::string ContentOf(Content kind, size_t size) {
  switch (kind) {
    case Content::kText:
      return TextBytes(size);
    case Content::kRandom:
      return RandomBytes(size, 21);
    case Content::kZeros:
      return std::string(size, '\0');
    case Content::kMixed:
      break;
  }
  std::string s;
  for (unsigned i = 0; s.size() < size; ++i) {
    // Each round adds 5000 to 8908 random bytes with its own seed, a text run 1000 bytes longer
    // than the round before, and 0, 3000 or 6000 zeros.
    s += RandomBytes(5000 + 977 * (i % 5), i) + TextBytes(30000 + 1000 * i) + std::string(3000 * (i % 3), '\0');
  }
  s.resize(size);
  return s;
}

// A file of pieces whole pieces of the split limits' piece size plus extra bytes, compressed at
// level.
struct SplitCase {
  const char* label;
  Content content;
  size_t pieces;  // size = pieces * piece + extra
  size_t extra;
  int level;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }

class WriteZipSplit : public ::testing::TestWithParam<SplitCase> {};

// Small limits so that files of a few hundred kilobytes are split in pieces.
ZipLimits SplitLimits() {
  // The in-memory limit is just above one 65536-byte piece, so any file over 70000 bytes is split;
  // inline_work 0 sends every entry to the workers.
  ZipLimits limits;
  limits.max_in_memory_size = 70000;
  limits.piece_size = 65536;
  limits.inline_work = 0;
  return limits;
}

TEST_P(WriteZipSplit, ReadersAcceptTheJoinedEntryAndItsBytesDoNotDependOnThreads) {
  const SplitCase& c = GetParam();
  const ZipLimits limits = SplitLimits();
  TempDir t;
  // "just_past_the_limit" gives 65536 + 4465 = 70001 bytes, one over the limit, which splits into
  // pieces of 65536 and 4465.
  const size_t size = c.pieces * limits.piece_size + c.extra;
  ASSERT_GT(size, limits.max_in_memory_size);
  Tree tree = MakeTree(t, {{"antes.txt", TextBytes(3000)},
                           {"bin/Grande.exe", ContentOf(c.content, size)},
                           {"después.txt", TextBytes(2000)}});
  ZipOptions options = Level(c.level);
  options.threads = 1;
  const std::string one = t.Path("uno.zip");
  zip_internal::WriteZipWithLimits(one, tree.entries, options, limits);
  EXPECT_EQ(ToolProblems(t, one, tree.entries), "");
  options.threads = 3;
  const std::string three = t.Path("tres.zip");
  zip_internal::WriteZipWithLimits(three, tree.entries, options, limits);
  // One thread against three, compared byte for byte.
  EXPECT_TRUE(ReadAll(one) == ReadAll(three));

  // Pieces cost a little Deflate, a few hundred bytes each at most: each has
  // its own code tables and finds no match in the bytes before it.
  const std::string whole = t.Path("entero.zip");
  // The default limits compress these files whole, which gives the size the split entry is
  // measured against.
  WriteZip(whole, tree.entries, Level(c.level));
  const Layout split_layout = ReadLayout(ReadAll(one));
  const Layout whole_layout = ReadLayout(ReadAll(whole));
  ASSERT_EQ(split_layout.entries.size(), 3u);
  ASSERT_EQ(whole_layout.entries.size(), 3u);
  // "many_pieces" has 40 * 65536 + 777 bytes, 41 pieces, so its entry may be up to 20992 bytes
  // larger.
  const uint64_t pieces = (size + limits.piece_size - 1) / limits.piece_size;
  // The same bytes went in, so the CRCs must match.
  EXPECT_EQ(split_layout.entries[1].crc, whole_layout.entries[1].crc);
  EXPECT_LE(split_layout.entries[1].compressed_size, whole_layout.entries[1].compressed_size + pieces * 512);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteZipSplit,
    ::testing::Values(SplitCase{"just_past_the_limit", Content::kText, 1, 70000 - 65536 + 1, 6},
                      SplitCase{"whole_pieces", Content::kText, 4, 0, 6},
                      SplitCase{"one_byte_in_the_last_piece", Content::kText, 4, 1, 6},
                      SplitCase{"one_byte_short_of_whole_pieces", Content::kText, 5, 65535, 6},
                      SplitCase{"many_pieces", Content::kMixed, 40, 777, 6},
                      SplitCase{"incompressible", Content::kRandom, 6, 3, 6},
                      SplitCase{"zeros", Content::kZeros, 30, 0, 6},
                      SplitCase{"level_0", Content::kMixed, 5, 11, 0},
                      SplitCase{"level_1", Content::kMixed, 5, 11, 1},
                      SplitCase{"level_12", Content::kMixed, 3, 11, 12}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WriteZip, SplitFilesKeepToTheInFlightBudget) {
  TempDir t;
  ZipLimits limits = SplitLimits();
  // 61 pieces of 65536 bytes, the last holding 5.
  Tree tree = MakeTree(t, {{"a.txt", TextBytes(5000)},
                           {"Grande.exe", ContentOf(Content::kMixed, 60 * limits.piece_size + 5)},
                           {"b.txt", TextBytes(7000)}});
  // A piece holds its source bytes and room for their Deflate.
  const uint64_t piece_cost_at_most = 2 * limits.piece_size + limits.piece_size / 64;
  // One budget has room for three pieces; the other is half of one, too small for any.
  for (uint64_t budget : {3 * piece_cost_at_most, piece_cost_at_most / 2}) {
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE("budget " + std::to_string(budget) + ", threads " + std::to_string(threads));
      limits.in_flight_budget = budget;
      const std::string archive = t.Path("r.zip");
      const zip_internal::ZipStats stats = zip_internal::WriteZipWithLimits(archive, tree.entries, Threads(threads), limits);
      // A value above 0 shows that the work was counted against the budget.
      EXPECT_GT(stats.peak_in_flight, 0u);
      // Under a budget too small for one piece, pieces go one at a time.
      EXPECT_LE(stats.peak_in_flight, std::max(budget, piece_cost_at_most));
      EXPECT_EQ(ToolProblems(t, archive, tree.entries), "");
    }
  }
}

TEST(WriteZip, FileThatGrowsPastTheLimitAfterItIsListedIsSplitAsIfListedSo) {
  TempDir t;
  ZipLimits limits = SplitLimits();
  // Room for one entry at a time: the second is listed while the first is
  // compressed, and read only after the first is written.
  limits.in_flight_budget = 1000;
  // 5 * 65536 + 3 bytes, 6 pieces under these limits, where the listed file had 10000 bytes and
  // was below the limit.
  const std::string grown = ContentOf(Content::kMixed, 5 * limits.piece_size + 3);
  Tree tree = MakeTree(t, {{"primero.txt", TextBytes(30000)}, {"crece.bin", TextBytes(10000)}});
  bool grew = false;
  ZipOptions options = Threads(2);
  // The first pump overwrites the small file with the large one, and later calls leave it alone.
  options.pump = [&] {
    if (!grew) t.Write("src/crece.bin", grown);
    grew = true;
  };
  const std::string archive = t.Path("r.zip");
  zip_internal::WriteZipWithLimits(archive, tree.entries, options, limits);
  // Holds only if the pump ran at least once.
  ASSERT_TRUE(grew);
  EXPECT_EQ(ToolProblems(t, archive, tree.entries), "");

  const std::string listed_large = t.Path("grande.zip");
  zip_internal::WriteZipWithLimits(listed_large, tree.entries, Threads(2), limits);
  // The second run finds the large file on disk from the start; equal bytes show that the grown
  // file was split by the size it had when read.
  EXPECT_TRUE(ReadAll(archive) == ReadAll(listed_large));
}

}  // namespace
}  // namespace paquel
