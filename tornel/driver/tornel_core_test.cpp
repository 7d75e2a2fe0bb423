/*
 * Tests TornelCore end to end against a temporary folder tree, a fake build script in bin,
 * scripted dialogs and a recorder of progress calls. MakeCore wires these into RunHooks and gives
 * the core the path bin/Tornel, so its settings, property table and result files are read and
 * written in bin. Some tests set options and call RunFromWindow, which runs analysis, builds and
 * the summary in one call. Others drive a single stage (version rules, pair checks, one build,
 * client analysis) through a CompileRun from StagesWith. Each test checks the error table, the
 * recorded calls, the dialog texts, the fake script's build log and the files on disk.
 */
#include "tornel/driver/tornel_core.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "base/dates.h"
#include "platform/files.h"
#include "testsupport/dproj_fixture.h"
#include "testsupport/fake_tools.h"
#include "testsupport/scripted_dialogs.h"
#include "testsupport/temp_dir.h"
#include "tornel/compile/build_step.h"
#include "tornel/compile/error_report.h"
#include "tornel/dataset/table_file.h"
#include "tornel/driver/analysis.h"
#include "tornel/driver/builds.h"
#include "tornel/driver/versions.h"
#include "tornel/projectfile/dproj_parser.h"

namespace tornel {
namespace {

using testsupport::DprojSpec;
using testsupport::DprojText;
using testsupport::ReadAll;
using testsupport::TempDir;

// Records the calls of every progress display made, in one list.
struct RecordedProgress : app::IProgress {
  // Points at the fixture's list. Every recorder made during one test appends to it, so the calls
  // of successive stages form one sequence.
  std::vector<std::string>* calls;
  // Runs after "Terminado" is recorded. This lets a test act between items, for example to cancel
  // the run or to start a nested one.
  std::function<void()> on_item_done;
  void Inicializar(int n, bool reset) override {
    // For example, Inicializar(1, true) records "Inicializar 1 reset". Without reset, the suffix
    // is left off.
    calls->push_back("Inicializar " + std::to_string(n) + (reset ? " reset" : ""));
  }
  void MensajeDelProceso(const std::string& v) override { calls->push_back("Mensaje " + v); }
  void NombreItemActual(const std::string& v) override { calls->push_back("Item " + v); }
  void ItemsEnCurso(const std::string& v, int done) override {
    // For example, ItemsEnCurso("En curso: GGNAAA", 0) records "En curso 0 En curso: GGNAAA",
    // which is the form the progress test looks for.
    calls->push_back("En curso " + std::to_string(done) + " " + v);
  }
  void UltimoError(const std::string& v) override { calls->push_back("Error " + v); }
  void ItemActualTerminado() override {
    calls->push_back("Terminado");
    if (on_item_done) on_item_done();
  }
  void Finalizar() override { calls->push_back("Finalizar"); }
};

// Returns the TXT_ERRO text of every row, in record order. std::get requires that field to hold a
// string.
std::vector<std::string> ErrorRows(const MemTable& t) {
  std::vector<std::string> rows;
  for (int r = 0; r < t.RecordCount(); ++r)
    rows.push_back(std::get<std::string>(t.Value(r, t.FieldIndex("TXT_ERRO"))));
  return rows;
}

class CoreTest : public ::testing::Test {
 protected:
  // The fake build script must be in bin before any core exists, because each core is pointed at
  // bin/Tornel.
  CoreTest() {
    bin_ = root_.MakeDir("bin");
    testsupport::WriteFakeBuildScript(bin_);
  }
  std::unique_ptr<TornelCore> MakeCore() {
    app::RunHooks hooks;
    hooks.dialogs = &messages_;
    // Each request returns a new recorder bound to progress_ and to the on_item_done_ in place at
    // that moment. A test therefore sets on_item_done_ before it starts the run.
    hooks.progress = [this]() -> std::unique_ptr<app::IProgress> {
      auto p = std::make_unique<RecordedProgress>();
      p->calls = &progress_;
      p->on_item_done = on_item_done_;
      return p;
    };
    hooks.status = [this](const std::string& line) { status_.push_back(line); };
    return std::make_unique<TornelCore>(bin_ + "/Tornel", hooks);
  }
  // A client/server pair below src/GN.
  void WritePair(const std::string& code, const DprojSpec& client, const DprojSpec& server) {
    // For example, code "GNAAA" writes src/GN/CGNAAA/CGNAAA.dproj and src/GN/MGNAAA/MGNAAA.dproj.
    root_.Write("src/GN/C" + code + "/C" + code + ".dproj", DprojText(client));
    root_.Write("src/GN/M" + code + "/M" + code + ".dproj", DprojText(server));
  }

  TempDir root_;
  std::string bin_;
  // Records every dialog by kind ("error", "info"). Its on_shown hook lets a test look at disk
  // while a box is up.
  testsupport::ScriptedDialogs messages_;
  std::vector<std::string> progress_;
  std::vector<std::string> status_;
  std::function<void()> on_item_done_;
};

// With no settings file, the core starts with defaults: this two-digit year as product version, a
// maximum four above it, build 99, and three seeded property rows. FormDestroy then writes
// Tornel.xml in a fixed key order, along with the table file, and a second core reads both back.
TEST_F(CoreTest, FirstStartUsesDefaultsAndCloseWritesTheFiles) {
  auto core = MakeCore();
  const int yy = base::CurrentTwoDigitYear();
  EXPECT_EQ(core->options.source_folder, "");
  EXPECT_TRUE(core->options.program_filter.empty());
  EXPECT_EQ(core->options.product_version, yy);
  EXPECT_EQ(core->product_version_max, yy + 4);
  EXPECT_TRUE(core->options.increment_release);
  EXPECT_FALSE(core->options.fixed_build);
  EXPECT_EQ(core->options.build_number, 99);
  EXPECT_FALSE(core->options.show_properties);
  EXPECT_EQ(core->options.simultaneous_builds, 1);  // one build at a time unless asked
  ASSERT_EQ(core->cdsProjProp.RecordCount(), 3);
  core->cdsProjProp.First();
  EXPECT_EQ(core->cdsProjProp.Text("COD_PROP"), "DCU_OUTPUT_CLI");
  EXPECT_EQ(core->cdsProjProp.Text("VAL_PROP"), "C:\\MORVEL\\DCU\\CLI");

  core->options.source_folder = "/fuentes";
  // "MGN A,B" holds a blank and a comma, so it is written quoted. "^G" is written bare.
  core->options.program_filter = {"MGN A,B", "^G"};
  ASSERT_TRUE(core->FormDestroy());
  const std::string y = std::to_string(yy);
  EXPECT_EQ(ReadAll(bin_ + "/Tornel.xml"),
            "<Tornel>\n"
            "  <INIC>\n"
            "    <INIC Name=\"RUTPROJ\">/fuentes</INIC>\n"
            "    <INIC Name=\"FILTPROJ\">\"MGN A,B\",^G</INIC>\n"
            "    <INIC Name=\"VERPROD\">" + y + "</INIC>\n"
            "    <INIC Name=\"CHKRELEASE\">True</INIC>\n"
            "    <INIC Name=\"CHKBUILD\">False</INIC>\n"
            "    <INIC Name=\"VERBUILD\">99</INIC>\n"
            "    <INIC Name=\"COMPSIMUL\">1</INIC>\n"
            "  </INIC>\n"
            "</Tornel>\n");
  EXPECT_TRUE(platform::FileExists(bin_ + "/Tornel_cdsProjProp.xml"));

  // Made over the same bin_, so it reads the files the first core wrote.
  auto again = MakeCore();
  EXPECT_EQ(again->options.source_folder, "/fuentes");
  EXPECT_EQ(again->options.program_filter, (std::vector<std::string>{"MGN A,B", "^G"}));
  EXPECT_EQ(again->cdsProjProp.RecordCount(), 3);
}

// Values read from the settings file are clamped: the product version to yy through yy+4 and the
// build to 0 through 999999. For example, yy-3 shows as yy, 1234567 shows as 999999, and yy+2 with
// 7 stays as read. FILTPROJ splits on blanks and commas outside quotes, so `uno dos,"tres cuatro"`
// gives three entries.
TEST_F(CoreTest, SavedValuesAreClampedAndHandKeptKeysSurvive) {
  const int yy = base::CurrentTwoDigitYear();
  struct Case {
    int verprod, verbuild, shown_verprod, shown_verbuild;
  } cases[] = {{yy - 3, -5, yy, 0}, {yy + 9, 1234567, yy + 4, 999999}, {yy + 2, 7, yy + 2, 7}};
  for (const auto& c : cases) {
    root_.Write("bin/Tornel.xml",
                "<Tornel><INIC><INIC Name=\"VERPROD\">" + std::to_string(c.verprod) +
                    "</INIC><INIC Name=\"VERBUILD\">" + std::to_string(c.verbuild) +
                    "</INIC><INIC Name=\"VER_PROJ_PROP\">TRUE</INIC>"
                    "<INIC Name=\"FILTPROJ\">uno dos,\"tres cuatro\"</INIC></INIC></Tornel>");
    auto core = MakeCore();
    EXPECT_EQ(core->options.product_version, c.shown_verprod);
    EXPECT_EQ(core->options.build_number, c.shown_verbuild);
    EXPECT_TRUE(core->options.show_properties);
    EXPECT_EQ(core->options.program_filter, (std::vector<std::string>{"uno", "dos", "tres cuatro"}));
    ASSERT_TRUE(core->FormDestroy());
    std::string saved = ReadAll(bin_ + "/Tornel.xml");
    // VER_PROJ_PROP is not among the keys written in the first test, yet it is still in the saved
    // file, with its text as read.
    EXPECT_NE(saved.find("<INIC Name=\"VER_PROJ_PROP\">TRUE</INIC>"), std::string::npos);
    // The clamped value is saved, not the one that was read.
    EXPECT_NE(saved.find("<INIC Name=\"VERPROD\">" + std::to_string(c.shown_verprod) + "<"),
              std::string::npos);
  }
}

TEST_F(CoreTest, UnreadableTableFileIsShownKeptAsideAndReseededNextTime) {
  // The table file is cut off mid-row. The core shows one error naming the file, starts with an
  // empty table and moves the file to .bak unchanged. The next core finds no table file and seeds
  // the three default rows again.
  root_.Write("bin/Tornel_cdsProjProp.xml", "<table><rows><row");
  {
    auto core = MakeCore();
    ASSERT_EQ(messages_.Texts("error").size(), 1u);
    EXPECT_NE(messages_.Texts("error")[0].find("Tornel_cdsProjProp.xml"), std::string::npos);
    EXPECT_EQ(core->cdsProjProp.RecordCount(), 0);
    EXPECT_EQ(ReadAll(bin_ + "/Tornel_cdsProjProp.xml.bak"), "<table><rows><row");
    EXPECT_FALSE(platform::FileExists(bin_ + "/Tornel_cdsProjProp.xml"));
  }
  EXPECT_EQ(MakeCore()->cdsProjProp.RecordCount(), 3);
}

TEST_F(CoreTest, VersionRules) {
  auto core = MakeCore();
  struct Case {
    TInfVersion current;
    bool inc_release, build_checked, mod_version;
    TInfVersion pair, individual;
  } cases[] = {
      {{18, 0, 5, 3}, true, false, true, {19, 0, 1, 1}, {19, 0, 1, 1}},
      {{19, 0, 5, 3}, true, false, true, {19, 0, 6, 1}, {19, 0, 6, 1}},
      {{20, 0, 5, 3}, true, false, true, {19, 0, 6, 1}, {19, 0, 6, 1}},
      {{19, 0, 5, 3}, false, false, true, {19, 0, 5, 1}, {19, 0, 6, 1}},
      {{19, 0, 5, 3}, true, true, true, {19, 0, 6, 99}, {19, 0, 6, 1}},
      {{18, 2, 5, 3}, true, false, false, {18, 2, 5, 3}, {19, 0, 1, 1}},
      {{19, 2, 5, 3}, true, false, true, {19, 0, 6, 1}, {19, 0, 6, 1}},
  };
  RunOptions options = core->OptionsForRun(core->options);
  options.product_version = 19;
  options.build_number = 99;
  const CompileRun run = core->StagesWith(options);
  for (const auto& c : cases) {
    options.increment_release = c.inc_release;
    options.fixed_build = c.build_checked;
    options.FModVersion = c.mod_version;
    TInfProj pair, single;
    pair.FileVersion = single.FileVersion = c.current;
    CalcularVersionPar(run, pair);
    CalcularVersionIndividual(run, single);
    EXPECT_EQ(pair.FileVersion, c.pair) << c.current.ToString();
    EXPECT_EQ(single.FileVersion, c.individual) << c.current.ToString();
    EXPECT_EQ(single.ProductVersion, (TInfVersion{19, 0, 0, 0}));
    // With no version writing, the pair's product version keeps its default-constructed value.
    EXPECT_EQ(pair.ProductVersion, (c.mod_version ? TInfVersion{19, 0, 0, 0} : TInfVersion{}));
  }
}

// Five pairs are entered straight into the source-group table, and the build stage checks each in
// turn. Pair-level errors carry the group code; package errors carry the client project name.
// GGNAAA names only accepted packages (case and surrounding blanks do not matter) and has equal
// versions, so it alone is built. GGNCCC also gets the version mismatch. The empty pieces of
// GGNDDD give a single error with an empty package name.
TEST_F(CoreTest, PairChecksAddTheirErrorsAndOnlyValidPairsAreBuilt) {
  auto core = MakeCore();
  struct Row {
    const char* code;
    bool uses_packages;
    const char* packages;
    const char* new_client;
    const char* new_server;
  } rows[] = {
      {"GGNAAA", true, "smorvelopr; SMGNREGLAOP", "19.0.1.1", "19.0.1.1"},
      {"GGNBBB", false, "SMORVELOPR;XPKG", "19.0.1.1", "19.0.1.1"},
      {"GGNCCC", false, "XPKG", "19.0.1.1", "19.0.2.1"},
      {"GGNDDD", true, "SMORVELOPR;;SMGNREGLAOP;", "19.0.1.1", "19.0.1.1"},
      {"GGNEEE", true, "  ", "19.0.1.1", "19.0.1.1"},
  };
  for (const Row& r : rows) {
    // Drops the first letter: "GGNAAA" becomes "GNAAA", giving folder src/GNAAA and projects
    // CGNAAA and MGNAAA.
    std::string tail = std::string(r.code).substr(1);
    std::string dir = root_.MakeDir("src/" + tail);
    core->run.CdsGrpFuente.Append();
    core->run.CdsGrpFuente.SetText("COD_GSRC", r.code);
    core->run.CdsGrpFuente.SetText("NOM_PCLI", "C" + tail);
    core->run.CdsGrpFuente.SetText("NOM_PSRV", "M" + tail);
    core->run.CdsGrpFuente.SetText("RUT_CLIE", dir + "/C" + tail + ".dproj");
    core->run.CdsGrpFuente.SetText("RUT_SERV", dir + "/M" + tail + ".dproj");
    core->run.CdsGrpFuente.SetBool("USA_PKGE", r.uses_packages);
    core->run.CdsGrpFuente.SetText("PAC_KAGE", r.packages);
    core->run.CdsGrpFuente.SetText("NEW_VCLI", r.new_client);
    core->run.CdsGrpFuente.SetText("NEW_VSER", r.new_server);
    core->run.CdsGrpFuente.Post();
  }
  // An idle core holds the cancel flag set (see the interactive run). It is cleared here so the
  // stage called directly goes through its items.
  core->SetCancelProc(false);
  const RunOptions options = core->OptionsForRun(core->options);
  CompilarProyectos(core->StagesWith(options));
  EXPECT_EQ(ErrorRows(core->run.errores.CdsErrores),
            (std::vector<std::string>{
                "<b>GGNBBB</b>  El proyecto Cliente no usa paquetes.",
                "<b>CGNBBB</b>  Paquete XPKG vinculado sin soporte en versión actual.",
                "<b>GGNCCC</b>  El proyecto Cliente no usa paquetes.",
                "<b>CGNCCC</b>  Paquete XPKG vinculado sin soporte en versión actual.",
                "<b>GGNCCC</b>  Las versiones de los proyectos Cliente y Servidor son diferentes.",
                "<b>CGNDDD</b>  Paquete  vinculado sin soporte en versión actual.",
                "<b>GGNEEE</b>  El proyecto Cliente no usa paquetes.",
                // Blanks after the last separator are a piece of their own.
                "<b>CGNEEE</b>  Paquete    vinculado sin soporte en versión actual.",
            }));
  // One line per build as folder|config|project, client before server.
  EXPECT_EQ(testsupport::BuildsLog(bin_),
            (std::vector<std::string>{root_.Path("src/GNAAA") + "|Release|CGNAAA.dproj",
                                      root_.Path("src/GNAAA") + "|Release|MGNAAA.dproj"}));
  // True once the table has any error row.
  EXPECT_TRUE(core->run.errores.gBoErrores());
}

// The .salida file beside a project is the output the fake build gives for it. Two builds in a row
// share one set of tools, and each build is judged only on what its own output holds.
TEST_F(CoreTest, EachBuildIsJudgedOnItsOwnOutput) {
  auto core = MakeCore();
  std::string dir = root_.MakeDir("src/CGNX");
  const RunOptions options = core->OptionsForRun(core->options);
  const BuildTools tools = core->StagesWith(options).Tools();
  // One MiB of dots broken into lines of 80 dots, so the error line comes only after a long
  // output.
  std::string big(1 << 20, '.');
  for (size_t i = 80; i < big.size(); i += 81) big[i] = '\n';
  root_.Write("src/CGNX/CGNX.dproj.salida", big + "\nUGNX.pas(7): error E2029: ';' expected\r\n");
  CompilarProyecto(tools, dir + "/CGNX.dproj", "CGNX");
  // Adds no row, and the first build's error is not repeated for it.
  CompilarProyecto(tools, dir + "/OTHER.dproj", "OTHER");  // prints a line, no error
  EXPECT_EQ(ErrorRows(core->run.errores.CdsErrores),
            (std::vector<std::string>{
                "<b>CGNX</b>  No realizó compilación: UGNX.pas(7): error E2029: ';' expected"}));
  // The log holds the last command only (a batch file ends its line with CR LF).
  std::string last = core->run.MmoLogComp.Text();
  std::erase(last, '\r');
  EXPECT_EQ(last, "Compilando OTHER.dproj\n");

  // Without the script, the build cannot run. It still adds a row with the usual prefix followed
  // by some failure text, whatever the platform reports.
  std::remove((bin_ + "/rsvars.bat").c_str());
  CompilarProyecto(tools, dir + "/CGNX.dproj", "CGNX");
  ASSERT_EQ(core->run.errores.CdsErrores.RecordCount(), 2);
  // rfind(prefix, 0) == 0 tests that the row starts with the prefix.
  EXPECT_EQ(ErrorRows(core->run.errores.CdsErrores)[1].rfind("<b>CGNX</b>  No realizó compilación: ", 0), 0u);
  EXPECT_GT(ErrorRows(core->run.errores.CdsErrores)[1].size(),
            std::string("<b>CGNX</b>  No realizó compilación: ").size());
}

// The client CGNABC has two server candidates. It is paired only with MGNABC, whose name matches
// the client's after the first letter. That server is taken out of gSlServProy and MGNABC1 stays
// there. Removing MGNABC again returns false because it is already gone.
TEST_F(CoreTest, APairIsBuiltAgainstItsOwnServerOnly) {
  auto core = MakeCore();
  DprojSpec shape;
  shape.file_version = "19.0.1.1";
  root_.Write("src/CGNABC/CGNABC.dproj", DprojText(shape));
  root_.Write("src/MGNABC1/MGNABC1.dproj", DprojText(shape));
  root_.Write("src/MGNABC/MGNABC.dproj", DprojText(shape));
  core->run.gSlClieProy = {root_.Path("src/CGNABC/CGNABC.dproj")};
  core->run.gSlServProy = {root_.Path("src/MGNABC1/MGNABC1.dproj"), root_.Path("src/MGNABC/MGNABC.dproj")};
  RunOptions options = core->OptionsForRun(core->options);
  options.product_version = 19;
  const CompileRun run = core->StagesWith(options);
  core->SetCancelProc(false);
  AnalizarProyectosCliente(run);
  // gtest builds the streamed message only on failure, when there is at least one row to index.
  EXPECT_TRUE(core->run.errores.CdsErrores.RecordCount() == 0) << ErrorRows(core->run.errores.CdsErrores)[0];
  ASSERT_EQ(core->run.CdsGrpFuente.RecordCount(), 1);
  core->run.CdsGrpFuente.First();
  EXPECT_EQ(core->run.CdsGrpFuente.Text("RUT_SERV"), root_.Path("src/MGNABC/MGNABC.dproj"));
  EXPECT_EQ(core->run.gSlServProy, std::vector<std::string>{root_.Path("src/MGNABC1/MGNABC1.dproj")});
  EXPECT_FALSE(RetirarProyectoServidor(run, root_.Path("src/MGNABC/MGNABC.dproj")));
}

TEST_F(CoreTest, InteractiveRunReportsProgressAndItsSummary) {
  DprojSpec client;
  client.description = "Planilla";
  client.file_version = "18.0.5.3";
  client.packages = "SMORVELOPR";
  WritePair("GNAAA", client, client);
  auto core = MakeCore();
  core->options.source_folder = root_.Path("src");
  core->options.product_version = 19;
  auto r = core->RunFromWindow(false);
  EXPECT_EQ(r.outcome, TornelCore::Outcome::kSucceeded);
  EXPECT_EQ(messages_.Texts("info"), std::vector<std::string>{"El proceso terminó exitosamente."});
  EXPECT_EQ(progress_, (std::vector<std::string>{
                           "Inicializar 1 reset",
                           "Mensaje Analizando los Proyectos Cliente encontrados...",
                           "Item Proyecto encontrado: Planilla",
                           "Terminado",
                           "Finalizar",
                           "Inicializar 1 reset",
                           "Mensaje Realizando compilación de proyectos válidos...",
                           "Item Compilando Proyecto: GGNAAA Planilla",
                           "Terminado",
                           "Finalizar",
                       }));
  EXPECT_EQ(testsupport::BuildsLog(bin_).size(), 2u);
  EXPECT_TRUE(core->CancelProc());  // idle again
  // The window's run always writes the versions.
  EXPECT_NE(ReadAll(root_.Path("src/GN/CGNAAA/CGNAAA.dproj")).find("FileVersion=19.0.1.1"),
            std::string::npos);
}

// Each error row reaches the progress display as it is added; with several
// builds at once the display names the pairs under way and counts the
// finished ones, ending with all of them.
TEST_F(CoreTest, TheProgressDisplayShowsErrorsAndThePairsUnderWay) {
  // Passes run with one and then three builds at once. CGNAAA's output holds an error, so every
  // pass ends with errors, and that error reaches the display once, without the <b> tags of its
  // table row.
  DprojSpec shape;
  shape.file_version = "19.0.1.1";
  WritePair("GNAAA", shape, shape);
  WritePair("GNBBB", shape, shape);
  root_.Write("src/GN/CGNAAA/CGNAAA.dproj.salida", "U.pas(3): error E2029: falta\r\n");
  for (int simultaneous : {1, 3}) {
    SCOPED_TRACE(simultaneous);
    // The fixture keeps progress_ across cores, so each pass starts it empty.
    progress_.clear();
    auto core = MakeCore();
    core->options.source_folder = root_.Path("src");
    core->options.product_version = 19;
    core->options.simultaneous_builds = simultaneous;
    EXPECT_EQ(core->RunFromWindow(false).outcome, TornelCore::Outcome::kWithErrors);
    EXPECT_EQ(std::count(progress_.begin(), progress_.end(),
                         "Error CGNAAA  No realizó compilación: U.pas(3): error E2029: falta"),
              1);
    std::vector<std::string> under_way;
    for (const std::string& call : progress_)
      if (call.starts_with("En curso")) under_way.push_back(call);
    // One build at a time never calls ItemsEnCurso. With three, the first call names GGNAAA with 0
    // done, and the last shows 2 done, both pairs, with empty text.
    if (simultaneous == 1) {
      EXPECT_TRUE(under_way.empty()) << testing::PrintToString(under_way);
    } else {
      ASSERT_FALSE(under_way.empty());
      EXPECT_EQ(under_way.front(), "En curso 0 En curso: GGNAAA");
      EXPECT_EQ(under_way.back(), "En curso 2 ");
    }
  }
}

// The result files are the run's, written as it ends: a job watching them
// does not wait for someone to close the summary box.
TEST_F(CoreTest, TheResultFilesAreWrittenBeforeTheSummaryBox) {
  // The cases are: a pair that succeeds, an empty folder that ends with errors, and a cancel after
  // the first item. In each, on_shown reads Tornel.json when the summary box appears, so the
  // result must already be on disk by then.
  DprojSpec shape;
  shape.file_version = "19.0.1.1";
  WritePair("GNAAA", shape, shape);
  root_.MakeDir("empty");
  struct Case {
    const char* folder;
    bool cancel;
    const char* result;
  } cases[] = {{"src", false, "succeeded"}, {"empty", false, "with_errors"}, {"src", true, "cancelled"}};
  for (const Case& c : cases) {
    // Removed so a file left by the previous pass cannot satisfy the check.
    std::remove((bin_ + "/Tornel.json").c_str());
    auto core = MakeCore();
    core->options.source_folder = root_.Path(c.folder);
    core->options.product_version = 19;
    TornelCore* raw = core.get();
    on_item_done_ = [raw, &c] {
      if (c.cancel) raw->SetCancelProc(true);
    };
    std::string at_box;
    messages_.on_shown = [&](const std::string&) {
      if (platform::FileExists(bin_ + "/Tornel.json")) at_box = ReadAll(bin_ + "/Tornel.json");
    };
    core->RunFromWindow(false);
    // Cleared because the hook refers to at_box and c of this pass only.
    messages_.on_shown = nullptr;
    EXPECT_NE(at_box.find(std::string("\"result\": \"") + c.result + "\""), std::string::npos)
        << c.result << ": " << at_box;
  }
}

TEST_F(CoreTest, ReadOnlyProjectsAreMadeWritableAndRewritten) {
  DprojSpec shape;
  shape.file_version = "18.0.5.3";
  WritePair("GNAAA", shape, shape);
  std::string client = root_.Path("src/GN/CGNAAA/CGNAAA.dproj");
  std::string unit = root_.Write("src/GN/CGNAAA/sub/UGNAAA.pas", "unit UGNAAA;");
  std::string single = root_.Write("src/GN/MGNZZZ/MGNZZZ.dproj", DprojText(shape));
  // ASSERT stops the test if chmod fails, since every later check relies on these files being
  // read-only.
  for (const std::string& f : {client, unit, single}) ASSERT_EQ(::chmod(f.c_str(), 0444), 0);
  auto core = MakeCore();
  core->options.source_folder = root_.Path("src");
  core->options.product_version = 19;
  EXPECT_EQ(core->RunFromWindow(false).outcome, TornelCore::Outcome::kSucceeded);
  for (const std::string& f : {client, single}) {
    EXPECT_NE(ReadAll(f).find("FileVersion=19.0.1.1"), std::string::npos) << f;
    EXPECT_FALSE(TDprojParser::FileIsReadOnly(f)) << f;
  }
  // The whole folder of a read-only client is made writable.
  EXPECT_FALSE(TDprojParser::FileIsReadOnly(unit));
}

TEST_F(CoreTest, InteractiveRunChecksAndErrorSummary) {
  auto core = MakeCore();
  core->options.source_folder = root_.Path("nowhere");
  EXPECT_TRUE(core->RunFromWindow(false).focus_directory);
  EXPECT_EQ(messages_.Texts("error").back(), "El directorio ingresado no es válido o no existe.");

  core->options.source_folder = root_.MakeDir("empty");
  EXPECT_EQ(core->RunFromWindow(false).outcome, TornelCore::Outcome::kWithErrors);
  EXPECT_EQ(messages_.Texts("error").back(), "El proceso terminó con errores. Valide por favor.");
  EXPECT_EQ(ErrorRows(core->run.errores.CdsErrores),
            std::vector<std::string>{"No se encontraron proyectos válidos para compilar"});

  std::remove((bin_ + "/rsvars.bat").c_str());
  EXPECT_EQ(core->RunFromWindow(false).outcome, TornelCore::Outcome::kNotStarted);
  EXPECT_EQ(messages_.Texts("error").back(),
            "El archivo Batch RSVARS.bat no fue encontrado en el directorio de la aplicación. "
            "Valide por favor.");
  EXPECT_EQ(core->run.errores.CdsErrores.RecordCount(), 0);  // the results were emptied first
}

// The hook sets cancel after the first finished item. Analysis stops after one pair, GNBBB and
// MGNZZZ are never looked at, nothing is built, and only the analysis display is opened and
// closed.
TEST_F(CoreTest, CancelEndsTheStageAfterTheCurrentProjectAndSkipsTheRest) {
  DprojSpec shape;
  shape.file_version = "19.0.1.1";
  WritePair("GNAAA", shape, shape);
  WritePair("GNBBB", shape, shape);
  root_.Write("src/GN/MGNZZZ/MGNZZZ.dproj", DprojText(shape));
  auto core = MakeCore();
  core->options.source_folder = root_.Path("src");
  core->options.product_version = 19;
  TornelCore* raw = core.get();
  on_item_done_ = [raw] { raw->SetCancelProc(true); };
  auto r = core->RunFromWindow(false);
  EXPECT_EQ(r.outcome, TornelCore::Outcome::kCancelled);
  EXPECT_EQ(messages_.Texts("info"), std::vector<std::string>{"El proceso fue cancelado."});
  EXPECT_EQ(core->run.CdsGrpFuente.RecordCount(), 1);  // one pair analysed, the other not touched
  EXPECT_TRUE(testsupport::BuildsLog(bin_).empty());
  EXPECT_EQ(std::count(progress_.begin(), progress_.end(), "Finalizar"), 1);
}

// At each item's end, the hook tries to start another run and to change the source folder. Both
// nested starts answer kNotStarted, one after analysis and one after the build, and the outer
// run's table is kept.
TEST_F(CoreTest, ASecondRunIsRefusedWhileOneIsInProgress) {
  DprojSpec shape;
  shape.file_version = "19.0.1.1";
  WritePair("GNAAA", shape, shape);
  // An output with no error line, so the build counts as successful.
  root_.Write("src/GN/CGNAAA/CGNAAA.dproj.salida", "x\n");
  auto core = MakeCore();
  core->options.source_folder = root_.Path("src");
  core->options.product_version = 19;
  TornelCore* raw = core.get();
  std::vector<TornelCore::Outcome> nested;
  on_item_done_ = [&] {
    nested.push_back(raw->RunFromWindow(false).outcome);
    raw->EdtRutFuenChange();  // must not empty the tables of the running run
  };
  EXPECT_EQ(core->RunFromWindow(false).outcome, TornelCore::Outcome::kSucceeded);
  EXPECT_EQ(nested, (std::vector<TornelCore::Outcome>(2, TornelCore::Outcome::kNotStarted)));
  EXPECT_EQ(core->run.CdsGrpFuente.RecordCount(), 1);
  EXPECT_EQ(testsupport::BuildsLog(bin_).size(), 2u);
}

}  // namespace
}  // namespace tornel
