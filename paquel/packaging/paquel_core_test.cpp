// A mass run gives the same report, status lines, progress steps and
// archives whether the checks of the programs to come are made ahead on
// worker threads or each in its turn; everything the run shows or decides
// happens on the thread that started it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "paquel/packaging/paquel_core.h"
#include "base/strings.h"
#include "paquel/packaging/program_check.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "testsupport/pe_file.h"
#include "testsupport/program_fixture.h"
#include "testsupport/scripted_dialogs.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using testsupport::ProgramSpec;
using testsupport::TempDir;

// Everything a run shows, with the scratch folder's path taken out.
struct Record {
  std::vector<std::string> lines;     // the report
  std::vector<std::string> status;    // one line per step and program
  std::vector<std::string> steps;     // the progress display
  std::vector<std::string> bars;      // maximum/position of the progress bar
  int programs = 0, failed = 0;
  std::map<std::string, std::string> archives;  // name -> bytes
  bool all_on_caller = true;  // every hook and archive called on the run's thread
};

// A tree of program folders, made anew for every run: a run may delete what
// the next run needs.
using Tree = std::function<void(TempDir& root, std::string& extra_settings)>;

class MassRun : public ::testing::Test {
 protected:
  // One unattended mass run over the tree with the given number of check
  // threads; settings: CONFIG lines beyond the paths, "<raiz>" standing for
  // the scratch folder. The tree may name the destination, inside it.
  Record Run(const Tree& tree, unsigned threads, const std::string& settings,
             std::chrono::milliseconds first_archive_delay = {}) {
    TempDir root;
    std::string extra;
    tree(root, extra);
    const std::string dest = extra.empty() ? root.Path("Calidad") : root.Path(extra);
    root.Write("bin/Paquel.ini", "[CONFIG]\r\nRUTAPROG=" + root.Path("fuentes") + "\r\nRUTADEST=" + dest +
                                     "\r\nEMPMASIVO=1\r\n" +
                                     base::ReplaceAll(settings, "<raiz>", root.path(), false));
    Record r;
    const auto caller = std::this_thread::get_id();
    auto here = [&r, caller] { r.all_on_caller = r.all_on_caller && std::this_thread::get_id() == caller; };
    const auto strip = [&root](const std::string& s) {
      return base::ReplaceAll(s, root.path(), "<raiz>", false);
    };
    testsupport::ScriptedDialogs dialogs;
    PaquelCore::Hooks hooks;
    hooks.run.dialogs = &dialogs;
    hooks.run.pump = here;
    hooks.run.status = [&](const std::string& s) { here(), r.status.push_back(strip(s)); };
    hooks.avanzar = [&](const std::string& s) { here(), r.steps.push_back(strip(s)); };
    hooks.barra = [&](int m, int p) { here(), r.bars.push_back(std::to_string(m) + "/" + std::to_string(p)); };
    PaquelCore core(root.Path("bin/Paquel.ini"), hooks);
    core.options.unattended = true;
    core.check_threads = threads;
    bool first = true;
    core.archive_writer = [&](const std::string& path, const std::vector<ZipEntry>& entries,
                              const ZipOptions& options) {
      here();
      // An entry's time is its file's: the copies made now get one fixed time.
      for (const ZipEntry& e : entries)
        std::filesystem::last_write_time(testsupport::FsPath(e.source_path), stamp_);
      if (first) std::this_thread::sleep_for(first_archive_delay);
      first = false;
      WriteZip(path, entries, options);
    };
    const PaquelCore::RunResult result = core.SpbGenerarClick();
    for (const std::string& l : result.lines) r.lines.push_back(strip(l));
    r.programs = result.programs();
    r.failed = result.failed();
    for (const platform::DirEntry& e : platform::ListDirectory(dest))
      if (!e.is_dir) r.archives[e.name] = testsupport::ReadAll(platform::JoinPath(dest, e.name));
    return r;
  }

  static void ExpectSame(const Record& ahead, const Record& in_turn, const std::string& what) {
    EXPECT_EQ(ahead.lines, in_turn.lines) << what;
    EXPECT_EQ(ahead.status, in_turn.status) << what;
    EXPECT_EQ(ahead.steps, in_turn.steps) << what;
    EXPECT_EQ(ahead.bars, in_turn.bars) << what;
    EXPECT_EQ(ahead.programs, in_turn.programs) << what;
    EXPECT_EQ(ahead.failed, in_turn.failed) << what;
    EXPECT_EQ(ahead.archives.size(), in_turn.archives.size()) << what;
    for (const auto& [name, bytes] : in_turn.archives) {
      auto it = ahead.archives.find(name);
      ASSERT_NE(it, ahead.archives.end()) << what << ": " << name;
      EXPECT_TRUE(it->second == bytes) << what << ": " << name << " differs";
    }
    EXPECT_TRUE(ahead.all_on_caller) << what;
    EXPECT_TRUE(in_turn.all_on_caller) << what;
  }

  const std::filesystem::file_time_type stamp_ = std::filesystem::file_time_type::clock::now();
};

// Programs that pass, warn and fail in the ways a release meets, and folders
// that are no programs.
void Varied(TempDir& root, std::string&) {
  const std::string src = root.MakeDir("fuentes");
  for (const char* code : {"ARAAAAA", "GNH0001", "GNH0002", "GNH0003", "GNH0004", "RHH0005"}) {
    ProgramSpec ok;
    ok.code = code;
    testsupport::BuildProgram(src, ok);
  }
  ProgramSpec dbtables;  // a unit rule broken: a warning, still packaged
  dbtables.code = "GNBBBBB";
  testsupport::BuildProgram(src, dbtables);
  root.Write("fuentes/GNBBBBB/CGNBBBBB/UGNBBBBB.pas",
             "unit UGNBBBBB;\r\n\r\ninterface\r\n\r\nuses Forms, DBTables;\r\n{ TODO quitar cQuemado }\r\n"
             "\r\nimplementation\r\n\r\nend.\r\n");
  ProgramSpec no_server;  // a structure error
  no_server.code = "GNCCCCC";
  no_server.server = false;
  testsupport::BuildProgram(src, no_server);
  ProgramSpec versions;  // a client program of another version than the server
  versions.code = "GNDDDDD";
  const std::string p = testsupport::BuildProgram(src, versions);
  testsupport::PeFileSpec other;
  other.file_version = {9, 9, 9, 9};
  testsupport::WritePeFile(p + "/CGNDDDDD/Win32/Release/CGNDDDDD.sdml", other);
  ProgramSpec untitled;  // a main form without its notes title: a source check fails
  untitled.code = "GNEEEEE";
  testsupport::BuildProgram(src, untitled);
  root.Write("fuentes/GNEEEEE/CGNEEEEE/UGNEEEEE.dfm",
             "inherited FrmGNEEEEE: TFrmGNEEEEE\r\n  object frxPDFExport1: TfrxPDFExport\r\n  end\r\nend\r\n");
  ProgramSpec no_group;  // no group project: passed over
  no_group.code = "GNFFFFF";
  no_group.group_project = false;
  testsupport::BuildProgram(src, no_group);
  root.MakeDir("fuentes/documentos");
}

TEST_F(MassRun, SameResultsWithAndWithoutCheckThreads) {
  const std::string settings = "VERFCONN=1\r\nINCLUWCF=0\r\nDELDCOMP=1\r\nCOMPRIMIR=1\r\n";
  const Record in_turn = Run(Varied, 0, settings);
  // What the fixture is for: passes, warnings and failures all reported.
  ASSERT_EQ(in_turn.programs, 10);
  EXPECT_EQ(in_turn.failed, 2);
  auto has = [&](const std::string& line) {
    return std::find(in_turn.lines.begin(), in_turn.lines.end(), line) != in_turn.lines.end();
  };
  EXPECT_TRUE(has("MGNCCCCC : No Existe El servidor"));
  EXPECT_TRUE(has("MGNBBBBB : El Arhivo UGNBBBBB.pas tiene entre los uses la libreria DBTables, verifique..."));
  EXPECT_TRUE(has("MGNDDDDD : las Version de la SDML es Diferente a la del Servidor"));
  EXPECT_TRUE(has("MGNEEEEE : La SDML no tiene asignado la propiedad Titulo en el componente Notas Verifique..."));
  EXPECT_TRUE(has("MARAAAAA : Se organizaron los archivos con exito"));
  EXPECT_EQ(in_turn.archives.size(), 8u);  // all but the two that failed
  for (unsigned threads : {1u, 2u, 3u})
    ExpectSame(Run(Varied, threads, settings), in_turn, std::to_string(threads) + " threads");
}

// The packaging of one program can change what the checks of a later one
// find: the destination may be that program's folder (and the deletion after
// the archive empties it), the repository copy may land in it. Checks made
// ahead before such a packaging are made again; the first archive is held
// back so that they are made before it.
TEST_F(MassRun, ChecksMadeAheadOfAPackagingThatChangesTheirFolderAreMadeAgain) {
  const Tree destination_inside = [](TempDir& root, std::string& extra) {
    for (const char* code : {"GNAAAAA", "GNZZZZZ"}) {
      ProgramSpec s;
      s.code = code;
      testsupport::BuildProgram(root.MakeDir("fuentes"), s);
    }
    extra = "fuentes/GNZZZZZ";
  };
  const Tree repository_inside = [](TempDir& root, std::string&) {
    for (const char* code : {"GNAAAAA", "GNZZZZZ"}) {
      ProgramSpec s;
      s.code = code;
      testsupport::BuildProgram(root.MakeDir("fuentes"), s);
    }
    // The copied sources of GNAAAAA bring a unit that breaks a rule.
    root.Write("fuentes/GNAAAAA/CGNAAAAA/UGNAAAAA.pas", "unit UGNAAAAA;\r\n\r\nuses DBTables;\r\n\r\nend.\r\n");
  };
  struct Case {
    const char* name;
    Tree tree;
    std::string settings;
    std::string changed;  // a report line that only the change brings, or "" when it drops a line
  } cases[] = {
      {"destination in a later program's folder, emptied after each archive", destination_inside,
       "VERFCONN=1\r\nINCLUWCF=0\r\nDELDCOMP=1\r\n", ""},
      {"repository in a later program's folder", repository_inside,
       "VERFCONN=1\r\nINCLUWCF=0\r\nDELDCOMP=0\r\nMOVFUENTE=1\r\nDIRREPO=<raiz>/fuentes/GNZZZZZ/repo\r\n",
       "MGNZZZZZ : El Arhivo UGNAAAAA.pas tiene entre los uses la libreria DBTables, verifique..."},
  };
  for (const Case& c : cases) {
    auto run = [&](unsigned threads) {
      return Run(c.tree, threads, c.settings, std::chrono::milliseconds(threads ? 300 : 0));
    };
    const Record in_turn = run(0);
    // Made before any packaging, the checks of GNZZZZZ find nothing wrong:
    // only the packaging before it changes its result.
    {
      TempDir alone;
      std::string extra;
      c.tree(alone, extra);
      const platform::IniFile ini(alone.Path("none.ini"));
      const SourceValidator validator;
      CheckSettings s;
      s.destination = alone.Path("Calidad");
      s.mass_mode = true;
      s.connections = true;
      s.packages = true;
      s.ini = &ini;
      s.validator = &validator;
      const ProgramCheck before = CheckProgram(alone.Path("fuentes/GNZZZZZ"), s, {});
      EXPECT_TRUE(before.is_program && !before.error && before.messages.Empty()) << c.name;
    }
    if (c.changed.empty()) {
      EXPECT_EQ(in_turn.lines, std::vector<std::string>{"MGNAAAAA : Se organizaron los archivos con exito"})
          << c.name;
    } else {
      EXPECT_NE(std::find(in_turn.lines.begin(), in_turn.lines.end(), c.changed), in_turn.lines.end())
          << c.name;
    }
    for (unsigned threads : {1u, 2u}) ExpectSame(run(threads), in_turn, c.name);
  }
}

void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
#endif
}

#ifndef _WIN32  // Windows finds a file whatever the case of its name
// The service's files are delivered from where they are, whatever the letter
// case of their folders; a program without a service host delivers none,
// whatever the root of the drive holds.
TEST_F(MassRun, TheServiceIsDeliveredFromFoldersInAnotherCase) {
  const Tree lower_case = [](TempDir& root, std::string&) {
    ProgramSpec s;
    s.service = true;
    const std::string p = testsupport::BuildProgram(root.MakeDir("fuentes"), s);
    std::filesystem::rename(p + "/MGNABCDE/MGNABCDEService/MGNABCDEWCF",
                            p + "/MGNABCDE/MGNABCDEService/mgnabcdewcf");
    std::filesystem::rename(p + "/MGNABCDE/MGNABCDEService/MGNABCDEBD/bin",
                            p + "/MGNABCDE/MGNABCDEService/MGNABCDEBD/BIN");
  };
  const Record r = Run(lower_case, 0, "VERFCONN=1\r\nINCLUWCF=1\r\nCOMPRIMIR=1\r\n");
  EXPECT_EQ(r.lines, std::vector<std::string>{"MGNABCDE : Se organizaron los archivos con exito"});
  ASSERT_EQ(r.archives.size(), 1u);
  const std::string& zip = r.archives.begin()->second;
  for (const char* entry : {"Morvel/MorvelCoreServices/MGNABCDE.svc", "Morvel/MorvelCoreServices/Bin/MGNABCDEWCF.dll",
                            "Ggen/Bin1/MGNABCDEBD.dll.sdml", "Servidores/Ggen/Bin/MGNABCDE.exe"})
    EXPECT_NE(zip.find(entry), std::string::npos) << entry;
  EXPECT_EQ(zip.find("ServsMS"), std::string::npos);
}
#endif

TEST(CheckThreads, FromPaquelHilosOrOnePerCore) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  struct Case {
    const char* value;
    unsigned threads;
  } cases[] = {
      {"0", 0}, {"1", 1}, {" 2 ", 2}, {"64", 64}, {"65", cores}, {"-1", cores}, {"dos", cores}, {"", cores},
      {nullptr, cores},
  };
  for (const Case& c : cases) {
    SetEnvironment("PAQUEL_HILOS", c.value);
    EXPECT_EQ(PaquelCore::CheckThreadsFromEnvironment(), c.threads) << (c.value ? c.value : "(none)");
  }
  SetEnvironment("PAQUEL_HILOS", nullptr);
}

}  // namespace
}  // namespace paquel
