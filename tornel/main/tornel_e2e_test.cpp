// Runs the real Tornel executable unattended on small source trees, with
// shell scripts standing in for the build script and the packager.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>

#include "base/strings.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/own_paths.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "testsupport/dproj_fixture.h"
#include "testsupport/fake_tools.h"
#include "testsupport/program_run.h"
#ifndef _WIN32
#include "testsupport/result_files.h"
#endif
#include "testsupport/temp_dir.h"
#include "tornel/dataset/table_file.h"
#include "tornel/driver/tables.h"

namespace tornel {
namespace {

using testsupport::DprojSpec;
using testsupport::DprojText;
using testsupport::ReadAll;
using testsupport::TempDir;

// The copied executable's name. It carries the platform's suffix so that the copy in bin/ can be
// started on every host.
const std::string kTornel = std::string("Tornel") + platform::kExecutableSuffix;
// Icon path that the tests expect on the server side of a pair. It is only compared as text and
// never opened.
constexpr const char* kIcono = "M:\\ICONOS Y LOGOS\\Nuevos Logos Morvel\\Morvel.ico";

using Outcome = testsupport::ProgramRun;

// Each test gets a fresh temporary root. The real binary is copied into root/bin next to a fake
// build script, so every file the program reads or writes beside itself lands in that bin folder.
class TornelE2E : public ::testing::Test {
 protected:
  TornelE2E() {
    bin_ = root_.MakeDir("bin");
    // EXPECT rather than ASSERT, because a constructor cannot return early. A failed copy shows up
    // later as a failed run.
    EXPECT_TRUE(platform::CopyFile(TORNEL_BINARY, Bin(kTornel)).ok());
    testsupport::WriteFakeBuildScript(bin_);
  }

  // Starts the copied binary, in the root folder unless another working folder is given. It
  // returns the exit status and the captured output.
  Outcome Tornel(const std::vector<std::string>& args, const std::string& cwd = "") {
    return testsupport::RunProgram(Bin(kTornel), args, cwd.empty() ? root_.path() : cwd);
  }

  // Writes a generated project file under the root and returns its full path.
  std::string Dproj(const std::string& rel, const DprojSpec& shape) {
    return root_.Write(rel, DprojText(shape));
  }
  std::string File(const std::string& rel) { return ReadAll(root_.Path(rel)); }
  std::string Bin(const std::string& name) const { return platform::JoinPath(bin_, name); }
  // Plain substring test, used for every content check below.
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
  // Output folders for the pair properties, active.
  void SetDcuFolders(const std::string& client, const std::string& server) {
    // Writes two active rows (ACT_PROP "S"), one per side of a pair, to the property table beside
    // the binary. This is the table the program loads at start and, as the first test checks,
    // writes back at exit.
    MemTable props = MakeCdsProjProp();
    for (auto [code, value] : {std::pair{"DCU_OUTPUT_CLI", client}, std::pair{"DCU_OUTPUT_SRV", server}}) {
      props.Append();
      props.SetText("COD_PROP", code);
      props.SetText("ACT_PROP", "S");
      props.SetText("VAL_PROP", value);
      props.Post();
    }
    GuardarTablaXml(props, Bin("Tornel_cdsProjProp.xml"));
  }

  TempDir root_;
  std::string bin_;
};

DprojSpec Version(const std::string& file_version, const std::string& packages = "SMORVELOPR") {
  DprojSpec shape;
  shape.file_version = file_version;
  shape.major = file_version.substr(0, file_version.find('.'));
  shape.packages = packages;
  return shape;
}

TEST_F(TornelE2E, FullRunWritesVersionsBuildsReportsAndHandsOver) {
  // Pairs with the worked version examples (product version 19, "Inc.
  // Release" on, "Build" off), a failing build, different new versions, a
  // client without server, an individual project and a broken project file.
  Dproj("src/GN/CGNAAA/CGNAAA.dproj", Version("18.0.5.3"));
  Dproj("src/GN/MGNAAA/MGNAAA.dproj", Version("18.2.5.3"));
  Dproj("src/GN/CGNBBB/CGNBBB.dproj", Version("19.0.5.3"));
  Dproj("src/GN/MGNBBB/MGNBBB.dproj", Version("20.0.5.3"));
  // The fake build script prints this file in place of the build's output. It holds two error
  // lines, but only the first is expected in the report.
  root_.Write("src/GN/CGNBBB/CGNBBB.dproj.salida",
              "Compilando CGNBBB\r\nUGNBBB.pas(12): error E2003: Undeclared identifier: 'X'\r\n"
              "UGNBBB.pas(13): error E2003: otra\r\n");
  Dproj("src/GN/CGNCCC/CGNCCC.dproj", Version("19.0.3.7"));
  Dproj("src/GN/MGNCCC/MGNCCC.dproj", Version("19.0.4.7"));
  Dproj("src/GN/CGNDDD/CGNDDD.dproj", Version("17.1.1.1"));
  Dproj("src/RH/MRHEEE/MRHEEE.dproj", Version("19.2.5.3"));
  // An unclosed PropertyGroup, so parsing fails and the project becomes an error row naming the
  // file.
  root_.Write("src/RH/MRHFFF/MRHFFF.dproj", "<Project><PropertyGroup></Project>");
  std::string dcu_cli = root_.MakeDir("dcu/cli"), dcu_srv = root_.MakeDir("dcu/srv");
  SetDcuFolders(dcu_cli, dcu_srv);
  testsupport::WriteFakePackager(bin_);
  // RUTAPROG is expected to be replaced, RUTADEST added and VERFCONN kept.
  root_.Write("bin/Paquel.ini", "[CONFIG]\r\nRUTAPROG=viejo\r\nVERFCONN=1\r\n");
  // A stale report that the run must replace rather than append to.
  root_.Write("bin/Tornel.txt", "left by an earlier run");

  // Arguments: source folder, product version, and "S" to write versions.
  Outcome run = Tornel({root_.Path("src"), "19", "S"});
  EXPECT_EQ(run.status, 0) << run.output;

  // Project files.
  struct Want {
    const char* file;
    const char* version;
  } wants[] = {
      {"src/GN/CGNAAA/CGNAAA.dproj", "19.0.1.1"}, {"src/GN/MGNAAA/MGNAAA.dproj", "19.0.1.1"},
      {"src/GN/CGNBBB/CGNBBB.dproj", "19.0.6.1"}, {"src/GN/MGNBBB/MGNBBB.dproj", "19.0.6.1"},
      {"src/GN/CGNCCC/CGNCCC.dproj", "19.0.4.1"}, {"src/GN/MGNCCC/MGNCCC.dproj", "19.0.5.1"},
      {"src/GN/CGNDDD/CGNDDD.dproj", "19.0.1.1"}, {"src/RH/MRHEEE/MRHEEE.dproj", "19.0.6.1"},
  };
  for (const Want& w : wants) {
    std::string text = File(w.file);
    EXPECT_TRUE(Has(text, std::string("FileVersion=") + w.version)) << w.file;
    EXPECT_TRUE(Has(text, "ProductVersion=19.0.0.0")) << w.file;
    EXPECT_TRUE(Has(text, "<VerInfo_MajorVer>19</VerInfo_MajorVer>")) << w.file;
  }
  // Output folders on both sides of a pair, the icon on the server only, and
  // nothing of them on individual projects.
  EXPECT_TRUE(Has(File("src/GN/CGNAAA/CGNAAA.dproj"), "<DCC_DcuOutput>" + dcu_cli + "<"));
  EXPECT_TRUE(Has(File("src/GN/MGNAAA/MGNAAA.dproj"), "<DCC_DcuOutput>" + dcu_srv + "<"));
  EXPECT_TRUE(Has(File("src/GN/MGNAAA/MGNAAA.dproj"), std::string("<Icon_MainIcon>") + kIcono));
  EXPECT_FALSE(Has(File("src/GN/CGNAAA/CGNAAA.dproj"), kIcono));
  EXPECT_FALSE(Has(File("src/RH/MRHEEE/MRHEEE.dproj"), kIcono));
  // The individual project keeps a unit output folder that comes from neither of the two active
  // property rows.
  EXPECT_TRUE(Has(File("src/RH/MRHEEE/MRHEEE.dproj"), "<DCC_DcuOutput>C:\\MORVEL\\DCU\\CLI<"));

  // Builds: each pair's client then server, in its own folder; then the
  // individual project; never the refused pairs or the broken file.
  auto builds = testsupport::BuildsLog(bin_);
  auto line = [&](const char* dir, const char* file) {
    return root_.Path(dir) + "|Release|" + file;
  };
  std::vector<std::string> want_builds = {
      line("src/GN/CGNAAA", "CGNAAA.dproj"), line("src/GN/MGNAAA", "MGNAAA.dproj"),
      line("src/GN/CGNBBB", "CGNBBB.dproj"), line("src/GN/MGNBBB", "MGNBBB.dproj"),
      line("src/RH/MRHEEE", "MRHEEE.dproj")};
  // The set of builds is compared without regard to order. The size is then asserted before back()
  // so that an empty log cannot be dereferenced, and the individual project must be the last one
  // built.
  std::vector<std::string> sorted_builds = builds, sorted_want = want_builds;
  std::sort(sorted_builds.begin(), sorted_builds.end());
  std::sort(sorted_want.begin(), sorted_want.end());
  EXPECT_EQ(sorted_builds, sorted_want);
  ASSERT_EQ(builds.size(), 5u);
  EXPECT_EQ(builds.back(), line("src/RH/MRHEEE", "MRHEEE.dproj"));

  // The text report: one line per error row, without markup.
  std::string report = File("bin/Tornel.txt");
  EXPECT_TRUE(Has(report, "CGNBBB  No realizó compilación: UGNBBB.pas(12): error E2003: "
                          "Undeclared identifier: 'X'\n"));
  EXPECT_FALSE(Has(report, "otra"));
  EXPECT_TRUE(Has(report, "GGNCCC  Las versiones de los proyectos Cliente y Servidor son diferentes.\n"));
  EXPECT_TRUE(Has(report, "GGNDDD  El proyecto Servidor no ha sido encontrado.\n"));
  EXPECT_TRUE(Has(report, "MRHFFF  Error in \""));
  EXPECT_FALSE(Has(report, "<b>"));
  EXPECT_FALSE(Has(report, "earlier run"));
  // Four rows: the failed build, the refused pair, the client without a server, and the broken
  // file.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4);

  // The run's whole compile log: each build's output after a line naming it.
  const std::string log = File("bin/Tornel.log");
  EXPECT_TRUE(Has(log, "==== " + root_.Path("src/GN/CGNBBB/CGNBBB.dproj") +
                           "\nCompilando CGNBBB\r\nUGNBBB.pas(12): error E2003: Undeclared identifier: "
                           "'X'\r\nUGNBBB.pas(13): error E2003: otra\r\n"))
      << log;
  size_t sections = 0;
  // Counts section headers, one per build that ran. Five equals the five expected builds.
  for (size_t at = log.find("==== "); at != std::string::npos; at = log.find("==== ", at + 1)) ++sections;
  EXPECT_EQ(sections, 5u) << log;

  // Hand-off: both keys, the rest kept, the packager started with "S".
  platform::IniFile ini(Bin("Paquel.ini"));
  EXPECT_EQ(ini.ReadString("CONFIG", "RUTAPROG", ""), root_.Path("src"));
  std::string dest = ini.ReadString("CONFIG", "RUTADEST", "");
  EXPECT_EQ(dest, root_.Path("src/Compilado"));
  EXPECT_EQ(ini.ReadString("CONFIG", "VERFCONN", ""), "1");
  // The fake packager records the argument it got; "S\n" means it was started with "S".
  EXPECT_EQ(testsupport::WaitForPackager(bin_), "S\n");

  // One progress line per stage and project on standard error.
  for (const char* part : {"Tornel: búsqueda: 4 proyectos cliente, 5 proyectos servidor",
                           "Tornel: análisis: GGNAAA: cliente 19.0.1.1, servidor 19.0.1.1",
                           "Tornel: análisis: GGNDDD: error: GGNDDD  El proyecto Servidor",
                           "Tornel: compilación: GGNAAA: correcto",
                           "Tornel: compilación: GGNBBB: con errores: CGNBBB  No realizó",
                           "Tornel: compilación: GGNCCC: no compilado:",
                           "Tornel: individual: MRHEEE: versión 19.0.6.1, compilación correcta",
                           "Tornel: individual: MRHFFF: error:", "Tornel: empaquetador: iniciado",
                           "Tornel: fin: 4 errores"})
    EXPECT_TRUE(Has(run.output, part)) << part << "\n" << run.output;

  // The settings and the table were written back at exit.
  EXPECT_TRUE(Has(File("bin/Tornel.xml"), "<INIC Name=\"VERBUILD\">99</INIC>"));
  MemTable props = MakeCdsProjProp();
  CargarTablaXml(props, Bin("Tornel_cdsProjProp.xml"));
  // Two rows, the ones written by SetDcuFolders, survive the load and save at exit.
  EXPECT_EQ(props.RecordCount(), 2);
}

TEST_F(TornelE2E, BlanksBeforeTheProjectElementDoNotHideTheProject) {
  // "\r\n" before the client, mark and line break before the server, one
  // blank before an individual project; a file with no element at all.
  const std::string text = DprojText(Version("18.0.5.3")).substr(3);
  root_.Write("src/GN/CGNAAA/CGNAAA.dproj", "\r\n" + text);
  root_.Write("src/GN/MGNAAA/MGNAAA.dproj", "\xEF\xBB\xBF\r\n" + text);
  root_.Write("src/RH/MRHBBB/MRHBBB.dproj", " " + text);
  // Holds only a byte-order mark and a line break, so the file has no element and must become the
  // single error row.
  const std::string empty = root_.Write("src/RH/MRHVVV/MRHVVV.dproj", "\xEF\xBB\xBF\r\n");

  Outcome run = Tornel({root_.Path("src"), "19", "S"});
  EXPECT_EQ(run.status, 0) << run.output;
  for (const char* file : {"src/GN/CGNAAA/CGNAAA.dproj", "src/GN/MGNAAA/MGNAAA.dproj",
                           "src/RH/MRHBBB/MRHBBB.dproj"})
    EXPECT_TRUE(Has(File(file), "FileVersion=19.0.1.1")) << file;
  // The leading blanks and the mark must be saved back unchanged in front of the element.
  EXPECT_TRUE(File("src/GN/CGNAAA/CGNAAA.dproj").starts_with("\r\n<Project "));
  EXPECT_TRUE(File("src/GN/MGNAAA/MGNAAA.dproj").starts_with("\xEF\xBB\xBF\r\n<Project "));
  // Three builds: the client and server of the pair, then the individual project. The file without
  // an element is not built.
  EXPECT_EQ(testsupport::BuildsLog(bin_).size(), 3u);
  // Only the file without an element is reported, and by its name.
  const std::string report = File("bin/Tornel.txt");
  EXPECT_TRUE(report.starts_with("MRHVVV  ")) << report;
  EXPECT_TRUE(Has(report, empty)) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

TEST_F(TornelE2E, WithoutSVersionsStayButPairPropertiesAreWritten) {
  // None of these flags is exactly "S": an omitted flag, lower case, and a longer word. So no
  // version may be written, yet the unit output folders and the icon still are.
  for (const char* flag : {"", "s", "SI"}) {
    TempDir fresh;
    // Each flag gets its own source folder, so one round's writes cannot hide another's.
    std::string client = root_.Write(std::string("src") + flag + "/GN/CGNAAA/CGNAAA.dproj",
                                     DprojText(Version("18.0.5.3")));
    std::string server = root_.Write(std::string("src") + flag + "/GN/MGNAAA/MGNAAA.dproj",
                                     DprojText(Version("18.0.5.3")));
    std::string single = root_.Write(std::string("src") + flag + "/GN/MGNZZZ/MGNZZZ.dproj",
                                     DprojText(Version("18.0.5.3")));
    const std::string single_before = ReadAll(single);
    std::vector<std::string> args = {root_.Path(std::string("src") + flag), "19"};
    // The empty flag stands for leaving the third argument out.
    if (*flag) args.push_back(flag);
    Outcome run = Tornel(args);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(ReadAll(client), "FileVersion=18.0.5.3")) << flag;
    EXPECT_TRUE(Has(ReadAll(server), "FileVersion=18.0.5.3")) << flag;
    EXPECT_TRUE(Has(ReadAll(server), kIcono)) << flag;
    EXPECT_EQ(ReadAll(single), single_before) << flag;
    // The individual row still shows the version it would get.
    EXPECT_TRUE(Has(run.output, "individual: MGNZZZ: versión 19.0.1.1")) << run.output;
    // No report file at all means the run recorded no error rows.
    EXPECT_FALSE(platform::FileExists(Bin("Tornel.txt"))) << File("bin/Tornel.txt");
  }
}

// Each case stops before any build. It must exit with 0 and leave exactly its one row in the
// report and in the output.
TEST_F(TornelE2E, RunsThatCannotStartLeaveOneRowAndEndWithZero) {
  struct Case {
    const char* name;
    // Prepares the case's files and returns the folder to pass as the first argument.
    std::function<std::string()> prepare;  // answers the folder argument
    const char* row;
  } cases[] = {
      {"no build script",
       [&] {
         // Deleting the build script makes the start check fail, which is why the loop rewrites
         // the script before every case.
         std::remove((Bin("rsvars.bat")).c_str());
         return root_.MakeDir("src");
       },
       "El archivo Batch RSVARS.bat no fue encontrado en el directorio de la aplicación. Valide "
       "por favor."},
      {"folder missing", [&] { return root_.Path("nowhere"); },
       "El directorio ingresado no es válido o no existe."},
      {"folder is a file", [&] { return root_.Write("afile", "x"); },
       "El directorio ingresado no es válido o no existe."},
      {"no project files", [&] { return root_.MakeDir("empty"); },
       "No se encontraron proyectos válidos para compilar"},
  };
  testsupport::WriteFakePackager(bin_);
  root_.Write("bin/Paquel.ini", "[CONFIG]\n");
  for (const auto& c : cases) {
    // Restores the script the first case deleted, so the later cases fail for their own reason
    // only.
    testsupport::WriteFakeBuildScript(bin_);
    std::string folder = c.prepare();
    Outcome run = Tornel({folder, "19", "S"});
    EXPECT_EQ(run.status, 0) << c.name << run.output;
    EXPECT_EQ(File("bin/Tornel.txt"), std::string(c.row) + "\n") << c.name;
    EXPECT_TRUE(Has(run.output, c.row)) << c.name;
  }
  // A run that could not start hands nothing over: the settings stay as written and the fake
  // packager never ran.
  EXPECT_EQ(File("bin/Paquel.ini"), "[CONFIG]\n");  // nothing to hand over
  EXPECT_FALSE(platform::FileExists(Bin("paquel.started")));
}

TEST_F(TornelE2E, BadProductVersionTouchesNothing) {
  Dproj("src/GN/CGNAAA/CGNAAA.dproj", Version("18.0.5.3"));
  root_.Write("bin/Tornel.txt", "kept");
  // Texts that are not integers, including an empty one, end with status 1 and the parser's
  // message.
  for (const char* bad : {"abc", "19x", ""}) {
    Outcome run = Tornel({root_.Path("src"), bad, "S"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.output, std::string("'") + bad + "' is not a valid integer value")) << run.output;
  }
  // Numbers that do not fit a version field are refused the same way.
  for (const char* bad : {"99999", "65536", "-1"}) {
    Outcome run = Tornel({root_.Path("src"), bad, "S"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, std::string("Tornel: error: la versión del producto '") + bad +
                              "' está fuera del rango de 0 a 65535\n");
  }
  // After any of these refusals, the report, the settings file, the builds log and the project
  // file are all untouched.
  EXPECT_EQ(File("bin/Tornel.txt"), "kept");
  EXPECT_FALSE(platform::FileExists(Bin("Tornel.xml")));
  EXPECT_TRUE(testsupport::BuildsLog(bin_).empty());
  EXPECT_TRUE(Has(File("src/GN/CGNAAA/CGNAAA.dproj"), "FileVersion=18.0.5.3"));
}

TEST_F(TornelE2E, HelpAndVersionAnswerAndTouchNothing) {
  Dproj("src/GN/CGNAAA/CGNAAA.dproj", Version("18.0.5.3"));
  root_.Write("bin/Tornel.txt", "kept");
  struct Case {
    std::vector<std::string> args;
    const char* starts;
  } cases[] = {
      {{"-h"}, "Uso: Tornel ["},
      {{"--help"}, "Uso: Tornel ["},
      {{"/?", root_.Path("src"), "19", "S"}, "Uso: Tornel ["},
      {{"--version"}, "Tornel 1."},
  };
  for (const auto& c : cases) {
    Outcome run = Tornel(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0];
    EXPECT_TRUE(run.output.starts_with(c.starts)) << run.output;
  }
  // The help text names the report file.
  EXPECT_TRUE(Has(Tornel({"--help"}).output, "Tornel.txt "));
  EXPECT_EQ(File("bin/Tornel.txt"), "kept");
  EXPECT_FALSE(platform::FileExists(Bin("Tornel.xml")));
  // Neither help nor version runs a build.
  EXPECT_TRUE(testsupport::BuildsLog(bin_).empty());
}

TEST_F(TornelE2E, ProductVersionsUpTo65535AreWrittenWhole) {
  const std::string file = Dproj("src/RH/MRHAAA/MRHAAA.dproj", Version("18.0.5.3"));
  Outcome run = Tornel({root_.Path("src"), "40000", "S"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Has(ReadAll(file), "FileVersion=40000.0.1.1;")) << ReadAll(file);
  EXPECT_TRUE(Has(ReadAll(file), "<VerInfo_MajorVer>40000<"));
}

#ifdef _WIN32
// The Delphi build script as a build machine has it: it calls the
// installation's environment script, whose PATH finds MSBuild (a stand-in
// here), hands it the project and the configuration, and ends with its
// status; Tornel judges what MSBuild printed and the status.
TEST_F(TornelE2E, TheDelphiBuildScriptRunsMsBuildOnTheProject) {
  const std::string framework = root_.MakeDir("Studio/Framework");
  ASSERT_TRUE(platform::CopyFile(FAKE_MSBUILD, platform::JoinPath(framework, "msbuild.exe")).ok());
  root_.Write("Studio/23.0/bin/rsvars.bat", "@SET BDS=" + root_.Path("Studio/23.0") +
                                                "\r\n@SET FrameworkDir=" + framework +
                                                "\r\n@SET PATH=%FrameworkDir%;%PATH%\r\n");
  std::string script = ReadAll(DELPHI_BUILD_SCRIPT);
  const std::string setting = "set \"DELPHI_BIN=C:\\Program Files (x86)\\Embarcadero\\Studio\\23.0\\bin\"";
  ASSERT_NE(script.find(setting), std::string::npos) << script;
  script.replace(script.find(setting), setting.size(), "set \"DELPHI_BIN=" + root_.Path("Studio/23.0/bin") + "\"");
  root_.Write("bin/rsvars.bat", script);
  Dproj("src/AR/CARVACAC/CARVACAC.dproj", Version("19.0.1.1"));
  Dproj("src/AR/MARVACAC/MARVACAC.dproj", Version("19.0.1.1"));
  const std::string error = "C:\\f\\UARVACAC.pas(24): error E2003: Undeclared identifier: 'FALLA' [C:\\f\\CARVACAC.dproj]";
  // The same error line appears twice, as the tool prints it before and after its summary, and the
  // JSON is expected to count one error.
  root_.Write("src/AR/CARVACAC/CARVACAC.dproj.salida", error + "\r\n\r\nBuild FAILED.\r\n\r\n" + error +
                                                           "\r\n    0 Warning(s)\r\n    1 Error(s)\r\n");
  root_.Write("src/AR/CARVACAC/CARVACAC.dproj.estado", "1");
  root_.Write("src/AR/MARVACAC/MARVACAC.dproj.estado", "5");

  // No "S", so versions are left alone and only the builds run.
  Outcome run = Tornel({root_.Path("src"), "19"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string server_log = File("bin/Tornel.logs/MARVACAC.log");
  EXPECT_TRUE(server_log.starts_with("msbuild MARVACAC.dproj /t:Build /p:Config=Release /p:Platform=Win32 "
                                     "/nologo /v:minimal\r\nen "))
      << server_log;
  EXPECT_TRUE(Has(base::UpperCase(server_log), base::UpperCase(root_.Path("src/AR/MARVACAC"))))
      << server_log;
  // The server printed no error line, so its row names the script's exit code instead.
  EXPECT_EQ(File("bin/Tornel.txt"), "CARVACAC  No realizó compilación: " + error +
                                        "\nMARVACAC  No realizó compilación: el script de compilación "
                                        "terminó con el código 5\n");
  const std::string json = File("bin/Tornel.json");
  EXPECT_TRUE(Has(json, "\"exit_code\": 1,") && Has(json, "\"exit_code\": 5,")) << json;
  EXPECT_TRUE(Has(json, "\"errors\": 1,")) << json;
}

TEST_F(TornelE2E, ABuildWithoutWindowsSaysSoAndEnds) {
#ifdef WITH_WINDOWS
  // Only builds without the window are tested here.
  GTEST_SKIP() << "this build has its window";
#endif
  // No arguments, or one, selects the window's mode.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"ignored"}}) {
    Outcome run = Tornel(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.output, "esta versión no tiene ventana")) << run.output;
  }
  EXPECT_FALSE(platform::FileExists(Bin("Tornel.xml")));
}
#else
TEST_F(TornelE2E, WindowWithoutADisplaySaysSoAndEnds) {
  // The window's mode, started where there is no display at all.
  std::vector<std::pair<std::string, std::string>> saved;
  // Removes every variable a display could be found through, keeping the values that were set so
  // they can be restored.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
    ::unsetenv(name);
  }
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"ignored"}}) {
    Outcome run = Tornel(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.output, "no hay pantalla disponible")) << run.output;
    // The refusal must be a single line of output.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
  // Restores the saved variables so that later tests see the original environment.
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
  EXPECT_FALSE(platform::FileExists(Bin("Tornel.xml")));
}
#endif

TEST_F(TornelE2E, ServerOnlyTreeIsHandedOverFromItsFirstServer) {
  Dproj("src/RH/MRHAAA/MRHAAA.dproj", Version("19.0.1.1"));
  testsupport::WriteFakePackager(bin_);
  // RUTADEST is expected to be replaced with the folder under the source tree.
  root_.Write("bin/Paquel.ini", "[CONFIG]\nRUTADEST=viejo\n");
  Outcome run = Tornel({root_.Path("src"), "19"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(platform::FileExists(Bin("Tornel.txt")));
  EXPECT_EQ(platform::IniFile(Bin("Paquel.ini")).ReadString("CONFIG", "RUTADEST", ""),
            root_.Path("src/Compilado"));
  // The packager receives "S" even though this run was started without it.
  EXPECT_EQ(testsupport::WaitForPackager(bin_), "S\n");
}

TEST_F(TornelE2E, RelativeFolderResolvesForEveryBuild) {
  Dproj("src/GN/CGNAAA/CGNAAA.dproj", Version("19.0.1.1"));
  Dproj("src/GN/MGNAAA/MGNAAA.dproj", Version("19.0.1.1"));
  Dproj("src/GN/CGNBBB/CGNBBB.dproj", Version("19.0.1.1"));
  Dproj("src/GN/MGNBBB/MGNBBB.dproj", Version("19.0.1.1"));
  // "src" is relative to the working folder, which is the root. Every build must still find its
  // project.
  Outcome run = Tornel({"src", "19", "S"}, root_.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(testsupport::BuildsLog(bin_).size(), 4u);
  EXPECT_FALSE(platform::FileExists(Bin("Tornel.txt"))) << File("bin/Tornel.txt");
}

// A file that is no program: only POSIX marks programs apart.
#ifndef _WIN32
TEST_F(TornelE2E, BuildScriptThatCannotRunIsAnErrorRow) {
  Dproj("src/RH/MRHAAA/MRHAAA.dproj", Version("19.0.1.1"));
  ::chmod((Bin("rsvars.bat")).c_str(), 0644);
  Outcome run = Tornel({root_.Path("src"), "19"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(File("bin/Tornel.txt"), "MRHAAA  No realizó compilación: Permission denied\n");
}
#endif

#ifndef _WIN32
// What a build job reads after the run: the results against their schema,
// each build's own log, the table of builds.
TEST_F(TornelE2E, ResultFilesForBuildJobs) {
  Dproj("src/GN/CGNAAA/CGNAAA.dproj", Version("18.0.5.3"));
  Dproj("src/GN/MGNAAA/MGNAAA.dproj", Version("18.2.5.3"));
  const std::string aaa_output =
      "Compilando MGNAAA\r\nU.pas(3): warning W1036: Variable 'i' might not have been initialized\r\n"
      "U.pas(9): hint warning H2077: Value assigned to 'B' never used\r\n";
  root_.Write("src/GN/MGNAAA/MGNAAA.dproj.salida", aaa_output);
  Dproj("src/GN/CGNBBB/CGNBBB.dproj", Version("19.0.5.3"));
  Dproj("src/GN/MGNBBB/MGNBBB.dproj", Version("19.0.5.3"));
  root_.Write("src/GN/CGNBBB/CGNBBB.dproj.salida",
              "UGNBBB.pas(12): error E2003: Undeclared identifier: 'X'\r\n"
              "UGNBBB.pas(13): error F1026: File not found: 'Y.dcu'\r\n");
  Dproj("src/GN/CGNCCC/CGNCCC.dproj", Version("19.0.3.7"));
  Dproj("src/GN/MGNCCC/MGNCCC.dproj", Version("19.0.4.7"));
  Dproj("src/RH/MRHEEE/MRHEEE.dproj", Version("19.2.5.3"));
  root_.Write("src/RH/MRHFFF/MRHFFF.dproj", "<Project><PropertyGroup></Project>");
  SetDcuFolders(root_.MakeDir("dcu/cli"), root_.MakeDir("dcu/srv"));
  // A per-build log from an earlier run, which the run must remove.
  root_.Write("bin/Tornel.logs/CGNVIEJO.log", "left by an earlier run");

  Outcome run = Tornel({root_.Path("src"), "19", "S"});
  ASSERT_EQ(run.status, 0) << run.output;

  const std::string json = Bin("Tornel.json");
  // An empty string means the JSON matches its schema.
  EXPECT_EQ(testsupport::SchemaErrors(json, "tornel.schema.json"), "");
  // Prints the run's fields on one line, then one "|"-separated line per project. Folder and log
  // paths are cut to their last part, and None stands for a missing value.
  const std::string records = testsupport::QueryJson(
      json,
      "r = doc['run']\n"
      "print(r['mode'], r['product_version'], r['versions_written'], r['exit_status'], r['result'],\n"
      "      len(r['error_rows']), r['source_folder'] == sys.argv[1][:-len('/bin/Tornel.json')] + '/src')\n"
      "for p in doc['projects']:\n"
      "    b, m = p['build'], p['build']['messages']\n"
      "    print('|'.join(str(x) for x in [p['name'], p['kind'], p['pair'], p['old_version'],\n"
      "          p['new_version'], (p['unit_folder_written'] or '-').split('/')[-1], p['icon_written'],\n"
      "          b['outcome'], b['exit_code'], b['reason'], b['first_error_line'],\n"
      "          m['errors'], m['fatals'], m['warnings'], m['hints'],\n"
      "          (b['log_file'] or '-').split('/')[-1]]))\n");
  const std::string refused = "GGNCCC  Las versiones de los proyectos Cliente y Servidor son diferentes.";
  const std::string failed = "CGNBBB  No realizó compilación: UGNBBB.pas(12): error E2003: Undeclared identifier: 'X'";
  // The run line reports three error rows: the failed build, the refused pair once, and the broken
  // file. The last project's line is compared by prefix only, because its message goes on with the
  // file's path.
  EXPECT_TRUE(records.starts_with(
      "unattended 19 True 0 with_errors 3 True\n"
      "CGNAAA|client|GGNAAA|18.0.5.3|19.0.1.1|cli|False|built|0|None|None|0|0|0|0|CGNAAA.log\n"
      "MGNAAA|server|GGNAAA|18.2.5.3|19.0.1.1|srv|True|built|0|None|None|0|0|1|1|MGNAAA.log\n"
      "CGNBBB|client|GGNBBB|19.0.5.3|19.0.6.1|cli|False|failed|0|" + failed +
      "|UGNBBB.pas(12): error E2003: Undeclared identifier: 'X'|1|1|0|0|CGNBBB.log\n"
      "MGNBBB|server|GGNBBB|19.0.5.3|19.0.6.1|srv|True|built|0|None|None|0|0|0|0|MGNBBB.log\n"
      "CGNCCC|client|GGNCCC|19.0.3.7|19.0.4.1|cli|False|not_built|None|" + refused + "|None|0|0|0|0|-\n"
      "MGNCCC|server|GGNCCC|19.0.4.7|19.0.5.1|srv|True|not_built|None|" + refused + "|None|0|0|0|0|-\n"
      "MRHEEE|individual|None|19.2.5.3|19.0.6.1|-|False|built|0|None|None|0|0|0|0|MRHEEE.log\n"
      "MRHFFF|individual|None|None|None|-|False|not_built|None|MRHFFF  Error in \""))
      << records;
  // Each build's own log holds exactly what it printed; the last run's are gone.
  EXPECT_EQ(File("bin/Tornel.logs/MGNAAA.log"), aaa_output);
  // Without a prepared output file, the fake build script prints only this line.
  EXPECT_EQ(File("bin/Tornel.logs/CGNAAA.log"), "Compilando CGNAAA.dproj\n");
  EXPECT_FALSE(platform::FileExists(Bin("Tornel.logs/CGNVIEJO.log")));
  std::vector<std::string> cases = testsupport::JUnitCases(Bin("Tornel.junit.xml"));
  // Eight cases, one per project found, including both refused projects and the broken file. The
  // broken file's case is checked by prefix and then dropped before the exact comparison.
  ASSERT_EQ(cases.size(), 8u) << testing::PrintToString(cases);
  EXPECT_TRUE(cases.back().starts_with("Tornel.MRHFFF|MRHFFF|skipped|MRHFFF  Error in \"")) << cases.back();
  cases.pop_back();
  EXPECT_EQ(cases, (std::vector<std::string>{
                       "Tornel.GGNAAA|CGNAAA|passed|out", "Tornel.GGNAAA|MGNAAA|passed|out",
                       "Tornel.GGNBBB|CGNBBB|failed|" + failed + "|out", "Tornel.GGNBBB|MGNBBB|passed|out",
                       "Tornel.GGNCCC|CGNCCC|skipped|" + refused, "Tornel.GGNCCC|MGNCCC|skipped|" + refused,
                       "Tornel.MRHEEE|MRHEEE|passed|out"}));
}

// A build script whose compiler is missing fails every build: the job sees
// failed builds with the script's status, not a clean run.
TEST_F(TornelE2E, AFailingBuildScriptFailsEveryBuild) {
  Dproj("src/GN/CGNAAA/CGNAAA.dproj", Version("19.0.1.1"));
  Dproj("src/GN/MGNAAA/MGNAAA.dproj", Version("19.0.1.1"));
  ::chmod(root_.Write("bin/rsvars.bat", "#!/bin/sh\necho \"msbuild: not found\" >&2\nexit 127\n").c_str(), 0755);

  Outcome run = Tornel({root_.Path("src"), "19"});
  ASSERT_EQ(run.status, 0) << run.output;
  // Every build fails with the script's status. The run still exits with 0 and reports
  // with_errors.
  const std::string why = "No realizó compilación: el script de compilación terminó con el código 127";
  EXPECT_EQ(File("bin/Tornel.txt"), "CGNAAA  " + why + "\nMGNAAA  " + why + "\n");
  EXPECT_EQ(testsupport::QueryJson(Bin("Tornel.json"),
                                   "print(doc['run']['result'])\n"
                                   "for p in doc['projects']:\n"
                                   "    print(p['name'], p['build']['outcome'], p['build']['exit_code'])\n"),
            "with_errors\nCGNAAA failed 127\nMGNAAA failed 127\n");
  EXPECT_EQ(testsupport::JUnitCases(Bin("Tornel.junit.xml")),
            (std::vector<std::string>{"Tornel.GGNAAA|CGNAAA|failed|CGNAAA  " + why + "|out",
                                      "Tornel.GGNAAA|MGNAAA|failed|MGNAAA  " + why + "|out"}));
}
#endif

TEST_F(TornelE2E, UnwritablePackagerSettingsEndTheRunWithStatusOne) {
  Dproj("src/GN/CGNAAA/CGNAAA.dproj", Version("19.0.1.1"));  // without its server
  testsupport::WriteFakePackager(bin_);
  std::string ini = root_.Write("bin/Paquel.ini", "[CONFIG]\n");
  // A read-only settings file makes the hand-over fail.
  ASSERT_TRUE(platform::SetFileAttributeReadOnly(ini).ok());
  Outcome run = Tornel({root_.Path("src"), "19"});
  EXPECT_EQ(run.status, 1) << run.output;
  // The failure ends the run with status 1 and the write error's text.
  EXPECT_TRUE(Has(run.output, "Tornel: error: Cannot create file \"" + ini)) << run.output;
  // The rows recorded before the failure are still reported.
  EXPECT_EQ(File("bin/Tornel.txt"), "GGNAAA  El proyecto Servidor no ha sido encontrado.\n");
  // The settings file keeps its original text.
  EXPECT_EQ(File("bin/Paquel.ini"), "[CONFIG]\n");
}

}  // namespace
}  // namespace tornel
