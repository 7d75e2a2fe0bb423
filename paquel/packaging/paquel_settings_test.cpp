/*
 * Checks that ReadSettings on an absent file gives the struct's defaults, the exact text
 * WriteSettings produces, and how hand-written keys are read back.
 */
#include "paquel/packaging/paquel_settings.h"

#include <gtest/gtest.h>

#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

TEST(PaquelSettings, DefaultsAndTheOrderOfTheWrittenKeys) {
  TempDir t;
  platform::IniFile ini(t.Path("Paquel.ini"));
  PaquelSettings s = ReadSettings(ini);
  EXPECT_EQ(s.RUTAPROG, "C:\\Morvel");
  EXPECT_EQ(s.RUTADEST, "C:\\Morvel");
  EXPECT_TRUE(s.VERFCONN && s.DELDCOMP && s.INCLUWCF && s.SUGNOMB && s.COMPRIMIR);
  EXPECT_FALSE(s.MOVFUENTE || s.EMPMASIVO);
  s.EMPMASIVO = true;
  s.COMPRIMIR = false;
  // COMPRIMIR, set false here, is absent from the expected text, while DIRREPO is written even
  // though it is empty.
  WriteSettings(ini, s);
  EXPECT_EQ(ReadAll(t.Path("Paquel.ini")),
            "[CONFIG]\r\nRUTAPROG=C:\\Morvel\r\nRUTADEST=C:\\Morvel\r\nVERFCONN=1\r\nDELDCOMP=1\r\n"
            "INCLUWCF=1\r\nSUGNOMB=1\r\nMOVFUENTE=0\r\nDIRREPO=\r\nEMPMASIVO=1\r\n");
  // A lower-case section and key, with spaces around "=", still read as VERFCONN=0.
  t.Write("Paquel.ini", "[config]\r\nverfconn = 0\r\nCOMPRIMIR=no\r\nEMPMASIVO=-1\r\n");
  s = ReadSettings(ini);
  EXPECT_FALSE(s.VERFCONN);
  EXPECT_TRUE(s.COMPRIMIR);  // not an integer: the default
  EXPECT_TRUE(s.EMPMASIVO);
}

}  // namespace
}  // namespace paquel
