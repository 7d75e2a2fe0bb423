/*
 * Checks PathSet::Overlaps on real folders of a temporary tree. The cases cover containment either
 * way, letter case, dots, relative paths and empty sets, and, on POSIX only, places reached
 * through symbolic links.
 */
#include "paquel/packaging/path_set.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "platform/files.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

PathSet Of(const std::vector<std::string>& paths) {
  PathSet set;
  for (const std::string& p : paths) set.Add(p);
  return set;
}

TEST(PathSet, PlacesOverlapWhenOneLiesInTheOther) {
  testsupport::TempDir t;
  t.Write("fuentes/GNA/CGNA/UGNA.pas", "x");
  t.MakeDir("fuentes/GNAB");
  // "rel/a" is made full against the current folder, so it lies inside this path.
  const std::string cwd_relative = platform::CurrentDirectory() + "/rel";
  struct Case {
    const char* name;
    std::vector<std::string> read, written;
    bool overlap;
  } cases[] = {
      {"the same file", {t.Path("fuentes/GNA/CGNA/UGNA.pas")}, {t.Path("fuentes/GNA/CGNA/UGNA.pas")}, true},
      {"a file in a folder read", {t.Path("fuentes/GNA")}, {t.Path("fuentes/GNA/CGNA/nuevo.sdml")}, true},
      {"a folder written holding a file read",
       {t.Path("fuentes/GNA/CGNA/UGNA.pas")},
       {t.Path("fuentes")},
       true},
      {"a folder not made yet", {t.Path("fuentes/GNA/CGNA/Win64/Release")}, {t.Path("fuentes/GNA/CGNA/Win64")}, true},
      {"names that begin alike", {t.Path("fuentes/GNA")}, {t.Path("fuentes/GNAB/x.zip")}, false},
      {"side by side", {t.Path("fuentes/GNA/CGNA/UGNA.pas")}, {t.Path("fuentes/GNA/MGNA/x.exe")}, false},
      {"letter case", {t.Path("fuentes/gna")}, {t.Path("FUENTES/GNA/CGNA")}, true},
      {"dots", {t.Path("fuentes/GNAB/../GNA/./CGNA")}, {t.Path("fuentes/GNA/CGNA/UGNA.dfm")}, true},
      {"relative to the current folder", {"rel/a"}, {cwd_relative}, true},
      {"nothing read", {}, {t.Path("fuentes")}, false},
      {"nothing written", {t.Path("fuentes")}, {}, false},
  };
  // Each case is tried both ways round, because Overlaps walks the smaller set and asks the larger
  // one.
  for (const Case& c : cases) {
    EXPECT_EQ(Of(c.read).Overlaps(Of(c.written)), c.overlap) << c.name;
    EXPECT_EQ(Of(c.written).Overlaps(Of(c.read)), c.overlap) << c.name;
  }
}

#ifndef _WIN32
TEST(PathSet, PlacesReachedThroughLinksOverlapWhereTheLinksLead) {
  testsupport::TempDir t;
  t.Write("fuentes/GNA/CGNA/UGNA.pas", "x");
  t.Write("comun/UComun.pas", "x");
  t.MakeDir("destino");
  // A program folder that reaches the destination through a link, and a unit
  // that is a link into it.
  ASSERT_EQ(::symlink(t.Path("destino").c_str(), t.Path("fuentes/GNA/salida").c_str()), 0);
  // This link points to a file that does not exist, yet it still resolves to a place inside
  // destino.
  ASSERT_EQ(::symlink(t.Path("destino/UGNB.pas").c_str(), t.Path("fuentes/GNA/CGNA/UGNB.pas").c_str()), 0);
  // The relative target is taken from the link's own folder, fuentes/GNA/CGNA, so it leads to the
  // tree's comun.
  ASSERT_EQ(::symlink("../../../comun", t.Path("fuentes/GNA/CGNA/comun").c_str()), 0);

  EXPECT_TRUE(Of({t.Path("fuentes/GNA/salida")}).Overlaps(Of({t.Path("destino/Ggen/Bin1")})));
  EXPECT_TRUE(Of({t.Path("fuentes/GNA/CGNA/UGNB.pas")}).Overlaps(Of({t.Path("destino")})));
  // The ".." after the link comun climbs from where the link leads, the tree's root, so the
  // resolved place is fuentes/GNA itself.
  EXPECT_TRUE(Of({t.Path("fuentes/GNA/CGNA/comun/../fuentes/GNA")}).Overlaps(Of({t.Path("fuentes/GNA/x")})));
  EXPECT_TRUE(Of({t.Path("fuentes/GNA/CGNA/comun/UComun.pas")}).Overlaps(Of({t.Path("comun")})));
  // UGNA.pas is a plain file, so neither of its forms lies in destino, even though its neighbour
  // UGNB.pas links there.
  EXPECT_FALSE(Of({t.Path("fuentes/GNA/CGNA/UGNA.pas")}).Overlaps(Of({t.Path("destino")})));
}
#endif

}  // namespace
}  // namespace paquel
