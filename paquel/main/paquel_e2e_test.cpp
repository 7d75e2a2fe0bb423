// Runs the real Paquel executable unattended over program folders built by
// the test, and looks at the destination tree, the archive and the report.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>

#include "base/dates.h"
#include "platform/files.h"
#include "platform/own_paths.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "testsupport/pe_file.h"
#ifndef _WIN32
#include "testsupport/ordinary_user.h"
#include "testsupport/result_files.h"
#endif
#include "testsupport/program_fixture.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using testsupport::ProgramSpec;
using testsupport::ReadAll;
using testsupport::TempDir;

// The executable's file name with the platform's suffix, used both to copy the built binary and to
// start it.
const std::string kPaquel = std::string("Paquel") + platform::kExecutableSuffix;

using Outcome = testsupport::ProgramRun;

// Starts a program in cwd and returns its exit status with its output. The tests look for Paquel's
// stderr lines in that output.
Outcome Execute(const std::string& program, const std::vector<std::string>& args,
                const std::string& cwd) {
  return testsupport::RunProgram(program, args, cwd);
}

class PaquelE2E : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary root holding bin with its own copy of Paquel, the sources
  // folder fuentes and a destination path Calidad. Paquel reads its settings and writes its report
  // and result files beside the executable, so the copy keeps every run inside the root.
  PaquelE2E() {
    bin_ = root_.MakeDir("bin");
    // PAQUEL_BINARY is the built executable; a failed copy fails the test here, before any run.
    EXPECT_TRUE(platform::CopyFile(PAQUEL_BINARY, Bin(kPaquel)).ok());
    src_ = root_.MakeDir("fuentes");
    // Only a path: the destination is not created, so tests can check that a run which cannot
    // start leaves it absent.
    dest_ = root_.Path("Calidad");
  }
  // Paquel.ini with the two paths, the given switches and extra sections.
  void Ini(const std::string& rutaprog, const std::string& switches,
           const std::string& extra = "") {
    // Lines end in CRLF. Switches and extra must end their own lines the same way, and extra holds
    // whole sections placed after CONFIG.
    root_.Write("bin/Paquel.ini", "[CONFIG]\r\nRUTAPROG=" + rutaprog + "\r\nRUTADEST=" + dest_ +
                                      "\r\n" + switches + extra);
  }
  // The argument S asks for the unattended run, with the root as the working directory.
  Outcome Paquel() { return Execute(Bin(kPaquel), {"S"}, root_.path()); }
  std::string Bin(const std::string& name) const { return platform::JoinPath(bin_, name); }
  // The report file sits beside the copied executable, so each run's report replaces the last one
  // here.
  std::string Report() { return ReadAll(Bin("Paquel.txt")); }
  bool Exists(const std::string& rel) { return platform::FileExists(dest_ + "/" + rel); }
  // Runs a snippet with sys.argv[1] set to arg, expects it to succeed and returns what it printed.
  std::string Python(const std::string& code, const std::string& arg) {
    Outcome o = Execute("/usr/bin/python3", {"-c", code, arg}, root_.path());
    EXPECT_EQ(o.status, 0) << o.output;
    return o.output;
  }
#ifndef _WIN32
  // A mass run with a clean, a warned and a refused program and a folder
  // that is no program.
  Outcome MassRunForBuildJobs() {
    // Three programs are built in the mass folder. GNAAAAA stays clean, GNBBBBB gets two warnings
    // (DBTables in a unit's uses, an fkLookup field in the server's data module) and GNCCCCC gets
    // an error (OnCreate set to nil in an inherited form). documentos is added, which is no
    // program. ResultFilesForBuildJobs spells out what each yields.
    ProgramSpec shape;
    shape.code = "GNAAAAA";
    testsupport::BuildProgram(src_, shape);
    shape.code = "GNBBBBB";
    testsupport::BuildProgram(src_, shape);
    // These writes replace files that BuildProgram made, so they must come after it.
    root_.Write("fuentes/GNBBBBB/CGNBBBBB/UGNBBBBB.pas", "unit UGNBBBBB;\r\n\r\nuses Forms, DBTables;\r\n\r\nend.\r\n");
    root_.Write("fuentes/GNBBBBB/MGNBBBBB/MGNBBBBBDmrImp.dfm",
                "object DmrImp: TDmrImp\r\n  object CdsA: SClientDataSet\r\n"
                "    object CdsANombre: TStringField\r\n      FieldKind = fkLookup\r\n    end\r\n  end\r\nend\r\n");
    shape.code = "GNCCCCC";
    testsupport::BuildProgram(src_, shape);
    root_.Write("fuentes/GNCCCCC/CGNCCCCC/UGNCCCCC.dfm",
                "inherited FrmGNCCCCC: TFrmGNCCCCC\r\n  object MNotas1: TMNotas\r\n    TituloForma = 'P'\r\n"
                "  end\r\n  OnCreate = nil\r\nend\r\n");
    root_.MakeDir("fuentes/documentos");
    // Compression and deletion are on, so there are archives to verify, and the connection check
    // is on.
    Ini(src_, "EMPMASIVO=1\r\nINCLUWCF=0\r\nVERFCONN=1\r\nCOMPRIMIR=1\r\nDELDCOMP=1\r\n");
    return Paquel();
  }
#endif

  TempDir root_;
  std::string bin_, src_, dest_;
};

// Turns off archiving, deletion after it and the connection check, so a test looks only at the
// laid-out tree and the report.
constexpr const char* kNoCompress = "COMPRIMIR=0\r\nDELDCOMP=0\r\nVERFCONN=0\r\n";

TEST_F(PaquelE2E, MassModeLaysOutEveryProgramAndReportsWithPrefixes) {
  ProgramSpec gn;
  gn.code = "GNAAAAA";
  // service_host adds the second server under ServsMS, named with a trailing S, as the expected
  // list below shows.
  gn.service_host = true;
  testsupport::BuildProgram(src_, gn);
  ProgramSpec rh;
  rh.code = "RHBBBBB";
  // Without a server this program fails. That sets the exit status to 1 and leaves no Rivu/RH
  // folder.
  rh.server = false;
  testsupport::BuildProgram(src_, rh);
  ProgramSpec solo;
  solo.code = "GNCCCCC";
  // This program has no client program, but MGNCCCCC is listed under ProgrSinCli, so it still
  // succeeds without a CGNCCCCC.sdml.
  solo.client_program = false;
  testsupport::BuildProgram(src_, solo);
  ProgramSpec ar;
  ar.code = "ARDDDDD";
  // The client is taken from the Win64 release folder and copied byte for byte.
  ar.release = "Win64";
  ar.service_host = true;
  testsupport::BuildProgram(src_, ar);
  root_.MakeDir("fuentes/documentos");
  root_.Write("fuentes/LEEME.txt", "no es un programa");
  // The Nomb entries add client names to the program of their section. The expected files put them
  // in Ggen/Bin1 for the GN program, and for the AR program in Rivu/NM/bin1 and Rivu/GN/bin1,
  // following the letters of each name. Prog0 names a program that does not exist, and the run
  // still reports exactly four lines.
  Ini(src_, std::string(kNoCompress) + "INCLUWCF=0\r\nEMPMASIVO=1\r\n",
      "[ProgrSinCli]\r\nProg0=MGNXXXXX\r\nProg1=MGNCCCCC\r\n"
      "[MARDDDDD]\r\nNomb0=CNMZZZZ\r\nNomb1=CGNYYYY\r\n"
      "[MGNAAAAA]\r\nNomb0=CNMQQQQ\r\n");

  Outcome run = Paquel();
  EXPECT_EQ(run.status, 1) << run.output;  // one program failed
  std::string report = Report();
  std::vector<std::string> lines;
  // Splits the report on CRLF; a report whose last line lacks CRLF would lose that line and fail
  // the comparison.
  for (size_t pos = 0, next; (next = report.find("\r\n", pos)) != std::string::npos; pos = next + 2)
    lines.push_back(report.substr(pos, next - pos));
  // Programs in the order the users' file system lists their folders.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "MARDDDDD : Se organizaron los archivos con exito",
                       "MGNAAAAA : Se organizaron los archivos con exito",
                       "MGNCCCCC : Se organizaron los archivos con exito",
                       "MRHBBBBB : No Existe El servidor",
                   }))
      << report;

  // Module GN and another module, the service hosts, further names and the
  // program without a client program.
  for (const char* file : {"Ggen/Bin1/CGNAAAAA.sdml", "Servidores/Ggen/Bin/MGNAAAAA.exe",
                           "ServsMS/Ggen/Bin/MGNAAAAAS.exe", "Ggen/Bin1/CNMQQQQ.sdml",
                           "Rivu/AR/bin1/CARDDDDD.sdml", "Servidores/Rivu/AR/bin/MARDDDDD.exe",
                           "ServsMS/Rivu/AR/bin/MARDDDDDS.exe", "Rivu/NM/bin1/CNMZZZZ.sdml",
                           "Rivu/GN/bin1/CGNYYYY.sdml", "Servidores/Ggen/Bin/MGNCCCCC.exe"})
    EXPECT_TRUE(Exists(file)) << file;
  EXPECT_FALSE(Exists("Ggen/Bin1/CGNCCCCC.sdml"));
  EXPECT_FALSE(platform::DirectoryExists(dest_ + "/Rivu/RH"));
  EXPECT_TRUE(platform::FileExists(src_ + "/ARDDDDD/CARDDDDD/Win64/Release/CARDDDDD.sdml"));
  EXPECT_EQ(ReadAll(dest_ + "/Rivu/AR/bin1/CARDDDDD.sdml"),
            ReadAll(src_ + "/ARDDDDD/CARDDDDD/Win64/Release/CARDDDDD.sdml"));
  // Status lines carry the program name, a space, a dash and two spaces before the step.
  EXPECT_TRUE(run.output.find("Paquel: MGNAAAAA -  Organizando y comprimiendo archivos") !=
              std::string::npos)
      << run.output;
  // A program's error line names the program before error:, unlike errors of the whole run.
  EXPECT_TRUE(run.output.find("Paquel: MRHBBBBB: error: No Existe El servidor") != std::string::npos);
}

// A mass run that packaged nothing because it found no program folder
// fails and says so; one whose programs all failed, or that found the
// program in the folder itself, is another case.
TEST_F(PaquelE2E, MassRunThatFindsNoProgramFails) {
  // A mass folder with one subfolder that is not a program, and a plain file.
  const std::string sin_programas = root_.MakeDir("sin programas");
  root_.MakeDir("sin programas/documentos");
  root_.Write("sin programas/LEEME.txt", "no es un programa");
  ProgramSpec sin_servidor;
  sin_servidor.server = false;
  // A mass folder whose only program has no server.
  const std::string fallido = root_.MakeDir("fallido");
  testsupport::BuildProgram(fallido, sin_servidor);
  const std::string ninguno = "No se encontró ningún programa para empaquetar en ";
  // Each case names the folder given as RUTAPROG, the whole expected report, the exit status and
  // the result the JSON file gives. The last case points the mass run at a program folder itself,
  // which is packaged as one program and succeeds.
  const struct {
    const char* name;
    std::string folder;
    std::string report;
    int status;
    std::string result;
  } cases[] = {
      {"no subfolder", root_.MakeDir("vacia"), ninguno + root_.Path("vacia") + "\r\n", 1, "failed"},
      {"no subfolder is a program", sin_programas, ninguno + sin_programas + "\r\n", 1, "failed"},
      {"its only program failed", fallido, "MGNABCDE : No Existe El servidor\r\n", 1, "with_errors"},
      {"the program folder itself", testsupport::BuildProgram(root_.MakeDir("uno"), ProgramSpec{}),
       "MGNABCDE : Se organizaron los archivos con exito\r\n", 0, "succeeded"},
  };
  // The cases share the fixture: Ini rewrites the settings, and each run replaces the report and
  // the result files.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ini(c.folder, std::string(kNoCompress) + "INCLUWCF=0\r\nEMPMASIVO=1\r\n");
    Outcome run = Paquel();
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(Report(), c.report);
    // Only runs that found no program print the run-wide error line; a failed program reports
    // under its own name.
    const bool none_found = c.result == "failed";
    EXPECT_EQ(run.output.find("Paquel: error: " + ninguno) != std::string::npos, none_found) << run.output;
#ifndef _WIN32
    // The result files tell a job the same, each valid in its format.
    const std::string line = c.report.substr(0, c.report.size() - 2);
    // The report's single line without its CRLF is the text the result files must carry.
    EXPECT_EQ(testsupport::SchemaErrors(Bin("Paquel.json"), "paquel.schema.json"), "");
    // Python prints a JSON null as None, so error holds the report line only when no program was
    // found.
    EXPECT_EQ(testsupport::QueryJson(Bin("Paquel.json"), "print(doc['run']['result'], doc['run']['error'])\n"),
              c.result + " " + (none_found ? line : "None") + "\n");
    // SARIF and JUnit are checked only for runs that found no program. There they must show a
    // failed execution with exit code 1 and no results.
    if (!none_found) continue;
    EXPECT_EQ(testsupport::QueryJson(Bin("Paquel.sarif"),
                                     "r = doc['runs'][0]\n"
                                     "i = r['invocations'][0]\n"
                                     "print(i['executionSuccessful'], i['exitCode'], "
                                     "i['toolExecutionNotifications'][0]['message']['text'], len(r['results']))\n"),
              "False 1 " + line + " 0\n");
    if (const std::optional<std::string> errors = testsupport::SarifErrors(Bin("Paquel.sarif"))) {
      EXPECT_EQ(*errors, "");
    }
    // The JUnit file holds a single case, named after the folder, carrying the failure text.
    EXPECT_EQ(testsupport::JUnitCases(Bin("Paquel.junit.xml")),
              std::vector<std::string>{"Paquel|" + c.folder + "|failed|" + line});
#endif
  }
}

// The archives are read back with the Linux readers (unzip, Python); on
// Windows scripts/test-windows.sh reads them so.
#ifndef _WIN32
TEST_F(PaquelE2E, SingleProgramIsArchivedOnceDeletedAfterwardsAndCopiedToTheRepository) {
  // The third and fourth version parts are set to 7 and 3, so the archive name ends in .0.7.3.zip
  // after the first part. The test takes the second part to be 0.
  ProgramSpec gn;
  gn.code = "GNABCDE";
  gn.version[2] = 7;
  gn.version[3] = 3;
  gn.service = true;
  std::string p = testsupport::BuildProgram(src_, gn);
  // A server source with a space and non-ASCII letters in its name; it must reach the repository
  // unchanged.
  root_.Write("fuentes/GNABCDE/MGNABCDE/UMGNABCDE ñandú.pas", "unit x;");
  // A file left in the destination by an earlier run is archived with the new files and deleted
  // with them, while the older archive is kept.
  root_.Write("Calidad/Ggen/Bin1/ANTERIOR.sdml", "left by an earlier run");
  root_.Write("Calidad/GGNOLDIE_V1.0.0.0.zip", "an older release archive");
  std::string repo = root_.MakeDir("repositorio");
  // No EMPMASIVO, so this is a single-program run; MOVFUENTE copies the sources to DIRREPO.
  Ini(p, "VERFCONN=0\r\nMOVFUENTE=1\r\nDIRREPO=" + repo + "\r\n");

  Outcome run = Paquel();
  EXPECT_EQ(run.status, 0) << run.output;
  // A single program that succeeds writes nothing to the report, unlike the success line of a mass
  // run.
  EXPECT_EQ(Report(), "");  // no warnings
  // Processed once, not twice.
  size_t first = run.output.find("Validando existencia archivos");
  EXPECT_EQ(run.output.find("Validando existencia archivos", first + 1), std::string::npos) << run.output;

  // The archive name is GG, the program code, _V and the version parts. For example, a first part
  // N gives GGNABCDE_VN.0.7.3.zip.
  const std::string zip =
      dest_ + "/GGNABCDE_V" + std::to_string(gn.version[0]) + ".0.7.3.zip";
  ASSERT_TRUE(platform::FileExists(zip)) << run.output;
  Outcome test = Execute("/usr/bin/unzip", {"-t", "-qq", zip}, root_.path());
  EXPECT_EQ(test.status, 0) << test.output;
  // Each entry prints its name, the general-purpose flag bit 0x800 (2048 when the name is stored
  // as UTF-8) and the compression method, where 8 is deflate.
  std::string names = Python(
      "import zipfile,sys\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "for i in z.infolist():\n"
      "  print(i.filename, i.flag_bits & 0x800, i.compress_type)\n",
      zip);
  // Entries in listing order.
  EXPECT_EQ(names,
            "Ggen/Bin1/ANTERIOR.sdml 2048 8\n"
            "Ggen/Bin1/CGNABCDE.sdml 2048 8\n"
            "Ggen/Bin1/MGNABCDEBD.dll.sdml 2048 8\n"
            "Morvel/MorvelCoreServices/Bin/MGNABCDEWCF.dll 2048 8\n"
            "Morvel/MorvelCoreServices/MGNABCDE.svc 2048 8\n"
            "Servidores/Ggen/Bin/MGNABCDE.exe 2048 8\n");
  // Deleted after compression: the files, not the folders nor the archives.
  EXPECT_FALSE(Exists("Ggen/Bin1/CGNABCDE.sdml"));
  // Deletion after compression removes every archived file, including the earlier one, but keeps
  // the folders and other archives.
  EXPECT_FALSE(Exists("Ggen/Bin1/ANTERIOR.sdml"));
  EXPECT_TRUE(platform::DirectoryExists(dest_ + "/Ggen/Bin1"));
  EXPECT_EQ(ReadAll(dest_ + "/GGNOLDIE_V1.0.0.0.zip"), "an older release archive");
  // The sources, whole, in the repository.
  EXPECT_EQ(ReadAll(repo + "/Ggen/fnt/GGNABCDE/MGNABCDE/UMGNABCDE ñandú.pas"), "unit x;");
  // The group project at the top of the copy shows the whole source tree went under
  // Ggen/fnt/GGNABCDE.
  EXPECT_TRUE(platform::FileExists(repo + "/Ggen/fnt/GGNABCDE/GGNABCDE.groupproj"));
}

#endif

// Each case shapes a program that breaks one structure rule and gives the whole report and the
// status. A report line with status 0 is a warning, and status 1 is a refusal. The two ProgrSinCli
// cases show that the listed name matches only in the same letter case.
TEST_F(PaquelE2E, StructureErrorsReachTheReportAndTheExitStatus) {
  struct Case {
    const char* name;
    std::function<void(ProgramSpec&)> change;
    std::string switches;
    std::string extra;
    std::string report;
    int status;
  } cases[] = {
      {"no group project", [](ProgramSpec& s) { s.group_project = false; }, "", "",
       "La Ruta del programa no es un fuente de MorveL,No existe la carpeta de la SDML o la "
       "carpeta del Sevidor Ó No Existe el .Groupproj de todo el fuente\r\n",
       1},
      {"no service folder", [](ProgramSpec&) {}, "INCLUWCF=1\r\n", "",
       "No Existe Toda la Carpeta del WCF\r\n", 1},
      {"service not recompiled", [](ProgramSpec& s) { s.service = true, s.inicializa_server = 8; },
       "INCLUWCF=1\r\n", "", "Se requiera recompilar el WCF, verifique...\r\n", 0},
      {"no client program", [](ProgramSpec& s) { s.client_program = false; }, "", "",
       "No Existe la Sdml \r\n", 1},
      {"listed without client, other case",
       [](ProgramSpec& s) { s.client_program = false; }, "",
       "[ProgrSinCli]\r\nProg0=mGNABCDE\r\n", "No Existe la Sdml \r\n", 1},
      {"listed without client", [](ProgramSpec& s) { s.client_program = false; }, "",
       "[ProgrSinCli]\r\nProg0=MGNABCDE\r\n", "", 0},
      {"no server", [](ProgramSpec& s) { s.server = false; }, "", "", "No Existe El servidor\r\n", 1},
  };
  // Each case builds its program in its own temporary folder but shares the fixture's bin, whose
  // Paquel.ini is rewritten. Cases without switches of their own run with INCLUWCF=0.
  for (const auto& c : cases) {
    TempDir fresh;
    ProgramSpec shape;
    c.change(shape);
    std::string p = testsupport::BuildProgram(fresh.path(), shape);
    Ini(p, std::string(kNoCompress) + (c.switches.empty() ? "INCLUWCF=0\r\n" : c.switches),
        c.extra);
    Outcome run = Paquel();
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
    EXPECT_EQ(Report(), c.report) << c.name;
  }
}

// Each case spoils one file of a freshly built program. Every spoiled case is refused with status
// 1 and its message as the whole report.
TEST_F(PaquelE2E, SourceAndProjectChecksRunBeforeTheAssembly) {
  struct Case {
    const char* name;
    std::function<void(const std::string& p)> spoil;
    std::string report;
    int status;
  } cases[] = {
      {"clean sources", [](const std::string&) {}, "", 0},
      {"main form without a titled notes component",
       [this](const std::string& p) {
         // root_.Write takes paths relative to the root, so the program path is cut by the root's
         // length plus its separator.
         root_.Write(p.substr(root_.path().size() + 1) + "/CGNABCDE/UGNABCDE.dfm",
                     "inherited FrmGNABCDE: TFrmGNABCDE\r\n  object frxPDFExport1: TfrxPDFExport\r\n"
                     "  end\r\nend\r\n");
       },
       "La SDML no tiene asignado la propiedad Titulo en el componente Notas Verifique...\r\n", 1},
      {"open connection in the server",
       [this](const std::string& p) {
         root_.Write(p.substr(root_.path().size() + 1) + "/MGNABCDE/MGNABCDEDmrImp.dfm",
                     "object DmrImp: TDmrImp\r\n  object SDatabase1: SDatabase\r\n"
                     "    Connected = True\r\n  end\r\nend\r\n");
       },
       "El Servidor tiene la conexion Abierta, Verifique...\r\n", 1},
      {"server program file without a title",
       [this](const std::string& p) {
         root_.Write(p.substr(root_.path().size() + 1) + "/MGNABCDE/MGNABCDE.dpr",
                     "program MGNABCDE;\r\nbegin\r\nend.\r\n");
       },
       "En el servidor, en la configuracion del proyecto no ha asignado la propiedad appearance "
       "-> title\r\n",
       1},
      {"server icon of another product",
       [this](const std::string& p) {
         std::string rel = p.substr(root_.path().size() + 1) + "/MGNABCDE/MGNABCDE.dproj";
         std::string text = ReadAll(root_.Path(rel));
         size_t at = text.find("M:\\ICONOS");
         // Replaces the icon path, from M:\ICONOS up to the next tag, with the path of another
         // icon.
         text.replace(at, text.find('<', at) - at, "C:\\iconos\\otro.ico");
         root_.Write(rel, text);
       },
       "El servidor no tiene el Icono de MORVEL asignado, Verifique...\r\n", 1},
  };
  for (const auto& c : cases) {
    TempDir fresh;
    ProgramSpec shape;
    std::string p = testsupport::BuildProgram(root_.MakeDir(std::string("case ") + c.name), shape);
    c.spoil(p);
    // VERFCONN=1 turns on the open-connection check that the third case needs.
    Ini(p, "COMPRIMIR=0\r\nINCLUWCF=0\r\nVERFCONN=1\r\n");
    Outcome run = Paquel();
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
    EXPECT_EQ(Report(), c.report) << c.name;
  }
}

// The messages must use the names the project file lists, not the ones on disk. The unit listed as
// UGNOTRO.pas is UgnOtro.pas on disk, and its form is named in lower case.
TEST_F(PaquelE2E, SourceMessagesNameFilesAsTheProgramFileListsThem) {
  // An entry with an empty path, and a unit and form whose letter case on
  // disk differs from the listing (forms are listed in lower case).
  ProgramSpec shape;
  std::string p = testsupport::BuildProgram(src_, shape);
  const std::string rel = p.substr(root_.path().size() + 1) + "/CGNABCDE/";
  // UVacio has an empty path, and the expected report has no line for it.
  root_.Write(rel + "CGNABCDE.dpr",
              "program CGNABCDE;\r\n\r\nuses\r\n  Forms,\r\n  UVacio in '',\r\n"
              "  UGNABCDE in 'UGNABCDE.pas' {FrmGNABCDE},\r\n"
              "  UGNOTRO in 'UGNOTRO.pas' {FrmOtro};\r\n\r\nbegin\r\nend.\r\n");
  root_.Write(rel + "UgnOtro.pas", "unit UGNOTRO;\r\n\r\nuses QRCtrls;\r\n\r\nend.\r\n");
  root_.Write(rel + "UGNOTRO.DFM",
              "object FrmOtro: TFrmOtro\r\n  object frxRpt: TfrxReport\r\n"
              "    PreviewOptions.Buttons = [pbPrint]\r\n  end\r\nend\r\n");
  Ini(p, "COMPRIMIR=0\r\nINCLUWCF=0\r\nVERFCONN=1\r\n");
  Outcome run = Paquel();
  EXPECT_EQ(run.status, 0) << run.output;
  // Three warnings and status 0: the form's preview options, the QuickReport unit and the
  // project-wide FastReport rule, in that order.
  EXPECT_EQ(Report(),
            "En el arhivo ugnotro.dfm el objeto frxRpt en la propiedad PreviewOptions no tiene en "
            "false la opción AllowEdit, verifique...\r\n"
            "El Arhivo UGNOTRO.pas esta haciendo uso de QuickReport, verifique ...\r\n"
            "El proyecto tiene reporte(s) en FastReport y no esta llamando la función "
            "CvAsignarRptPreview\r\n");
}

TEST_F(PaquelE2E, VersionWarningsAfterTheAssembly) {
  ProgramSpec shape;
  // A version one year behind: with the current two-digit year Y it is (Y-1).0.1.1. The report
  // names both Y and the four-digit year.
  shape.version = {static_cast<uint16_t>(base::CurrentTwoDigitYear() - 1), 0, 1, 1};
  std::string p = testsupport::BuildProgram(src_, shape);
  // The client program of another version than the server.
  testsupport::PeFileSpec other;
  other.file_version = {9, 9, 9, 9};
  testsupport::WritePeFile(p + "/CGNABCDE/Win32/Release/CGNABCDE.sdml", other);
  Ini(p, "COMPRIMIR=0\r\nINCLUWCF=0\r\nVERFCONN=0\r\n");
  Outcome run = Paquel();
  EXPECT_EQ(run.status, 0) << run.output;
  const int year = base::CurrentYear();
  const std::string old_version = std::to_string(year % 100 - 1) + ".0.1.1";
  EXPECT_EQ(Report(), "las Version de la SDML es Diferente a la del Servidor\r\n"
                      "las Version programa es " + std::to_string(year % 100 - 1) +
                      " estamos en el año " + std::to_string(year) + " la version deberia ser " +
                      std::to_string(year % 100) + ", Verifique...\r\n"
                      "La version compilada de CGNABCDE.sdml (9.9.9.9) es diferente a la del "
                      "proyecto (" + old_version + "), verifique la compilacion...\r\n");
  EXPECT_TRUE(Exists("Ggen/Bin1/CGNABCDE.sdml"));  // warnings do not stop the packaging
}

// Links, quotes and bytes that are not UTF-8 in names, other users and the
// Linux readers: a POSIX test.
#ifndef _WIN32
TEST_F(PaquelE2E, HostileTreesTerminateAndWriteOnlyWhereTheyShould) {
  // Awkward names in the sources and the destination, a loop of links, and
  // the destination inside the source folder of a mass run.
  testsupport::ProgramSpec shape;
  // The destination lies inside the mass source folder. The sources hold a name with spaces and
  // quotes, a name byte that is not UTF-8, and a link back to the program folder. The run must
  // end, succeed and touch nothing outside.
  std::string p = testsupport::BuildProgram(src_, shape);
  const std::string rel = p.substr(root_.path().size() + 1);
  root_.Write(rel + "/CGNABCDE/UGN con blancos y 'comillas' ñ.pas", "unit x;");
  root_.Write(rel + "/CGNABCDE/" + std::string("N\xF3mina.txt"), "cp1252 name");
  // bucle points at its own program folder, so a walk that follows links would loop forever.
  ASSERT_EQ(::symlink(p.c_str(), (p + "/CGNABCDE/bucle").c_str()), 0);
  // A file already in the destination, with a quote and a byte that is not UTF-8 in its name; the
  // archive must list it with é as Python reads it.
  root_.Write("fuentes/Calidad/Ggen/Bin1/" + std::string("Raro \"\xE9\".sdml"), "earlier file");
  std::string repo = root_.MakeDir("repo");
  root_.Write("bin/Paquel.ini", "[CONFIG]\r\nRUTAPROG=" + src_ + "\r\nRUTADEST=" + src_ +
                                    "/Calidad\r\nEMPMASIVO=1\r\nINCLUWCF=0\r\nMOVFUENTE=1\r\nDIRREPO=" +
                                    repo + "\r\n");
  root_.Write("outside/keep.txt", "untouched");
  Outcome run = Paquel();
  EXPECT_EQ(run.status, 0) << run.output;
  // The destination folder inside the mass folder does not count as a program.
  EXPECT_EQ(Report(), "MGNABCDE : Se organizaron los archivos con exito\r\n");
  const std::string zip = src_ + "/Calidad/GGNABCDE_V" + std::to_string(shape.version[0]) + ".0.1.1.zip";
  Outcome test = Execute("/usr/bin/unzip", {"-t", "-qq", zip}, root_.path());
  EXPECT_EQ(test.status, 0) << test.output;
  EXPECT_NE(Python("import zipfile,sys\nprint(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))\n", zip)
                .find("Raro \"\u00e9\".sdml"),
            std::string::npos);
  EXPECT_EQ(ReadAll(repo + "/Ggen/fnt/GGNABCDE/CGNABCDE/UGN con blancos y 'comillas' ñ.pas"), "unit x;");
  EXPECT_EQ(ReadAll(root_.Path("outside/keep.txt")), "untouched");

  // A project path that is a file, in single and in mass mode.
  std::string file = root_.Write("archivo", "x");
  // A file given as the program path must fail, in single and in mass mode, before the destination
  // is made.
  for (const char* mass : {"0", "1"}) {
    root_.Write("bin/Paquel.ini", "[CONFIG]\r\nRUTAPROG=" + file + "\r\nRUTADEST=" + dest_ +
                                      "\r\nEMPMASIVO=" + mass + "\r\n");
    Outcome bad = Paquel();
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_FALSE(platform::DirectoryExists(dest_));
  }
}

// AsOrdinaryUser runs the body as a user bound by permissions. The root, bin and report are opened
// so that user can run Paquel and write its files, and only the sources are closed.
TEST_F(PaquelE2E, MassFolderThatCannotBeListedFailsAndSaysWhy) {
  // Permissions stop only an ordinary user; the whole run is made as one.
  ProgramSpec shape;
  testsupport::BuildProgram(src_, shape);
  ::chmod(root_.path().c_str(), 0755);
  ::chmod(bin_.c_str(), 0777);
  ::chmod(src_.c_str(), 0);
  Ini(src_, "EMPMASIVO=1\r\nINCLUWCF=0\r\n");
  // A report from an earlier run, which the failed run must replace.
  root_.Write("bin/Paquel.txt", "MGNVIEJO : Se organizaron los archivos con exito\r\n");
  ::chmod((Bin("Paquel.txt")).c_str(), 0666);
  const std::string said = testsupport::AsOrdinaryUser([&] {
    Outcome run = Paquel();
    return std::to_string(run.status) + "|" + run.output;
  });
  ::chmod(src_.c_str(), 0755);
  // The message names the path and the system's reason.
  const std::string want = "No se pudo leer la ruta \"" + src_ + "\": Permission denied";
  EXPECT_TRUE(said.starts_with("1|")) << said;
  EXPECT_NE(said.find("Paquel: error: " + want), std::string::npos) << said;
  EXPECT_EQ(Report(), want + "\r\n");
  EXPECT_FALSE(platform::DirectoryExists(dest_));
}

#endif

TEST_F(PaquelE2E, WithoutItsSettingsFileItSaysWhatItUses) {
  Outcome run = Paquel();
  // Both paths fall back to C:\Morvel, and the line comes before any other output.
  EXPECT_TRUE(run.output.starts_with("Paquel: no se encontró " + Bin("Paquel.ini") +
                                     "; se usan los valores por omisión: ruta del "
                                     "programa \"C:\\Morvel\", ruta de destino \"C:\\Morvel\"\n"))
      << run.output;
  EXPECT_FALSE(platform::FileExists(Bin("Paquel.ini")));  // only read, never made
}

TEST_F(PaquelE2E, HelpAndVersionNeverStartARun) {
  // A settings file that would package and then delete the archived files.
  ProgramSpec shape;
  std::string p = testsupport::BuildProgram(src_, shape);
  Ini(p, "INCLUWCF=0\r\nVERFCONN=0\r\nDELDCOMP=1\r\n");
  const std::string ini = ReadAll(Bin("Paquel.ini"));
  for (const char* arg : {"-h", "--help", "/?", "--version"}) {
    Outcome run = Execute(Bin(kPaquel), {arg}, root_.path());
    EXPECT_EQ(run.status, 0) << arg;
    // --version prints the name and a version starting with 1.; each help flag prints the usage
    // text.
    EXPECT_TRUE(run.output.starts_with(std::string(arg) == "--version" ? "Paquel 1." : "Uso: Paquel"))
        << run.output;
  }
  EXPECT_FALSE(platform::DirectoryExists(dest_));
  EXPECT_FALSE(platform::FileExists(Bin("Paquel.txt")));
  // The settings file stays unchanged byte for byte.
  EXPECT_EQ(ReadAll(Bin("Paquel.ini")), ini);
}

// Empty paths and a missing mass folder stop the run before it starts. Each must still exit 1 and
// replace the old report with its message.
TEST_F(PaquelE2E, RunsThatCannotStartEndWithStatusOne) {
  struct Case {
    std::string ini;
    std::string message;
  } cases[] = {
      {"[CONFIG]\r\nRUTAPROG=\r\nRUTADEST=/x\r\n", "No Ha Selecionado la Ruta del programa"},
      {"[CONFIG]\r\nRUTAPROG=/x\r\nRUTADEST=\r\n", "No Ha Selecionado la Ruta de Destino"},
      {"[CONFIG]\r\nRUTAPROG=" + root_.Path("nada") + "\r\nRUTADEST=/x\r\nEMPMASIVO=1\r\n",
       "No se encontró la ruta \"" + root_.Path("nada") + "\""},
  };
  for (const auto& c : cases) {
    root_.Write("bin/Paquel.ini", c.ini);
    root_.Write("bin/Paquel.txt", "MGNVIEJO : Se organizaron los archivos con exito\r\n");
    Outcome run = Paquel();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(ReadAll(Bin("Paquel.ini")), c.ini);  // settings are only read
    // The report tells about this run, not the one before.
    EXPECT_EQ(Report(), c.message + "\r\n");
  }
#ifdef _WIN32
#ifndef WITH_WINDOWS
  // A build without windows says so.
  Outcome window = Execute(Bin(kPaquel), {}, root_.path());
  EXPECT_EQ(window.status, 1);
  EXPECT_NE(window.output.find("esta versión no tiene ventana"), std::string::npos) << window.output;
#endif
#else
  // The window, where there is no display at all.
  std::vector<std::pair<std::string, std::string>> saved;
  // The display variables are removed for the child and restored as soon as it ends, so later
  // tests still see them.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
    ::unsetenv(name);
  }
  Outcome window = Execute(Bin(kPaquel), {}, root_.path());
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(window.status, 1);
  EXPECT_NE(window.output.find("no hay pantalla disponible"), std::string::npos) << window.output;
  // The no-display message is the only line printed.
  EXPECT_EQ(std::count(window.output.begin(), window.output.end(), '\n'), 1);
#endif
}

#ifndef _WIN32
// The fixtures' version as the archive names carry it.
std::string VersionText() {
  // ThisYearsVersion is the version the fixtures are built with.
  const std::array<uint16_t, 4> v = testsupport::ThisYearsVersion();
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

// What a build job reads after that mass run: the run and each program
// against the schema, the archives with what verifies them, the findings
// placed in their files for code review, the table of programs.
TEST_F(PaquelE2E, ResultFilesForBuildJobs) {
  // The run exits with 1 because GNCCCCC failed.
  Outcome run = MassRunForBuildJobs();
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string json = Bin("Paquel.json");
  EXPECT_EQ(testsupport::SchemaErrors(json, "paquel.schema.json"), "");
  // The snippet checks the run-wide fields, each program's outcome and messages, and that each
  // archive's entry count, size and SHA-256 match the file on disk. Messages keep the program
  // prefix and carry a rule id, a path relative to the program folder and a line where the finding
  // has one.
  EXPECT_EQ(testsupport::QueryJson(
                json,
                "import hashlib, zipfile\n"
                "r = doc['run']\n"
                "print(r['mode'], r['mass_mode'], r['exit_status'], r['result'], r['error'],\n"
                "      r['report_file'] == sys.argv[1][:-len('json')] + 'txt', [f.split('/')[-1] for f in r['passed_over']])\n"
                "for p in doc['programs']:\n"
                "    a = p['archive']\n"
                "    if a:\n"
                "        data = open(a['path'], 'rb').read()\n"
                "        a = [a['path'].split('/')[-1], a['entries'] == len(zipfile.ZipFile(a['path']).namelist()),\n"
                "             a['size'] == len(data), a['sha256'] == hashlib.sha256(data).hexdigest()]\n"
                "    print(p['server'], p['client'], p['server_version'] == p['client_version'], p['outcome'], a)\n"
                "    for m in p['messages']:\n"
                "        print(' ', m['kind'], m['rule'], m['file'], m['line'], m['text'])\n"),
            "unattended True 1 with_errors None True ['documentos', 'fuentes']\n"
            "MGNAAAAA CGNAAAAA True packaged ['GGNAAAAA_V" + VersionText() + ".zip', True, True, True]\n"
            "  info None None None MGNAAAAA : Se organizaron los archivos con exito\n"
            "MGNBBBBB CGNBBBBB True packaged_with_warnings ['GGNBBBBB_V" + VersionText() + ".zip', True, True, True]\n"
            "  warning PQU006 CGNBBBBB/UGNBBBBB.pas None MGNBBBBB : El Arhivo UGNBBBBB.pas tiene entre los uses "
            "la libreria DBTables, verifique...\n"
            "  warning PQF002 MGNBBBBB/MGNBBBBBDmrImp.dfm 4 MGNBBBBB : El campo CdsANombre tipo fkLookup existe en "
            "el servidor Verifique...\n"
            "MGNCCCCC CGNCCCCC True failed None\n"
            "  error PQF008 CGNCCCCC/UGNCCCCC.dfm 5 MGNCCCCC : En la unidad ugnccccc.dfm se encuentra asociado el "
            "evento OnCreate como Nil, esto puede ocasionar errores con el ancestro, Revise el DFM...\n");

  const std::string sarif = Bin("Paquel.sarif");
  // The SARIF log has version 2.1.0 and 33 rules with distinct ids. Each result's ruleIndex must
  // point to its rule, its base URI resolves to the program folder, and its text has no program
  // prefix.
  EXPECT_EQ(testsupport::QueryJson(
                sarif,
                "r = doc['runs'][0]\n"
                "rules = r['tool']['driver']['rules']\n"
                "print(doc['version'], len(rules), len(set(x['id'] for x in rules)))\n"
                "bases = r['originalUriBaseIds']\n"
                "for res in r['results']:\n"
                "    loc = res['locations'][0]['physicalLocation']\n"
                "    art = loc['artifactLocation']\n"
                "    assert rules[res['ruleIndex']]['id'] == res['ruleId']\n"
                "    print(res['ruleId'], res['level'], bases[art['uriBaseId']]['uri'].split('/')[-2], art['uri'],\n"
                "          loc.get('region', {}).get('startLine'), res['message']['text'][:30])\n"),
            "2.1.0 33 33\n"
            "PQU006 warning GNBBBBB CGNBBBBB/UGNBBBBB.pas None El Arhivo UGNBBBBB.pas tiene e\n"
            "PQF002 warning GNBBBBB MGNBBBBB/MGNBBBBBDmrImp.dfm 4 El campo CdsANombre tipo fkLoo\n"
            "PQF008 error GNCCCCC CGNCCCCC/UGNCCCCC.dfm 5 En la unidad ugnccccc.dfm se e\n");

  // One JUnit case per program under the module's class; warnings still count as passed.
  EXPECT_EQ(testsupport::JUnitCases(Bin("Paquel.junit.xml")),
            (std::vector<std::string>{
                "Paquel.GN|MGNAAAAA|passed|out", "Paquel.GN|MGNBBBBB|passed|out",
                "Paquel.GN|MGNCCCCC|failed|En la unidad ugnccccc.dfm se encuentra asociado el evento OnCreate "
                "como Nil, esto puede ocasionar errores con el ancestro, Revise el DFM...|out"}));
}

// The findings file of that run as SARIF's own validator sees it.
TEST_F(PaquelE2E, ResultFilesForBuildJobsPassSarifValidation) {
  // Skipped where no SARIF validator is installed.
  if (!testsupport::HasSarifValidator()) GTEST_SKIP() << testsupport::kNoSarifValidator;
  Outcome run = MassRunForBuildJobs();
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(testsupport::SarifErrors(Bin("Paquel.sarif")), "");
}

// A run that cannot start still tells the job why, in every file.
TEST_F(PaquelE2E, ResultFilesOfARunThatCannotStart) {
  // A missing mass folder gives no programs, a failed run, and the same reason in JSON, SARIF and
  // JUnit alike.
  Ini(root_.Path("no existe"), "EMPMASIVO=1\r\n");
  Outcome run = Paquel();
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(testsupport::SchemaErrors(Bin("Paquel.json"), "paquel.schema.json"), "");
  EXPECT_EQ(testsupport::QueryJson(Bin("Paquel.json"), "print(doc['run']['result'], doc['run']['error'], len(doc['programs']))\n"),
            "failed No se encontró la ruta \"" + root_.Path("no existe") + "\" 0\n");
  EXPECT_EQ(testsupport::QueryJson(Bin("Paquel.sarif"),
                                   "i = doc['runs'][0]['invocations'][0]\n"
                                   "print(i['executionSuccessful'], i['exitCode'], len(doc['runs'][0]['results']))\n"),
            "False 1 0\n");
  const std::vector<std::string> cases = testsupport::JUnitCases(Bin("Paquel.junit.xml"));
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_TRUE(cases[0].starts_with("Paquel|" + root_.Path("no existe") + "|failed|No se encontró la ruta")) << cases[0];
}
#endif

}  // namespace
}  // namespace paquel
