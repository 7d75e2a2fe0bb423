/*
 * Tests TDprojParser against copies of project files kept under testdata and against small
 * generated ones, each written into a temporary folder so that saving never touches a shared file.
 * Most checks load a file, perhaps set versions or a property, and then compare the bytes on disk
 * with the original text edited by plain string replacement. This proves that only the intended
 * bytes changed. Summary checks compare TInfProj fields, and failure checks compare the exception
 * class and its exact message, including any prefix added by ChangeAndSave.
 */
#include "tornel/projectfile/dproj_parser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/error.h"
#include "testsupport/temp_dir.h"

namespace tornel {
namespace {

// Starts from a default TInfProj and lets the lambda set only the fields a table case expects to
// differ, so every other field is compared against its default.
template <typename F>
TInfProj Want(F fill) {
  TInfProj w;
  fill(w);
  return w;
}

using testsupport::ReadAll;
using testsupport::TempDir;

// The package filter used by the summary tests; matching ignores case, as the real project's
// lower-case smgnreglaop passes while keeping its own spelling.
const std::vector<std::string> kValidPackages = {"SMORVELOPR",  "SMGNREGLAOP", "SMGNTAREAOP",
                                                 "SMGNNMSRVOP", "SMGNPSX60OP", "SMINFORMEOP"};

// Replaces every occurrence and resumes the search after the inserted text, so a replacement that
// contains from is not replaced again: "x.x" with x to xx gives "xx.x", the next search starts at
// 2 and finds index 3, giving "xx.xx".
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

// A small project file: the project element around the given groups.
std::string Project(const std::string& body) {
  // Tests that compare whole files wrap both the input and the expected body in this, so only the
  // body differs between them.
  return "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n" + body +
         "</Project>\n";
}

// A copy of a project file kept under testdata, in a folder of its own.
class ProjectCopy : public ::testing::Test {
 protected:
  // The copy lands in a folder of its own named after the project, which lets a test remove that
  // folder and make a save impossible.
  explicit ProjectCopy(const std::string& name) {
    original_ = ReadAll(testsupport::TestData(name + ".dproj"));
    file_ = dir_.Write(name + "/" + name + ".dproj", original_);
  }
  TempDir dir_;
  // The testdata bytes as read, against which saved files are compared directly or after
  // replacements.
  std::string original_;
  std::string file_;
};

// One of the product's own project files.
class RealProject : public ProjectCopy {
 protected:
  RealProject() : ProjectCopy("CGNREALI") {}
};

// A multi-platform project (Android, iOS, Windows) as the IDE writes it: a
// key list per platform, whose descriptions carry the IDE's escapes.
class MobileProject : public ProjectCopy {
 protected:
  MobileProject() : ProjectCopy("NotasCampo") {}
};

// The assertions first show that the copy has a byte-order mark, CRLF breaks and an empty element
// written as a start/end pair, so the equality proves all three survive a load and a save.
TEST_F(RealProject, SavingAnUntouchedDocumentGivesTheSameBytes) {
  ASSERT_EQ(original_.substr(0, 3), "\xEF\xBB\xBF");
  ASSERT_NE(original_.find("\r\n"), std::string::npos);
  ASSERT_NE(original_.find("<Manifest_File></Manifest_File>"), std::string::npos);
  TDprojParser parser(file_);
  parser.SaveFile();
  EXPECT_EQ(ReadAll(file_), original_);
}

TEST_F(RealProject, GetInfoGivesTheSummary) {
  TDprojParser parser(file_);
  parser.ValidPackages = kValidPackages;
  TInfProj info = parser.GetInfo();
  EXPECT_EQ(info.Nombre, "Gestión de Nómina");
  EXPECT_EQ(info.Config, "Debug");
  EXPECT_EQ(info.ConfigRelease, "Cfg_2");
  EXPECT_EQ(info.ProjPlatform, "Win32");
  // Base group, then the Win32 base group, then the release group; the OS X
  // and debug groups contribute nothing; the first spelling met wins.
  EXPECT_EQ(info.Package, "SMORVELOPR;smgnreglaop;SMGNTAREAOP;SMGNNMSRVOP");
  EXPECT_EQ(info.OutputExt, "exe");
  EXPECT_EQ(info.ExeOutput, ".\\Win32\\Debug");
  EXPECT_EQ(info.DcuOutput, "C:\\MORVEL\\DCU\\CLI");
  EXPECT_EQ(info.NameSpace, "Winapi;System.Win;Data.Win;Vcl;Vcl.Imaging;Data;Datasnap;");
  EXPECT_TRUE(info.BoUsaPackage);  // false in the base group, true in the release group
  EXPECT_EQ(info.MainIcon, "$(BDS)\\bin\\delphi_PROJECTICON.ico");
  EXPECT_EQ(info.FileVersion, (TInfVersion{23, 0, 4, 7}));
  EXPECT_EQ(info.ProductVersion, (TInfVersion{23, 0, 0, 0}));
  EXPECT_EQ(parser.FileName(), "CGNREALI.dproj");

  // With an empty filter every package is listed, rtl, vcl and vclx included; the final check
  // shows that reading a summary never writes the file.
  parser.ValidPackages.clear();
  EXPECT_EQ(parser.GetInfo().Package, "rtl;vcl;SMORVELOPR;smgnreglaop;SMGNTAREAOP;vclx;SMGNNMSRVOP");
  EXPECT_EQ(ReadAll(file_), original_);
}

TEST_F(RealProject, ChangeVersionChangesOnlyTheVersionBytes) {
  TDprojParser parser(file_);
  parser.SetFileVersion({24, 0, 1, 1});
  parser.SetProductVersion({24, 0, 0, 0});
  parser.ChangeVersion(true);
  // Replace changes every occurrence, so every group that holds these version texts is expected to
  // change; the ASSERT_NE shows the replacements actually hit text in the original.
  std::string want = Replace(original_, "FileVersion=23.0.4.7", "FileVersion=24.0.1.1");
  want = Replace(want, "ProductVersion=23.0.0.0", "ProductVersion=24.0.0.0");
  want = Replace(want, "<VerInfo_MajorVer>23<", "<VerInfo_MajorVer>24<");
  ASSERT_NE(want, original_);
  EXPECT_EQ(ReadAll(file_), want);
  // A fresh parser reads the written file, showing the saved key list is read back as the new
  // version.
  EXPECT_EQ(TDprojParser(file_).GetInfo().FileVersion, (TInfVersion{24, 0, 1, 1}));
}

TEST_F(RealProject, WhateverPrecedesTheProjectElementIsPassedOverAndKept) {
  // Each case puts different leading text before the BOM-less body; reading must skip it, and a
  // version change must keep those leading bytes exactly.
  const std::string body = original_.substr(3);  // without its byte-order mark
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a line break", "\r\n" + body},
      {"mark and line break", "\xEF\xBB\xBF\r\n" + body},
      {"one blank", " " + body},
      {"declaration, comment and instruction",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- IDE -->\r\n"
       "<?ide x?>\r\n" + body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written to the same path as file_, so each case overwrites the file the parser loads.
    dir_.Write("CGNREALI/CGNREALI.dproj", c.text);
    TDprojParser parser(file_);
    TInfProj info = parser.GetInfo();
    EXPECT_EQ(info.FileVersion, (TInfVersion{23, 0, 4, 7}));
    EXPECT_EQ(info.Nombre, "Gestión de Nómina");
    parser.SetFileVersion({24, 0, 1, 1});
    parser.SetProductVersion({24, 0, 0, 0});
    parser.ChangeVersion(true);
    std::string want = Replace(c.text, "FileVersion=23.0.4.7", "FileVersion=24.0.1.1");
    want = Replace(want, "ProductVersion=23.0.0.0", "ProductVersion=24.0.0.0");
    want = Replace(want, "<VerInfo_MajorVer>23<", "<VerInfo_MajorVer>24<");
    EXPECT_EQ(ReadAll(file_), want);
  }
}

TEST_F(RealProject, ChangeVersionFalseDoesNothingAtAll) {
  // Making the file read-only first means any save would have changed its attributes, because
  // SaveFile makes a read-only file writable; the file staying read-only shows nothing was saved.
  ASSERT_EQ(TDprojParser::SetFileReadOnly(file_, true), 0);
  TDprojParser parser(file_);
  parser.SetFileVersion({24, 0, 1, 1});
  parser.ChangeVersion(false);
  EXPECT_EQ(ReadAll(file_), original_);
  EXPECT_TRUE(TDprojParser::FileIsReadOnly(file_));  // no save was even tried
}

TEST_F(RealProject, SaveMakesAReadOnlyFileWritableAndKeepsItsPermissions) {
  ASSERT_EQ(TDprojParser::SetFileReadOnly(file_, true), 0);
  TDprojParser parser(file_);
  parser.SetFileVersion({24, 0, 1, 1});
  parser.ChangeVersion(true);
  EXPECT_FALSE(TDprojParser::FileIsReadOnly(file_));
#ifndef _WIN32
  // Permission bits are compared only where a POSIX mode exists; 0644 is owner read/write plus
  // read for group and others.
  EXPECT_EQ(testsupport::ModeOf(file_), 0644u);
#endif
  EXPECT_NE(ReadAll(file_).find("FileVersion=24.0.1.1"), std::string::npos);
}

TEST_F(RealProject, SetXMLPropertyValueWritesOnlyTheBaseGroups) {
  TDprojParser parser(file_);
  // The pattern is matched against each group's Condition; the ampersand in the value must be
  // written escaped as &amp; and read back as a plain &.
  parser.SetXMLPropertyValue("Base\\S*\\!\\=", "DCC_DcuOutput", "D:\\DCU\\CLI & co");
  EXPECT_EQ(ReadAll(file_), Replace(original_, "<DCC_DcuOutput>C:\\MORVEL\\DCU\\CLI<",
                                    "<DCC_DcuOutput>D:\\DCU\\CLI &amp; co<"));
  EXPECT_EQ(TDprojParser(file_).GetInfo().DcuOutput, "D:\\DCU\\CLI & co");
}

TEST_F(RealProject, FolderGoneMakesTheSaveFailWithTheReason) {
  TDprojParser parser(file_);
  // Removing both the file and its folder leaves SaveFile nothing to create the file in, which
  // forces the EFCreateError.
  std::remove(file_.c_str());
  ::rmdir(dir_.Path("CGNREALI").c_str());
  parser.SetFileVersion({24, 0, 1, 1});
  try {
    parser.ChangeVersion(true);
    FAIL() << "the save cannot succeed";
  } catch (const base::EFCreateError& e) {
    // rfind with position 0 can only match at index 0, so this checks that the message starts with
    // the prefix, the class name and the path.
    EXPECT_EQ(std::string(e.what()).rfind(
                  "Error al cambiar la versión del proyecto: EFCreateError. Cannot create file \"" +
                      file_,
                  0),
              0u)
        << e.what();
  }
}

TEST_F(MobileProject, SavingAnUntouchedDocumentGivesTheSameBytes) {
  ASSERT_EQ(original_.substr(0, 3), "\xEF\xBB\xBF");
  ASSERT_NE(original_.find("\r\n"), std::string::npos);
  // Each escape is asserted to be present first, so the byte equality below proves that none is
  // rewritten in another form.
  for (const char* escape : {"&apos;", "&quot;", "&gt;", "&amp;", "&#169;", "&#8217;"})
    ASSERT_NE(original_.find(escape), std::string::npos) << escape;
  TDprojParser parser(file_);
  parser.SaveFile();
  EXPECT_EQ(ReadAll(file_), original_);
}

TEST_F(MobileProject, GetInfoReadsTheBaseGroupsKeyListUnescaped) {
  TInfProj info = TDprojParser(file_).GetInfo();
  // The key list's description is returned with its escapes resolved, and the platform is taken
  // from the mobile project rather than Win32.
  EXPECT_EQ(info.Nombre, "Notas de campo & fotos");
  EXPECT_EQ(info.ProjPlatform, "Android64");
  EXPECT_EQ(info.ConfigRelease, "Cfg_2");
  EXPECT_EQ(info.FileVersion, (TInfVersion{1, 0, 0, 0}));
  EXPECT_EQ(info.ProductVersion, (TInfVersion{1, 0, 0, 0}));
}

// Every key list gets the new versions, set where it has them and appended
// where it has not; each other key keeps its bytes, escapes included.
TEST_F(MobileProject, ChangeVersionChangesOnlyTheVersionBytes) {
  // Lists that already hold both versions are changed in place; lists without them get FileVersion
  // and then ProductVersion appended at the end.
  TDprojParser parser(file_);
  parser.SetFileVersion({24, 0, 1, 1});
  parser.SetProductVersion({24, 0, 0, 0});
  parser.ChangeVersion(true);
  const std::string appended = ";FileVersion=24.0.1.1;ProductVersion=24.0.0.0</VerInfo_Keys>";
  std::string want = Replace(original_, "<VerInfo_MajorVer>1<", "<VerInfo_MajorVer>24<");
  want = Replace(want, ";FileVersion=1.0.0.0;", ";FileVersion=24.0.1.1;");  // Base and Win32
  want = Replace(want, ";ProductVersion=1.0.0.0;", ";ProductVersion=24.0.0.0;");
  // Each text is the last key of a list without versions; the ASSERT makes sure it is found, so an
  // unmatched text cannot silently leave want unchanged.
  for (const char* end : {"targetSdkVersion=34",                        // Android
                          "\"\"no\"\" is fine\"",                       // iOS device
                          "Apple&apos;s speech recognition servers",    // iOS simulator
                          "ITSAppUsesNonExemptEncryption=false"}) {     // iOS release
    const std::string list_end = std::string(end) + "</VerInfo_Keys>";
    ASSERT_NE(want.find(list_end), std::string::npos) << end;
    want = Replace(want, list_end, end + appended);
  }
  EXPECT_EQ(ReadAll(file_), want);
  TInfProj info = TDprojParser(file_).GetInfo();
  EXPECT_EQ(info.FileVersion, (TInfVersion{24, 0, 1, 1}));
  EXPECT_EQ(info.Nombre, "Notas de campo & fotos");
}

// The first block writes the versions; the second parser sets the same values, finds nothing to
// change and must not save, so the read-only attribute survives.
TEST_F(MobileProject, ChangeVersionToTheVersionsItHoldsWritesNothing) {
  {
    TDprojParser parser(file_);
    parser.SetFileVersion({24, 0, 1, 1});
    parser.SetProductVersion({24, 0, 0, 0});
    parser.ChangeVersion(true);
  }
  const std::string written = ReadAll(file_);
  ASSERT_NE(written, original_);
  ASSERT_EQ(TDprojParser::SetFileReadOnly(file_, true), 0);
  TDprojParser again(file_);
  again.SetFileVersion({24, 0, 1, 1});
  again.SetProductVersion({24, 0, 0, 0});
  again.ChangeVersion(true);
  EXPECT_EQ(ReadAll(file_), written);
  EXPECT_TRUE(TDprojParser::FileIsReadOnly(file_));  // no save was even tried
}

TEST(TDprojParserLoad, MissingOrMalformedFilesFailWithTheReadersMessage) {
  TempDir t;
  // A missing file fails with EFOpenError; each malformed text below fails with EDOMParseError
  // instead.
  EXPECT_THROW(TDprojParser(t.Path("none.dproj")), base::EFOpenError);
  struct Case {
    const char* text;
    const char* message_part;
  } cases[] = {
      {"<Project>\n<PropertyGroup>\n</Project>", "line 3, column"},
      {"", "no root element"},
      {"\xEF\xBB\xBF\r\n  \r\n", "no root element"},
      {"<?xml version=\"1.0\"?>\r\n<!-- only a comment -->\r\n", "no root element"},
      {"just text", "outside the root element"},
      {"<Project/><Project/>", "only one top-level element"},
      {"\xEF\xBB\xBF<Project><A></B></Project>", "line 1"},
  };
  // Whitespace alone, a byte-order mark or a lone comment all count as having no root element;
  // every message must also name the file.
  for (const auto& c : cases) {
    std::string f = t.Write("bad.dproj", c.text);
    try {
      TDprojParser p(f);
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const base::EDOMParseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
    }
  }
}

TEST(TDprojParserLoad, KeepsEmptyElementFormsAndUtf16) {
  TempDir t;
  std::string text =
      "<?xml version=\"1.0\"?>\n<!-- c -->\n<Project a='1'  b=\"x &amp; y\">\n"
      "\t<E></E><F/><G a=\"/>\"></G><H c='say \"hi\"'/>\n</Project>\n";
  std::string f = t.Write("a.dproj", text);
  // Empty elements keep their written form, while attributes come back double-quoted and
  // single-spaced, with inner double quotes escaped as &quot;.
  TDprojParser(f).SaveFile();
  // Attribute quoting is normalised, never broken.
  EXPECT_EQ(ReadAll(f), Replace(Replace(text, "'1'  b", "\"1\" b"), "'say \"hi\"'",
                                "\"say &quot;hi&quot;\""));

  // "<Project>ñ</Project>" in UTF-16 LE with its mark.
  std::string utf16 = std::string("\xFF\xFE", 2) + std::string("<\0P\0r\0o\0j\0e\0c\0t\0>\0\xF1\0<\0/\0P\0r\0o\0j\0e\0c\0t\0>\0", 40);
  // The literal is 20 UTF-16 code units, 9 for the opening tag, 1 for ñ (0xF1) and 10 for the
  // closing tag, so 40 bytes after the two-byte mark; saving must reproduce them unchanged.
  std::string g = t.Write("u.dproj", utf16);
  TDprojParser(g).SaveFile();
  EXPECT_EQ(ReadAll(g), utf16);
}

TEST(TDprojParserGetInfo, GroupsAreRecognisedInDocumentOrder) {
  TempDir t;
  struct Case {
    const char* name;
    std::string text;
    TInfProj want;
  } cases[] = {
      {"platform base group before the unconditioned group",
       Project("<PropertyGroup Condition=\"'$(Base_Win32)'!=''\"><DCC_Namespace>Winapi;$(DCC_Namespace)"
       "</DCC_Namespace></PropertyGroup>"
       "<PropertyGroup><Config>Release</Config><Platform>Win32</Platform></PropertyGroup>"
       "<PropertyGroup Condition=\"'$(Base)'!=''\"><DCC_Namespace>Vcl;$(dcc_namespace)"
       "</DCC_Namespace></PropertyGroup>"),
       Want([](TInfProj& w) { w.Config = "Release"; w.ProjPlatform = "Win32"; w.ExeOutput = ".\\Win32\\Release"; w.NameSpace = "Vcl;"; })},
      {"last release group wins, with its whole configuration name",
       Project("<PropertyGroup Condition=\"'$(Cfg_1)'!=''\"><DCC_Define>RELEASE;$(DCC_Define)"
       "</DCC_Define></PropertyGroup>"
       "<PropertyGroup Condition=\"'$(Cfg_2_Win32)'!=''\"><DCC_Define>Release;$(DCC_Define)"
       "</DCC_Define><DCC_UsePackage>SMINFORMEOP;other;$(DCC_UsePackage)</DCC_UsePackage>"
       "<UsePackages> True </UsePackages></PropertyGroup>"),
       Want([](TInfProj& w) { w.ConfigRelease = "Cfg_2_Win32"; w.Package = "SMINFORMEOP"; w.BoUsaPackage = true; })},
      {"OS X groups are passed over whole",
       Project("<PropertyGroup Condition=\"'$(Base_OSX32)'!=''\"><UsePackages>true</UsePackages>"
               "<DCC_UsePackage>SMORVELOPR</DCC_UsePackage></PropertyGroup>"),
       {}},
      {"base group without version information",
       Project("<PropertyGroup Condition=\"'$(Base)'!=''\"><OutputExt>bpl</OutputExt>"
               "</PropertyGroup>"),
       Want([](TInfProj& w) { w.OutputExt = "bpl"; w.ExeOutput = ".\\\\"; })},
      {"project element after a comment",
       "<!-- generated -->" + Project("<PropertyGroup Condition=\"'$(Base)'!=''\">"
                                      "<OutputExt>exe</OutputExt></PropertyGroup>"),
       Want([](TInfProj& w) { w.OutputExt = "exe"; w.ExeOutput = ".\\\\"; })},
  };
  // In the release case, Cfg_2_Win32 comes after Cfg_1 and wins with its full name, other is
  // filtered out, and " True " still counts as true despite its blanks.
  for (const auto& c : cases) {
    TDprojParser p(t.Write("p.dproj", c.text));
    p.ValidPackages = kValidPackages;
    TInfProj got = p.GetInfo();
    EXPECT_EQ(got.Config, c.want.Config) << c.name;
    EXPECT_EQ(got.ProjPlatform, c.want.ProjPlatform) << c.name;
    EXPECT_EQ(got.ConfigRelease, c.want.ConfigRelease) << c.name;
    EXPECT_EQ(got.ExeOutput, c.want.ExeOutput) << c.name;
    EXPECT_EQ(got.NameSpace, c.want.NameSpace) << c.name;
    EXPECT_EQ(got.OutputExt, c.want.OutputExt) << c.name;
    EXPECT_EQ(got.Package, c.want.Package) << c.name;
    EXPECT_EQ(got.BoUsaPackage, c.want.BoUsaPackage) << c.name;
    // No case carries version keys, so the name stays empty and the versions keep their defaults.
    EXPECT_EQ(got.Nombre, "") << c.name;
    EXPECT_EQ(got.FileVersion, TInfVersion{}) << c.name;
  }
}

// Reading failures carry only the class name and the reason, with no prefix; an empty element
// fails the same way whether it is self-closing or a start/end pair.
TEST(TDprojParserGetInfo, ReadingFailuresNameTheirClassAndReason) {
  TempDir t;
  struct Case {
    std::string body;
    const char* message;
  } cases[] = {
      {"<PropertyGroup Condition=\"'$(Base)'!=''\"><VerInfo_Keys/></PropertyGroup>",
       "EXMLDocError: The element VerInfo_Keys has no text"},
      {"<PropertyGroup Condition=\"'$(Base)'!=''\"><VerInfo_Keys></VerInfo_Keys></PropertyGroup>",
       "EXMLDocError: The element VerInfo_Keys has no text"},
      {"<PropertyGroup Condition=\"'$(Base)'!=''\"><DCC_DcuOutput><X/></DCC_DcuOutput>"
       "</PropertyGroup>",
       "EXMLDocError: The element DCC_DcuOutput holds elements instead of text"},
  };
  for (const auto& c : cases) {
    TDprojParser p(t.Write("p.dproj", Project(c.body)));
    try {
      p.GetInfo();
      ADD_FAILURE() << c.body;
    } catch (const base::Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Key names match regardless of case but are written back in canonical spelling. A quoted item
// containing a semicolon stays one item, and an item with quotes gains surrounding quotes with its
// inner quotes doubled. The missing ProductVersion is appended. Each VerInfo_MajorVer, in an
// ItemGroup or an unconditioned group, takes major 24, while MinorVer keeps its 7 even though the
// new minor is 0.
TEST(TDprojParserChangeVersion, RewritesTheKeyListByItsRules) {
  TempDir t;
  std::string f = t.Write(
      "p.dproj",
      Project("<PropertyGroup Condition=\"'$(Base)'!=''\"><VerInfo_Keys>CompanyName=M;"
              "fileversion=1.0.0.0;\"Comments=a;b\";Say=\"x\"</VerInfo_Keys></PropertyGroup>"
              "<ItemGroup><VerInfo_MajorVer>1</VerInfo_MajorVer></ItemGroup>"
              "<PropertyGroup><VerInfo_MajorVer>1</VerInfo_MajorVer><VerInfo_MinorVer>7"
              "</VerInfo_MinorVer></PropertyGroup>"));
  TDprojParser p(f);
  p.SetFileVersion({24, 0, 3, 1});
  p.SetProductVersion({24, 0, 0, 0});
  p.ChangeVersion(true);
  EXPECT_EQ(ReadAll(f),
            Project("<PropertyGroup Condition=\"'$(Base)'!=''\"><VerInfo_Keys>CompanyName=M;"
                    "FileVersion=24.0.3.1;\"Comments=a;b\";\"Say=\"\"x\"\"\";"
                    "ProductVersion=24.0.0.0</VerInfo_Keys></PropertyGroup>"
                    "<ItemGroup><VerInfo_MajorVer>24</VerInfo_MajorVer></ItemGroup>"
                    "<PropertyGroup><VerInfo_MajorVer>24</VerInfo_MajorVer><VerInfo_MinorVer>7"
                    "</VerInfo_MinorVer></PropertyGroup>"));
}

// The first case drops the trailing CRLF after the last key, the second quotes and doubles quotes
// but keeps &quot; spelled as it was, and the third turns CDATA into escaped text.
TEST(TDprojParserChangeVersion, KeyListsKeepHowTheyWereWritten) {
  TempDir t;
  struct Case {
    const char* name;
    std::string keys;
    std::string want;
  } cases[] = {
      {"line breaks and references inside the text",
       "A=It&apos;s;\r\nB=x&#13;&#10;y &gt; z;FileVersion=1;ProductVersion=1\r\n",
       "A=It&apos;s;\r\nB=x&#13;&#10;y &gt; z;FileVersion=24.0.1.1;ProductVersion=24.0.0.0"},
      {"an item that gains quotes keeps its escapes",
       "N=&quot;a&quot;;FileVersion=1;ProductVersion=1",
       "\"N=&quot;&quot;a&quot;&quot;\";FileVersion=24.0.1.1;ProductVersion=24.0.0.0"},
      {"a CDATA section comes back as escaped text",
       "<![CDATA[A=<b>&;FileVersion=1]]>",
       "A=&lt;b&gt;&amp;;FileVersion=24.0.1.1;ProductVersion=24.0.0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Wraps a key list in the same surrounding text, so input and expected file differ only inside
    // VerInfo_Keys.
    auto file = [](const std::string& keys) {
      return Project("<PropertyGroup Condition=\"'$(Base)'!=''\"><VerInfo_Keys>" + keys +
                     "</VerInfo_Keys></PropertyGroup>\r\n");
    };
    std::string f = t.Write("p.dproj", file(c.keys));
    TDprojParser p(f);
    p.SetFileVersion({24, 0, 1, 1});
    p.SetProductVersion({24, 0, 0, 0});
    p.ChangeVersion(true);
    EXPECT_EQ(ReadAll(f), file(c.want));
  }
}

// The first group's major version is changed before the second group's empty key list fails. The
// save still happens, as the search at the end shows, and the message gets the change-version
// prefix and the class name.
TEST(TDprojParserChangeVersion, FailureSavesEarlierChangesAndIsPrefixed) {
  TempDir t;
  std::string f = t.Write("p.dproj", Project("<PropertyGroup><VerInfo_MajorVer>1</VerInfo_MajorVer>"
                                             "</PropertyGroup><PropertyGroup><VerInfo_Keys/>"
                                             "</PropertyGroup>"));
  TDprojParser p(f);
  p.SetFileVersion({24, 0, 1, 1});
  try {
    p.ChangeVersion(true);
    FAIL();
  } catch (const base::EXMLDocError& e) {
    EXPECT_STREQ(e.what(),
                 "Error al cambiar la versión del proyecto: EXMLDocError. The element "
                 "VerInfo_Keys has no text");
  }
  EXPECT_NE(ReadAll(f).find("<VerInfo_MajorVer>24</VerInfo_MajorVer>"), std::string::npos);
}

TEST(TDprojParserSetProperty, MatchesGroupsByConditionAndPrefixesFailures) {
  TempDir t;
  std::string body =
      "<PropertyGroup Condition=\"'$(Base)'!=''\"><Icon_MainIcon>a.ico</Icon_MainIcon>"
      "</PropertyGroup>"
      "<PropertyGroup Condition=\"'$(Base_Win32)'!=''\"><Icon_MainIcon>b.ico</Icon_MainIcon>"
      "</PropertyGroup>"
      "<PropertyGroup Condition=\"'$(Cfg_1)'!=''\"><Icon_MainIcon>c.ico</Icon_MainIcon>"
      "</PropertyGroup>"
      "<ProjectExtensions><Icon_MainIcon>d.ico</Icon_MainIcon></ProjectExtensions>"
      "<PropertyGroup><Icon_MainIcon>e.ico</Icon_MainIcon></PropertyGroup>";
  std::string f = t.Write("p.dproj", Project(body));
  // The pattern matches the Base and Base_Win32 conditions, and the expected text also changes the
  // element under ProjectExtensions, while the Cfg_1 group and the unconditioned group keep their
  // values.
  TDprojParser(f).SetXMLPropertyValue("Base\\S*\\!\\=", "Icon_MainIcon", "M.ico");
  std::string want = Replace(Replace(Replace(body, "a.ico", "M.ico"), "b.ico", "M.ico"), "d.ico",
                             "M.ico");
  EXPECT_EQ(ReadAll(f), Project(want));

  std::string g = t.Write("q.dproj", Project("<PropertyGroup Condition=\"'$(Base)'!=''\">"
                                             "<Icon_MainIcon>a.ico</Icon_MainIcon></PropertyGroup>"
                                             "<PropertyGroup Condition=\"'$(Base)'!=''\">"
                                             "<Icon_MainIcon><b/></Icon_MainIcon></PropertyGroup>"));
  // The first Base group is set before the second group's element-holding Icon_MainIcon fails; the
  // message carries the icon prefix, and the earlier change is still saved.
  try {
    TDprojParser(g).SetXMLPropertyValue("Base\\S*\\!\\=", "Icon_MainIcon", "M.ico");
    FAIL();
  } catch (const base::EXMLDocError& e) {
    EXPECT_STREQ(e.what(),
                 "Error al establecer el icono de la aplicación. EXMLDocError. The element "
                 "Icon_MainIcon holds elements instead of text");
  }
  EXPECT_NE(ReadAll(g).find("<Icon_MainIcon>M.ico</Icon_MainIcon>"), std::string::npos);
}

}  // namespace
}  // namespace tornel
