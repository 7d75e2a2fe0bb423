// Every write of a packaging is noted where a check that looks at its folder
// would see it, before it is made and whether or not it succeeds; through a
// link, where the link leads.
#include "paquel/packaging/write_recorder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using Write = std::function<void(WriteRecorder&, const std::string& folder)>;

struct Case {
  const char* name;
  Write write;
};

// Each kind of write, into a given folder.
std::vector<Case> Writes(const std::string& source_file, const std::string& source_folder) {
  const ArchiveWriter zip = [](const std::string& path, const std::vector<ZipEntry>& entries,
                               const ZipOptions& options) { WriteZip(path, entries, options); };
  return {
      {"folder made", [](WriteRecorder& w, const std::string& f) { w.MakeFolder(f).IgnoreFailure(); }},
      {"file copied",
       [=](WriteRecorder& w, const std::string& f) { w.CopyFile(source_file, f + "/a.sdml").IgnoreFailure(); }},
      {"file deleted", [](WriteRecorder& w, const std::string& f) { w.DeleteFile(f + "/a.sdml").IgnoreFailure(); }},
      {"folder copied",
       [=](WriteRecorder& w, const std::string& f) { w.CopyTree(source_folder, f).IgnoreFailure(); }},
      {"archive written",
       [=](WriteRecorder& w, const std::string& f) {
         try {
           w.WriteArchive(zip, f + "/G.zip", {}, {});
         } catch (const std::exception&) {
           // A folder that is missing: the archive fails, the place is noted.
         }
       }},
  };
}

PathSet Of(const std::string& path) {
  PathSet set;
  set.Add(path);
  return set;
}

TEST(WriteRecorder, EveryWriteNotesItsFolder) {
  testsupport::TempDir t;
  const std::string file = t.Write("fuentes/GNA/CGNA/a.sdml", "a");
  for (const Case& c : Writes(file, t.Path("fuentes/GNA/CGNA"))) {
    // Into a folder that is there, and into one that is missing (the writes
    // of files then fail).
    for (const char* folder : {"destino/Ggen/Bin1", "falta/Ggen/Bin1"}) {
      if (std::string(folder).starts_with("destino")) t.MakeDir(folder);
      PathSet written;
      WriteRecorder writes(&written, {});
      c.write(writes, t.Path(folder));
      EXPECT_TRUE(written.Overlaps(Of(t.Path(folder)))) << c.name << " into " << folder;
      // What it read from is not written.
      EXPECT_FALSE(written.Overlaps(Of(file))) << c.name << " into " << folder;
    }
  }
}

TEST(WriteRecorder, WritesWithoutASetStillHappen) {
  testsupport::TempDir t;
  const std::string file = t.Write("fuentes/a.sdml", "a");
  WriteRecorder writes(nullptr, {});
  ASSERT_TRUE(writes.MakeFolder(t.Path("destino/Bin1")).ok());
  ASSERT_TRUE(writes.CopyFile(file, t.Path("destino/Bin1/a.sdml")).ok());
  EXPECT_TRUE(platform::FileExists(t.Path("destino/Bin1/a.sdml")));
  ASSERT_TRUE(writes.DeleteFile(t.Path("destino/Bin1/a.sdml")).ok());
  EXPECT_FALSE(platform::FileExists(t.Path("destino/Bin1/a.sdml")));
}

#ifndef _WIN32
TEST(WriteRecorder, WritesThroughALinkAreNotedWhereItLeads) {
  testsupport::TempDir t;
  const std::string file = t.Write("fuentes/GNA/CGNA/a.sdml", "a");
  // The destination's client folder is a link into another program's folder.
  t.MakeDir("destino/Ggen");
  t.MakeDir("fuentes/GNB");
  ASSERT_EQ(::symlink(t.Path("fuentes/GNB").c_str(), t.Path("destino/Ggen/Bin1").c_str()), 0);
  for (const Case& c : Writes(file, t.Path("fuentes/GNA/CGNA"))) {
    PathSet written;
    WriteRecorder writes(&written, {});
    c.write(writes, t.Path("destino/Ggen/Bin1"));
    EXPECT_TRUE(written.Overlaps(Of(t.Path("fuentes/GNB")))) << c.name;
  }
}
#endif

}  // namespace
}  // namespace paquel
