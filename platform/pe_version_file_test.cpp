/*
 * Tests ReadPeVersion against images built by MakePeFile: round trips of both versions in PE32 and
 * PE32+ images, the memo's caching, agreement with Python's pefile where it is present, and
 * rejection of damaged, truncated or non-image files. LayoutOf follows an intact image's headers
 * to find offsets, and the small Get and Put helpers read and write little-endian fields there.
 * This lets each damage case change exactly one field of a copy of a good image.
 */
#include "platform/pe_version_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "testsupport/pe_file.h"
#include "testsupport/temp_dir.h"

namespace platform {
namespace {

using testsupport::MakePeFile;
using testsupport::PeFileSpec;
using testsupport::TempDir;
using testsupport::WritePeFile;
using Version = std::array<uint16_t, 4>;

uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  // Little-endian: the loop takes bytes from at+3 down to at, so bytes 78 56 34 12 give
  // 0x12345678.
  for (size_t i = 4; i-- > 0;) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// Where the structures of an image made by MakePeFile lie, found by
// following its headers, so that tests can damage one of them.
struct Layout {
  size_t pe;             // "PE\0\0"
  size_t optional;       // optional header
  size_t directories;    // data directories
  size_t sections;       // section table
  size_t rsrc_header;    // the resource section's header
  size_t rsrc;           // resource tree root
  size_t version_names;  // directory of the version type's names
  size_t version_data;   // data entry of the version block
  size_t fixed;          // fixed version record
  size_t version_end;    // end of the version block
};

Layout LayoutOf(const std::string& b) {
  Layout l{};
  l.pe = Get32(b, 0x3C);
  l.optional = l.pe + 24;
  // The optional header's magic picks where the data directories start: 0x20B, the value the
  // pefile test expects for PE32+, puts them 112 bytes in; anything else puts them 96 bytes in.
  l.directories = l.optional + (Get32(b, l.optional) % 0x10000 == 0x20B ? 112 : 96);
  // The section table follows the optional header, whose size is the 16-bit field at pe + 20, read
  // as the low half of a 32-bit read.
  l.sections = l.optional + Get32(b, l.pe + 20) % 0x10000;
  // Takes the first section header named .rsrc at or after the table.
  l.rsrc_header = b.find(std::string(".rsrc\0\0\0", 8), l.sections);
  l.rsrc = Get32(b, l.rsrc_header + 20);
  // Types are sorted; the version type is the last of the root's entries.
  size_t types = Get32(b, l.rsrc + 12) >> 16;
  // Root entries are 8 bytes each, starting at rsrc + 16. The last entry's second word is its
  // target, with the top bit masked off; the version-type-as-data case below clears that bit.
  l.version_names = l.rsrc + (Get32(b, l.rsrc + 16 + 8 * (types - 1) + 4) & 0x7FFFFFFF);
  // From there, the first entry of the names directory leads to the languages directory, and that
  // directory's first entry leads to the data entry.
  size_t languages = l.rsrc + (Get32(b, l.version_names + 20) & 0x7FFFFFFF);
  l.version_data = l.rsrc + Get32(b, languages + 20);
  // Takes the first occurrence of the fixed record's signature in the image.
  l.fixed = b.find(std::string("\xBD\x04\xEF\xFE", 4));
  // The version block starts 40 bytes before the signature with its 16-bit length, so start plus
  // length gives its end.
  l.version_end = l.fixed - 40 + Get32(b, l.fixed - 40) % 0x10000;
  return l;
}

PeFileSpec Shape(Version file, Version product, bool pe32plus, size_t padding = 0) {
  PeFileSpec shape;
  shape.file_version = file;
  shape.product_version = product;
  shape.pe32plus = pe32plus;
  shape.padding = padding;
  return shape;
}

// Zeros, all ones, and values on either side of 255/256 and 32767/32768, placed in different parts
// of the file and product versions.
const std::vector<std::pair<Version, Version>> kVersions = {
    {{1, 0, 0, 0}, {1, 0, 0, 0}},
    {{23, 0, 4, 7}, {23, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 0, 0, 1}},
    {{65535, 65535, 65535, 65535}, {65535, 0, 65535, 0}},
    {{1, 2, 3, 4}, {4, 3, 2, 1}},
    {{256, 32768, 255, 65534}, {32767, 1, 0x8000, 0x7FFF}},
};

TEST(PeVersion, ReadsBackBothVersionsOfPe32AndPe32Plus) {
  TempDir t;
  int n = 0;
  // 2 widths × 2 paddings × 6 version pairs × 3 extensions give 72 files, and n keeps each name
  // distinct.
  for (bool wide : {false, true})
    for (size_t padding : {size_t{0}, size_t{70000}})
      for (const auto& [file, product] : kVersions)
        for (const char* ext : {".exe", ".dll", ".sdml"}) {
          const std::string name = "p" + std::to_string(n++) + ext;
          const std::string path = WritePeFile(t.Path(name), Shape(file, product, wide, padding));
          auto got = ReadPeVersion(path);
          ASSERT_TRUE(got) << path << (wide ? " PE32+" : " PE32");
          EXPECT_EQ(got->file, file) << path;
          EXPECT_EQ(got->product, product) << path;
        }
}

// Within a memo each path is read once: a file rewritten meanwhile still
// answers its first version; after the memo, the file's own.
TEST(PeVersion, AMemoReadsEachPathOnce) {
  TempDir t;
  const auto [first, product] = kVersions[0];
  const auto [second, other_product] = kVersions[1];
  const std::string path = WritePeFile(t.Path("MGNABCDE.exe"), Shape(first, product, false, 0));
  {
    const PeVersionMemo memo;
    ASSERT_TRUE(ReadPeVersion(path));
    WritePeFile(path, Shape(second, other_product, false, 0));
    EXPECT_EQ(ReadPeVersion(path)->file, first);
    // A missing file is cached as empty too.
    EXPECT_FALSE(ReadPeVersion(t.Path("none.exe")));
  }
  // The memo is gone, so this reads the rewritten file.
  EXPECT_EQ(ReadPeVersion(path)->file, second);
}

TEST(PeVersion, VersionText) {
  EXPECT_EQ(base::VersionText({23, 0, 4, 7}), "23.0.4.7");
  EXPECT_EQ(base::VersionText({65535, 0, 65535, 1}), "65535.0.65535.1");
}

#ifndef _WIN32
// Python's pefile, the independent reader, is at hand on the Linux build
// machine only.
TEST(PeVersion, AgreesWithPefile) {
  const std::string python = "/usr/bin/python3";
  ASSERT_TRUE(FileExists(python)) << python << " is missing; scripts/setup.sh installs python3";
  // Runs python with args and collects standard output and error together; the result is the exit
  // code.
  auto run = [&](const std::vector<std::string>& args, std::string& out) {
    return RunCaptured(python, args, "", [&](std::string_view b) { out.append(b); }, {}).exit_code;
  };
  std::string probe;
  ASSERT_EQ(run({"-c", "import pefile"}, probe), 0)
      << "Python's pefile is missing; scripts/setup.sh installs python3-pefile\n" << probe;

  TempDir t;
  // With -c, sys.argv[1:] holds exactly the image paths appended below, and the script prints one
  // line for each, in this order.
  std::vector<std::string> args = {
      "-c",
      "import sys, pefile\n"
      "for path in sys.argv[1:]:\n"
      "    pe = pefile.PE(path)\n"
      "    f = pe.VS_FIXEDFILEINFO[0]\n"
      "    warnings = [w for w in pe.get_warnings() if not w.startswith('Byte 0x00 makes up')]\n"
      "    print(pe.OPTIONAL_HEADER.Magic, f.FileVersionMS, f.FileVersionLS,\n"
      "          f.ProductVersionMS, f.ProductVersionLS, warnings)\n"};
  std::string want;
  int n = 0;
  for (bool wide : {false, true})
    for (const auto& [file, product] : kVersions) {
      const std::string path =
          WritePeFile(t.Path("p" + std::to_string(n++) + ".exe"), Shape(file, product, wide, 1000));
      args.push_back(path);
      auto got = ReadPeVersion(path);
      ASSERT_TRUE(got) << path;
      // MS packs the first two parts and LS the last two: {23, 0, 4, 7} gives 1507328 and 262151.
      auto ms = [](const Version& v) { return uint32_t{v[0]} << 16 | v[1]; };
      auto ls = [](const Version& v) { return uint32_t{v[2]} << 16 | v[3]; };
      std::ostringstream line;
      // An empty warnings list is expected, printed as [] after the Magic and the four words.
      line << (wide ? 0x20B : 0x10B) << ' ' << ms(got->file) << ' ' << ls(got->file) << ' '
           << ms(got->product) << ' ' << ls(got->product) << " []\n";
      want += line.str();
    }
  std::string out;
  ASSERT_EQ(run(args, out), 0) << out;
  EXPECT_EQ(out, want);
}
#endif

TEST(PeVersion, NothingFromFilesThatAreNotPeImagesWithAVersion) {
  TempDir t;
  const std::string good = MakePeFile(Shape({2, 3, 4, 5}, {2, 0, 0, 0}, false));
  const std::string good64 = MakePeFile(Shape({2, 3, 4, 5}, {2, 0, 0, 0}, true));
  const Layout l = LayoutOf(good);
  const Layout l64 = LayoutOf(good64);
  // The buffer is taken by value, so each case damages its own copy and good stays intact for the
  // checks at the end.
  auto put16 = [](std::string b, size_t at, uint16_t v) {
    Put16(b, at, v);
    return b;
  };
  auto put32 = [](std::string b, size_t at, uint32_t v) {
    Put32(b, at, v);
    return b;
  };
  PeFileSpec no_version;
  no_version.with_version = false;
  // Offset of the target word of the root's second entry: 16 header bytes, one 8-byte entry, then
  // 4 more.
  const size_t version_type = l.rsrc + 16 + 8 + 4;  // the root's second entry, its target
  // Directory targets are relative to the resource root, so this is the value a self-pointing
  // entry stores.
  const uint32_t names_offset = static_cast<uint32_t>(l.version_names - l.rsrc);

  // Each case is either not an image at all, or changes one header or resource field so that it
  // points outside the file, overflows a count, loops or breaks a signature. Every case must yield
  // nothing, and the looping ones must return at all.
  const struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "Just some text, long enough to hold the headers of an image if it were one."},
      {"MZ only", "MZ"},
      {"DOS header only", good.substr(0, 64)},
      {"no version resource", MakePeFile(no_version)},
      {"PE header beyond the end", put32(good, 0x3C, 0xFFFFFFF0)},
      {"NE signature", put16(good, l.pe, 0x454E)},
      {"unknown optional header", put16(good, l.optional, 0x107)},
      {"optional header too short", put16(good, l.pe + 20, 96 + 16)},
      {"two data directories", put32(good, l.directories - 4, 2)},
      {"no resource directory", put32(good, l.directories + 16, 0)},
      {"PE32+ without resource directory", put32(good64, l64.directories + 16, 0)},
      {"resources outside every section", put32(good, l.directories + 16, 0x7FFFF000)},
      {"version block in memory the file does not fill", put32(good, l.rsrc_header + 16, 0x40)},
      {"huge section count", put16(good, l.pe + 6, 0xFFFF)},
      {"huge entry counts", put32(good, l.rsrc + 12, 0xFFFFFFFF)},
      {"huge entry counts of the names", put32(good, l.version_names + 12, 0xFFFFFFFF)},
      {"names directory pointing at itself",
       put32(good, l.version_names + 20, names_offset | 0x80000000)},
      {"names directory pointing at the root", put32(good, l.version_names + 20, 0x80000000)},
      {"version type as data", put32(good, version_type, Get32(good, version_type) & 0x7FFFFFFF)},
      {"no fixed record signature", put32(good, l.fixed, 0)},
      {"version block too short for the fixed record", put32(good, l.version_data + 4, 60)},
  };
  for (const Case& c : cases) {
    const std::string path = t.Write(std::string(c.name) + ".exe", c.bytes);
    EXPECT_EQ(ReadPeVersion(path), std::nullopt) << c.name;
  }
  EXPECT_EQ(ReadPeVersion(t.Path("missing.exe")), std::nullopt);
  EXPECT_EQ(ReadPeVersion(t.MakeDir("folder.exe")), std::nullopt);
  // The damage above is in the right places: the intact files read.
  EXPECT_TRUE(ReadPeVersion(t.Write("good.exe", good)));
  EXPECT_TRUE(ReadPeVersion(t.Write("good64.exe", good64)));
}

TEST(PeVersion, TruncatedFilesGiveNothingOrTheWholeVersion) {
  TempDir t;
  for (bool wide : {false, true}) {
    const PeFileSpec shape = Shape({7, 6, 5, 4}, {3, 2, 1, 0}, wide);
    const std::string good = MakePeFile(shape);
    const Layout l = LayoutOf(good);
    // Cuts every 7 bytes from 0 up, each cut written over the same file name.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
      auto got = ReadPeVersion(t.Write("cut.exe", good.substr(0, cut)));
      // Before the 52 bytes from the signature on are all present, nothing may be read; from the
      // block's end on, the whole version must be read. In between, the reader may answer either
      // way, but never with other numbers.
      if (cut < l.fixed + 52) {
        EXPECT_EQ(got, std::nullopt) << "cut at " << cut;
      } else if (cut >= l.version_end) {
        EXPECT_EQ(got, (base::PeVersion{shape.file_version, shape.product_version})) << "cut at " << cut;
      } else if (got) {
        EXPECT_EQ(*got, (base::PeVersion{shape.file_version, shape.product_version})) << "cut at " << cut;
      }
    }
  }
}

TEST(PeVersion, ACorruptByteGivesNothingOrTheVersionItHolds) {
  TempDir t;
  const PeFileSpec shape = Shape({7, 6, 5, 4}, {3, 2, 1, 0}, false);
  const std::string good = MakePeFile(shape);
  const Layout l = LayoutOf(good);
  const base::PeVersion want{shape.file_version, shape.product_version};
  int read = 0;
  for (size_t at = 0; at < good.size(); ++at) {
    std::string bytes = good;
    // XOR with 0xFF changes every bit of the byte, so each position is really damaged.
    bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
    auto got = ReadPeVersion(t.Write("corrupt.exe", bytes));
    // Only the version numbers themselves may change what is read.
    const bool in_numbers = at >= l.fixed + 8 && at < l.fixed + 24;
    // Damage anywhere may make the read fail; only a successful read is judged.
    if (!got) continue;
    ++read;
    if (in_numbers) {
      EXPECT_NE(*got, want) << "byte " << at;
    } else {
      EXPECT_EQ(*got, want) << "byte " << at;
    }
  }
  // Most bytes of an image (padding, code, other resources) do not matter.
  EXPECT_GT(read, static_cast<int>(good.size() / 2));
}

}  // namespace
}  // namespace platform
