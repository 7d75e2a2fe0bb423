// The main job on the bundled sample, as the demo runs it: the real Tornel
// over a copy of examples/fuentes with the simulated toolchain, handing the
// tree to the real Paquel configured by examples/Paquel.ini.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dates.h"
#include "platform/files.h"
#include "platform/process.h"
#include "testsupport/pe_file.h"
#include "testsupport/temp_dir.h"

namespace {

using testsupport::ReadAll;

std::string Execute(const std::string& program, const std::vector<std::string>& args,
                const std::string& cwd, int* status = nullptr) {
  std::string out;
  auto r = platform::RunCaptured(program, args, cwd, [&](std::string_view b) { out.append(b); }, {});
  EXPECT_TRUE(r.start.ok()) << program;
  if (status) *status = r.exit_code;
  return out;
}

void Install(const std::string& from, const std::string& to) {
  ASSERT_TRUE(platform::CopyFile(from, to).ok()) << from;
  ::chmod(to.c_str(), 0755);
}

TEST(Sample, EachReleaseArchiveHoldsItsOwnProgramOnly) {
  testsupport::TempDir t;
  const std::string bin = t.MakeDir("bin"), fuentes = t.Path("fuentes");
  Install(TORNEL_BINARY, bin + "/Tornel");
  Install(PAQUEL_BINARY, bin + "/Paquel");
  Install(MKPE_BINARY, bin + "/mkpe");
  Install(EXAMPLES_DIR "/toolchain/rsvars.bat", bin + "/rsvars.bat");
  ASSERT_TRUE(platform::CopyFile(EXAMPLES_DIR "/Paquel.ini", bin + "/Paquel.ini").ok());
  ASSERT_TRUE(platform::CopyDirectoryTree(EXAMPLES_DIR "/fuentes", fuentes).ok());
  // The services' libraries come from their own toolchain.
  testsupport::PeFileSpec pe;
  pe.file_version = {static_cast<uint16_t>(platform::CurrentTwoDigitYear()), 0, 1, 1};
  for (const auto& program : std::filesystem::directory_iterator(fuentes)) {
    const std::string server = "M" + program.path().filename().string();
    const std::string service = program.path().string() + "/" + server + "/" + server + "Service/";
    if (!platform::DirectoryExists(service)) continue;
    testsupport::WritePeFile(service + server + "BD/bin/Release/" + server + "BD.dll", pe);
    testsupport::WritePeFile(service + server + "WCF/bin/Release/" + server + "WCF.dll", pe);
  }

  int status = -1;
  const std::string log = Execute(bin + "/Tornel",
                              {fuentes, std::to_string(platform::CurrentTwoDigitYear()), "S"},
                              t.path(), &status);
  EXPECT_EQ(status, 0) << log;
  for (int i = 0; i < 300 && !platform::FileExists(bin + "/Paquel.txt"); ++i) ::usleep(100000);
  ::usleep(200000);
  ASSERT_TRUE(platform::FileExists(bin + "/Paquel.txt")) << log;
  EXPECT_EQ(ReadAll(bin + "/Paquel.txt"),
            "MARVACAC : No Existe la Sdml \r\n"
            "MGNPLANI : Se organizaron los archivos con exito\r\n"
            "MGNREPOR : Se organizaron los archivos con exito\r\n"
            "MRHASIST : Se organizaron los archivos con exito\r\n");

  // No archive holds a file of another program.
  int archives = 0;
  for (const auto& e : std::filesystem::directory_iterator(fuentes + "/Compilado")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".zip") continue;
    ++archives;
    const std::string code = name.substr(1, 7);  // G<code>_V<version>.zip
    const std::string entries = Execute("/usr/bin/unzip", {"-Z1", e.path().string()}, t.path());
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
  }
  EXPECT_EQ(archives, 3);
}

}  // namespace
