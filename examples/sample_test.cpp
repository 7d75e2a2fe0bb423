// The main job on the bundled sample, as the demo runs it: the real Tornel
// over a copy of examples/fuentes with the simulated toolchain, handing the
// tree to the real Paquel configured by examples/Paquel.ini.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/dates.h"
#include "platform/files.h"
#include "platform/own_paths.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "testsupport/pe_file.h"
#include "testsupport/program_run.h"
#ifndef _WIN32
#include "testsupport/result_files.h"
#endif
#include "testsupport/temp_dir.h"

namespace {

using testsupport::ReadAll;

// Programs go in as built, with the system's suffix; the stand-in build
// script is the system's own kind.
void Install(const std::string& built, const std::string& bin) {
  const std::string to = platform::JoinPath(bin, platform::ExtractFileName(built));
  ASSERT_TRUE(platform::CopyFile(built, to).ok()) << built;
  std::filesystem::permissions(testsupport::FsPath(to), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
}

// The main job in a scratch folder: the programs and the stand-in build
// script in bin/, a copy of the sample tree in fuentes/.
class Sample : public ::testing::Test {
 protected:
  Sample() : bin_(t_.MakeDir("bin")), fuentes_(t_.Path("fuentes")) {}

  // Runs Tornel unattended over the tree, as the demo does, and waits for
  // the packager it starts to write its last file.
  void RunMainJob() {
    Install(TORNEL_BINARY, bin_);
    Install(PAQUEL_BINARY, bin_);
    Install(SIMCOMP_BINARY, bin_);
#ifdef _WIN32
    Install(EXAMPLES_DIR "/toolchain/windows/rsvars.bat", bin_);
#else
    Install(EXAMPLES_DIR "/toolchain/rsvars.bat", bin_);
#endif
    ASSERT_TRUE(platform::CopyFile(EXAMPLES_DIR "/Paquel.ini", bin_ + "/Paquel.ini").ok());
    ASSERT_TRUE(platform::CopyDirectoryTree(EXAMPLES_DIR "/fuentes", fuentes_).ok());
    // The services' libraries come from their own toolchain.
    testsupport::PeFileSpec pe;
    pe.file_version = {static_cast<uint16_t>(base::CurrentTwoDigitYear()), 0, 1, 1};
    for (const auto& program : std::filesystem::directory_iterator(testsupport::FsPath(fuentes_))) {
      const std::string server = "M" + testsupport::Utf8(program.path().filename());
      const std::string service = testsupport::Utf8(program.path()) + "/" + server + "/" + server + "Service/";
      if (!platform::DirectoryExists(service)) continue;
      testsupport::WritePeFile(service + server + "BD/bin/Release/" + server + "BD.dll", pe);
      testsupport::WritePeFile(service + server + "WCF/bin/Release/" + server + "WCF.dll", pe);
    }

    run_ = testsupport::RunProgram(platform::JoinPath(bin_, platform::ExtractFileName(TORNEL_BINARY)),
                                   {fuentes_, std::to_string(base::CurrentTwoDigitYear()), "S"}, t_.path());
    // The packager runs on its own; its result files are the last it writes.
    for (int i = 0; i < 300 && !platform::FileExists(bin_ + "/Paquel.junit.xml"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  testsupport::TempDir t_;
  const std::string bin_, fuentes_;
  testsupport::ProgramRun run_;
};

TEST_F(Sample, EachReleaseArchiveHoldsItsOwnProgramOnly) {
  ASSERT_NO_FATAL_FAILURE(RunMainJob());
  EXPECT_EQ(run_.status, 0) << run_.output;
  ASSERT_TRUE(platform::FileExists(bin_ + "/Paquel.txt")) << run_.output;
  EXPECT_EQ(ReadAll(bin_ + "/Paquel.txt"),
            "MARVACAC : No Existe la Sdml \r\n"
            "MGNPLANI : Se organizaron los archivos con exito\r\n"
            "MGNREPOR : Se organizaron los archivos con exito\r\n"
            "MRHASIST : Se organizaron los archivos con exito\r\n");

  // No archive holds a file of another program (unzip lists them where it
  // is at hand; the Windows end-to-end run lists them from outside).
  int archives = 0;
  for (const auto& e : std::filesystem::directory_iterator(testsupport::FsPath(fuentes_ + "/Compilado"))) {
    const std::string name = testsupport::Utf8(e.path().filename());
    if (e.path().extension() != ".zip") continue;
    ++archives;
#ifndef _WIN32
    const std::string code = name.substr(1, 7);  // G<code>_V<version>.zip
    const std::string entries = testsupport::RunProgram("/usr/bin/unzip", {"-Z1", testsupport::Utf8(e.path())}, t_.path()).output;
    size_t lines = 0;
    for (size_t pos = 0, next; (next = entries.find('\n', pos)) != std::string::npos; pos = next + 1) {
      ++lines;
      for (const char* other : {"ARVACAC", "GNPLANI", "GNREPOR", "RHASIST"}) {
        if (other == code) continue;
        EXPECT_EQ(entries.substr(pos, next - pos).find(other), std::string::npos)
            << name << ": " << entries.substr(pos, next - pos);
      }
    }
    EXPECT_GT(lines, 0u) << name;
#endif
  }
  EXPECT_EQ(archives, 3);

#ifndef _WIN32
  // What a build job reads: both tools' results against their schemas and
  // the two tables of steps.
  EXPECT_EQ(testsupport::SchemaErrors(bin_ + "/Tornel.json", "tornel.schema.json"), "");
  EXPECT_EQ(testsupport::SchemaErrors(bin_ + "/Paquel.json", "paquel.schema.json"), "");
  EXPECT_EQ(testsupport::QueryJson(bin_ + "/Tornel.json",
                                   "print(doc['run']['result'], [p['name'] for p in doc['projects'] if p['build']['outcome'] == 'failed'])\n"),
            "with_errors ['CARVACAC']\n");
  EXPECT_EQ(testsupport::QueryJson(bin_ + "/Paquel.json",
                                   "print(doc['run']['result'], [(p['server'], p['outcome'], p['archive'] is not None) for p in doc['programs']])\n"),
            "with_errors [('MARVACAC', 'failed', False), ('MGNPLANI', 'packaged', True), ('MGNREPOR', 'packaged', True), "
            "('MRHASIST', 'packaged', True)]\n");
  EXPECT_EQ(testsupport::JUnitCases(bin_ + "/Paquel.junit.xml"),
            (std::vector<std::string>{"Paquel.AR|MARVACAC|failed|No Existe la Sdml |out", "Paquel.GN|MGNPLANI|passed|out",
                                      "Paquel.GN|MGNREPOR|passed|out", "Paquel.RH|MRHASIST|passed|out"}));
  const std::vector<std::string> builds = testsupport::JUnitCases(bin_ + "/Tornel.junit.xml");
  EXPECT_EQ(std::count_if(builds.begin(), builds.end(), [](const std::string& c) { return c.find("|failed|") != std::string::npos; }),
            1) << testing::PrintToString(builds);
#endif
}

#ifndef _WIN32
// The findings file of the main job as SARIF's own validator sees it.
TEST_F(Sample, PaquelSarifPassesTheFormatsValidator) {
  if (!testsupport::HasSarifValidator()) GTEST_SKIP() << testsupport::kNoSarifValidator;
  ASSERT_NO_FATAL_FAILURE(RunMainJob());
  EXPECT_EQ(run_.status, 0) << run_.output;
  EXPECT_EQ(testsupport::SarifErrors(bin_ + "/Paquel.sarif"), "");
}
#endif

}  // namespace
