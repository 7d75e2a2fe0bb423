/*
 * Tests the structure-check helpers one by one on temporary folders. It covers counting,
 * destination folders by module, which release folder is chosen, the letter case of release files,
 * and reading the client program's version without writing beside it.
 */
#include "paquel/checks/structure_checks.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "testsupport/pe_file.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

TEST(CountOccurences, NonOverlappingWithRegardToCase) {
  // The lower-case occurrence in the middle does not count, leaving two.
  EXPECT_EQ(CountOccurences("InicializaServer", "InicializaServer();\ninicializaserver();InicializaServer"), 2);
  // The second match must start after the first, so "aaa" holds only one.
  EXPECT_EQ(CountOccurences("aa", "aaaa"), 2);
  EXPECT_EQ(CountOccurences("aa", "aaa"), 1);
  EXPECT_EQ(CountOccurences("", "abc"), 0);
}

TEST(GenerarRutaDestino, FoldersByModule) {
  struct Case {
    const char* modulo;
    const char* destino;
    const char* sdml;
    const char* serv;
  } cases[] = {  // below the destination, in the system's own delimiters
      {"GN", "/rel", "/Ggen/Bin1", "/Servidores/Ggen/Bin"},
      {"gn", "/rel/", "/Ggen/Bin1", "/Servidores/Ggen/Bin"},
      {"AR", "/rel", "/Rivu/AR/bin1", "/Servidores/Rivu/AR/bin"},
      {"rh", "/rel", "/Rivu/rh/bin1", "/Servidores/Rivu/rh/bin"},
  };
  for (const auto& c : cases) {
    // serv starts as "kept" so that the call with pBoSoloSdml can show it is left alone.
    std::string sdml, serv = "kept";
    GenerarRutaDestino(c.modulo, c.destino, sdml, serv, false);
    // The destination's own part stays as given; only the part added below it uses the system's
    // delimiters.
    EXPECT_EQ(sdml, "/rel" + platform::NativePath(c.sdml));
    EXPECT_EQ(serv, "/rel" + platform::NativePath(c.serv));
    serv = "kept";
    GenerarRutaDestino(c.modulo, c.destino, sdml, serv, true);
    EXPECT_EQ(serv, "kept");
  }
}

TEST(ObtenerRutaRelease, Win64BeforeWin32AndNothingWithoutEither) {
  TempDir t;
  t.MakeDir("a/Win64/Release");
  t.MakeDir("a/Win32/Release");
  t.MakeDir("b/Win32/Release");
  // Win32 without Release counts as no release folder.
  t.MakeDir("c/Win32");
  EXPECT_EQ(ObtenerRutaRelease(t.Path("a")), t.Path("a/Win64/Release"));
  EXPECT_EQ(ObtenerRutaRelease(t.Path("b")), t.Path("b/Win32/Release"));
  EXPECT_EQ(ObtenerRutaRelease(t.Path("c")), "");
}

TEST(ReleaseFile, AsOnTheDiskAndNoneWithoutTheReleaseFolder) {
  TempDir t;
  t.Write("Win32/Release/MGNABCDE.exe", "x");
  const std::string release = t.Path("Win32/Release");
#ifndef _WIN32  // Windows finds a file whatever the case of its name
  // The file's name comes back in its case on the disk.
  EXPECT_EQ(ReleaseFile(release, "mgnabcde.EXE"), t.Path("Win32/Release/MGNABCDE.exe"));
#endif
  // A name with no file behind it is still joined to the folder.
  EXPECT_EQ(ReleaseFile(release, "MGNABCDES.exe"), t.Path("Win32/Release/MGNABCDES.exe"));
  // Nothing at the root of the drive stands in for a missing release folder.
  EXPECT_EQ(ReleaseFile("", "MGNABCDE.exe"), "");
}

TEST(ObtenerVersionSdml, ReadsTheClientProgramWithoutCopies) {
  TempDir t;
  testsupport::PeFileSpec shape;
  shape.file_version = {24, 1, 2, 3};
  testsupport::WritePeFile(t.Path("rel/CGNABCDE.sdml"), shape);
  t.Write("rel/CGNABCDEcopia.dll", "someone else's file");
  EXPECT_EQ(ObtenerVersionSdml(t.Path("rel/CGNABCDE")), "24.1.2.3");
  // No file, or a file that is no program, gives an empty version.
  EXPECT_EQ(ObtenerVersionSdml(t.Path("rel/CNADA")), "");
  t.Write("rel/CTEXTO.sdml", "not a program");
  EXPECT_EQ(ObtenerVersionSdml(t.Path("rel/CTEXTO")), "");
  EXPECT_EQ(ReadAll(t.Path("rel/CGNABCDEcopia.dll")), "someone else's file");
}

}  // namespace
}  // namespace paquel
