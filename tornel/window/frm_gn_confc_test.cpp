// Drives the real main window offscreen, with the dialogs answered by the
// test and stand-ins for the build script.
#include "tornel/window/frm_gn_confc.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <deque>

#include "base/dates.h"
#include "platform/files.h"
#include "testsupport/dproj_fixture.h"
#include "testsupport/fake_tools.h"
#include "testsupport/modal.h"
#include "testsupport/scripted_dialogs.h"
#include "testsupport/temp_dir.h"

namespace tornel {
namespace {

using testsupport::DprojSpec;
using testsupport::DprojText;
using testsupport::ReadAll;
using testsupport::TempDir;

using testsupport::ScriptedDialogs;

// Looks up a widget by object name and records a non-fatal failure if it is absent, so the object
// names set in the window are part of what these tests rely on.
template <typename T>
T* Find(QWidget* root, const char* name) {
  T* w = root->findChild<T*>(name);
  if (!w) ADD_FAILURE() << "no widget " << name;
  return w;
}

// Each test gets a temporary root whose bin folder holds the scripted build tool; the window's
// path is bin/Tornel, so its settings files land in bin beside that script.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    bin_ = root_.MakeDir("bin");
    testsupport::WriteFakeBuildScript(bin_);
  }
  // Showing the window and processing events runs showEvent (tab, focus, layout) before any check.
  std::unique_ptr<TFrmGnConfc> Open() {
    auto w = std::make_unique<TFrmGnConfc>(bin_ + "/Tornel", dialogs_);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Writes the client (C) and server (M) project of one code under src/GN; all pairs share a units
  // folder unless told otherwise, which limits how many can build at once.
  void WritePair(const std::string& code, const std::string& version = "19.0.1.1",
                 const std::string& dcu_output = "C:\\MORVEL\\DCU\\CLI") {
    DprojSpec shape;
    shape.file_version = version;
    shape.dcu_output = dcu_output;
    shape.description = "Programa " + code;
    root_.Write("src/GN/C" + code + "/C" + code + ".dproj", DprojText(shape));
    root_.Write("src/GN/M" + code + "/M" + code + ".dproj", DprojText(shape));
  }
  // A build script that takes a while, so that a test can act during a run.
  void SlowBuilds() {
    testsupport::WriteSlowBuildScript(bin_);
    root_.Write("bin/demora.txt", "400");
  }

  TempDir root_;
  std::string bin_;
  ScriptedDialogs dialogs_;
};

// Checks the defaults on a first start, then changes every parameter, closes, reopens and expects
// each change back from the settings file.
TEST_F(WindowTest, FirstStartShowsDefaultsAndCloseKeepsTheParameters) {
  const int yy = base::CurrentTwoDigitYear();
  {
    auto w = Open();
    EXPECT_EQ(w->windowTitle(),
              QString::fromUtf8("MORVEL HCM - Generales - Utilitario de compilación Masiva Morvel HCM"));
    auto* tabs = Find<QTabWidget>(w.get(), "pgcMain");
    EXPECT_TRUE(tabs->isTabVisible(0));
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("Parámetros"));
    EXPECT_EQ(Find<QLineEdit>(w.get(), "EdtRutFuen")->text(), "");
    auto* version = Find<QSpinBox>(w.get(), "SpnEdtVerProd");
    EXPECT_EQ(version->value(), yy);
    EXPECT_EQ(version->minimum(), yy);
    // The version range is this year to this year + 4, set in FormCreate.
    EXPECT_EQ(version->maximum(), yy + 4);
    EXPECT_TRUE(Find<QCheckBox>(w.get(), "chkVerRelease")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(w.get(), "chkVerBuild")->isChecked());
    auto* build = Find<QSpinBox>(w.get(), "sedVerBuild");
    EXPECT_EQ(build->value(), 99);
    EXPECT_FALSE(build->isEnabled());
    auto* simultaneous = Find<QSpinBox>(w.get(), "SpnEdtCompSimul");
    EXPECT_EQ(simultaneous->value(), 1);
    EXPECT_EQ(simultaneous->minimum(), 1);
    EXPECT_TRUE(simultaneous->toolTip().contains("DCC_DcuOutput"));
    // Changed here so the reopened window can show that the value was saved.
    simultaneous->setValue(4);
    EXPECT_FALSE(Find<QPushButton>(w.get(), "BitBtnCancelar")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(w.get(), "BitBtnErrores")->isEnabled());
    // The compiler's columns line up in the log, on every system.
    EXPECT_TRUE(QFontInfo(Find<QPlainTextEdit>(w.get(), "MmoLogComp")->font()).fixedPitch())
        << QFontInfo(Find<QPlainTextEdit>(w.get(), "MmoLogComp")->font()).family().toStdString();
    auto* grid = Find<QTableView>(w.get(), "DBGrdGnConfc");
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      titles << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles.join("|"), QString::fromUtf8("Proyecto|Nombre|Versión Cliente|Nva. Versión "
                                                  "Cliente|Paquetes Usados|Versión Servidor|Nva. "
                                                  "Versión Servidor"));
    // 184 is the width set in the model, so the header hint did not widen this column.
    EXPECT_EQ(grid->columnWidth(1), 184);

    Find<QLineEdit>(w.get(), "EdtRutFuen")->setText("/fuentes/hcm");
    version->setValue(yy + 2);
    Find<QCheckBox>(w.get(), "chkVerRelease")->setChecked(false);
    Find<QCheckBox>(w.get(), "chkVerBuild")->setChecked(true);
    EXPECT_TRUE(build->isEnabled());
    build->setValue(1234);
    // close runs closeEvent and FormDestroy, which write the two settings files checked below.
    w->close();
  }
  EXPECT_TRUE(platform::FileExists(bin_ + "/Tornel.xml"));
  EXPECT_TRUE(platform::FileExists(bin_ + "/Tornel_cdsProjProp.xml"));
  auto w = Open();
  EXPECT_EQ(Find<QLineEdit>(w.get(), "EdtRutFuen")->text(), "/fuentes/hcm");
  EXPECT_EQ(Find<QSpinBox>(w.get(), "SpnEdtVerProd")->value(), yy + 2);
  EXPECT_FALSE(Find<QCheckBox>(w.get(), "chkVerRelease")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(w.get(), "chkVerBuild")->isChecked());
  EXPECT_EQ(Find<QSpinBox>(w.get(), "sedVerBuild")->value(), 1234);
  EXPECT_EQ(Find<QSpinBox>(w.get(), "SpnEdtCompSimul")->value(), 4);
  EXPECT_TRUE(dialogs_.Texts("error").empty());
}

// A settings file that asks for the properties tab makes it visible; the core starts with three
// property rows.
TEST_F(WindowTest, PropertiesPageShownByHandKeptKeyAndItsActivoRules) {
  root_.Write("bin/Tornel.xml",
              "<Tornel><INIC><INIC Name=\"VER_PROJ_PROP\">true</INIC></INIC></Tornel>");
  auto w = Open();
  auto* tabs = Find<QTabWidget>(w.get(), "pgcMain");
  EXPECT_TRUE(tabs->isTabVisible(1));
  EXPECT_EQ(tabs->tabText(1), "Propiedades de proyectos");
  auto* grid = Find<QTableView>(w.get(), "dbGrdProjProp");
  QAbstractItemModel* m = grid->model();
  ASSERT_EQ(m->rowCount(), 3);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Activo");
  QModelIndex activo = m->index(0, 1);
  EXPECT_EQ(m->data(activo).toString(), "Si");
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"no", "No"}, {"sí", "Si"}, {"x", "N/A"}, {" n ", "No"}, {"", "N/A"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(m->setData(activo, QString::fromUtf8(c.typed), Qt::EditRole));
    EXPECT_EQ(m->data(activo).toString(), c.shown) << c.typed;
  }
  // After the last case, which typed "", the first row's field is null in the core's table itself.
  w->Core().cdsProjProp.First();
  EXPECT_TRUE(w->Core().cdsProjProp.IsNull("ACT_PROP"));
  // The properties model refuses to insert rows.
  EXPECT_FALSE(m->insertRows(3, 1));

  // Ctrl+Delete asks first; only a Yes removes the row.
  grid->setCurrentIndex(m->index(1, 0));
  grid->setFocus();
  // The first Ctrl+Delete is answered No and the second Yes: both ask, but only one row goes.
  dialogs_.answers = {false, true};
  for (int i = 0; i < 2; ++i) {
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(grid, &del);
  }
  EXPECT_EQ(dialogs_.Questions().size(), 2u);
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(w->Core().cdsProjProp.RecordCount(), 2);
}

// Two pairs, where MGNBBB's compiler output holds an error, so the run ends with the errors box
// and Errores enabled.
TEST_F(WindowTest, ARunFillsGridAndLogAndEnablesErroresOnErrors) {
  WritePair("GNAAA");
  WritePair("GNBBB");
  // A .salida file is the output the build script gives for that project.
  root_.Write("src/GN/MGNBBB/MGNBBB.dproj.salida", "UMGNBBB.pas(3): error E2003: x\r\n");
  root_.Write("src/GN/MGNAAA/MGNAAA.dproj.salida", "Compilación del servidor AAA\r\n");
  auto w = Open();
  Find<QLineEdit>(w.get(), "EdtRutFuen")->setText(QString::fromStdString(root_.Path("src")));
  Find<QSpinBox>(w.get(), "SpnEdtVerProd")->setValue(base::CurrentTwoDigitYear());
  Find<QPushButton>(w.get(), "BitBtnAceptar")->click();
  EXPECT_EQ(dialogs_.Texts("error"), std::vector<std::string>{"El proceso terminó con errores. Valide por favor."});
  EXPECT_TRUE(Find<QPushButton>(w.get(), "BitBtnErrores")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(w.get(), "BitBtnCancelar")->isEnabled());
  auto* grid = Find<QTableView>(w.get(), "DBGrdGnConfc");
  ASSERT_EQ(grid->model()->rowCount(), 2);
  QStringList codes;
  for (int r = 0; r < 2; ++r) codes << grid->model()->index(r, 0).data().toString();
  codes.sort();
  // The grid's codes are sorted first because the order of the rows is not checked.
  EXPECT_EQ(codes.join(","), "GGNAAA,GGNBBB");
  // Each cell's tip is its whole text.
  EXPECT_EQ(grid->model()->index(0, 4).data(Qt::ToolTipRole), grid->model()->index(0, 4).data());
  EXPECT_FALSE(grid->model()->index(0, 4).data().toString().isEmpty());
  // The log shows the last build's output as it was written.
  QString log = Find<QPlainTextEdit>(w.get(), "MmoLogComp")->toPlainText();
  // The log holds whichever build ran last, with CRLF turned into LF, so either output is
  // accepted.
  EXPECT_TRUE(log == "UMGNBBB.pas(3): error E2003: x\n" ||
              log == QString::fromUtf8("Compilación del servidor AAA\n"))
      << log.toStdString();

  // A new source folder empties the results.
  Find<QLineEdit>(w.get(), "EdtRutFuen")->setText("/otra");
  EXPECT_EQ(grid->model()->rowCount(), 0);
  EXPECT_EQ(Find<QPlainTextEdit>(w.get(), "MmoLogComp")->toPlainText(), "");
  EXPECT_FALSE(Find<QPushButton>(w.get(), "BitBtnErrores")->isEnabled());
}

TEST_F(WindowTest, GridAndLogFollowAQuickRunAsItGoes) {
  WritePair("GNAAA");
  WritePair("GNBBB");
  root_.Write("src/GN/CGNAAA/CGNAAA.dproj.salida", "compilado CGNAAA\r\n");
  auto w = Open();
  Find<QLineEdit>(w.get(), "EdtRutFuen")->setText(QString::fromStdString(root_.Path("src")));
  auto* grid = Find<QTableView>(w.get(), "DBGrdGnConfc");
  auto* log = Find<QPlainTextEdit>(w.get(), "MmoLogComp");
  // What the window shows each time it gets to process events during the run.
  std::vector<std::pair<int, std::string>> seen;
  QTimer look;
  // BitBtnAceptarClick blocks, so this zero-interval timer fires only when the run pumps events;
  // each firing records what the window shows at that moment.
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (w->Core().Running())
      seen.emplace_back(grid->model()->rowCount(), log->toPlainText().toStdString());
  });
  look.start(0);
  w->BitBtnAceptarClick();
  look.stop();
  const bool rows_shown = std::any_of(seen.begin(), seen.end(), [](const auto& s) { return s.first == 2; });
  const bool log_shown = std::any_of(seen.begin(), seen.end(),
                                     [](const auto& s) { return s.second == "compilado CGNAAA\n"; });
  EXPECT_TRUE(rows_shown);
  EXPECT_TRUE(log_shown);
}

// Focus is checked only after the window is really active, since focusWidget reports only for the
// active window.
TEST_F(WindowTest, TheSourceFolderHasTheFocusAtStart) {
  auto w = Open();
  w->activateWindow();
  // Makes the window active so the focus check below can pass.
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(w.get(), "EdtRutFuen"));
}

// Yes builds the filtered pair, No every pair; Escape or the close box
// starts no run at all (no project file is rewritten).
TEST_F(WindowTest, FilterQuestionDecidesWhetherTheFilterApplies) {
  using Answer = app::IDialogs::Answer;
  WritePair("GNAAA");
  WritePair("GNBBB");
  const std::string before = ReadAll(root_.Path("src/GN/CGNBBB/CGNBBB.dproj"));
  struct Case {
    Answer answer;
    size_t builds;
  } cases[] = {{Answer::kDismissed, 0}, {Answer::kNo, 4}, {Answer::kYes, 2}};
  for (const Case& c : cases) {
    // builds.log is removed first so each case counts only its own builds.
    std::remove((bin_ + "/builds.log").c_str());
    auto w = Open();
    w->Core().options.program_filter = {"MGNAAA"};
    Find<QLineEdit>(w.get(), "EdtRutFuen")->setText(QString::fromStdString(root_.Path("src")));
    dialogs_.Clear();
    dialogs_.answers = {c.answer};
    w->BitBtnAceptarClick();
    ASSERT_EQ(dialogs_.Questions().size(), 1u);
    // The scripted dialogs record a question as title|text.
    EXPECT_EQ(dialogs_.Questions()[0],
              "MORVEL HCM - Generales - Utilitario de compilación Masiva Morvel HCM|Ha establecido "
              "un filtro de programas. ¿Desea aplicarlo en esta compilación?");
    EXPECT_EQ(testsupport::BuildsLog(bin_).size(), c.builds);
    EXPECT_EQ(ReadAll(root_.Path("src/GN/CGNBBB/CGNBBB.dproj")) == before, c.builds == 0);
    // A run ends with exactly one info or error box; no run shows none.
    EXPECT_TRUE(dialogs_.Texts("info").size() + dialogs_.Texts("error").size() == (c.builds == 0 ? 0u : 1u));
  }
}

// Three slow pairs. While the first build's output is in the log, the test checks that the
// controls are locked, tries a second run, then presses Cancel.
TEST_F(WindowTest, DuringARunTheWindowIsLiveAndRefusesASecondRunAndCancelStopsIt) {
  SlowBuilds();
  WritePair("GNAAA");
  WritePair("GNBBB");
  WritePair("GNCCC");
  auto w = Open();
  Find<QLineEdit>(w.get(), "EdtRutFuen")->setText(QString::fromStdString(root_.Path("src")));
  bool checked = false;
  // While the first pair builds (its output shows in the log): the controls
  // that could start or disturb a run are off, Cancel is on; then cancel.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Acts once, as soon as the log starts with the first build's output.
    if (checked || !Find<QPlainTextEdit>(w.get(), "MmoLogComp")->toPlainText().startsWith("Compilando"))
      return;
    checked = true;
    EXPECT_FALSE(Find<QPushButton>(w.get(), "BitBtnAceptar")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(w.get(), "EdtRutFuen")->isEnabled());
    EXPECT_FALSE(w->findChild<QWidget*>("BitBtnDirServ")->isEnabled());
    EXPECT_FALSE(w->findChild<QWidget*>("btnFiltFnts")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(w.get(), "BitBtnCancelar")->isEnabled());
    // Handled while the first click is still inside RunFromWindow; the Running check makes it
    // return at once.
    w->BitBtnAceptarClick();  // refused: nothing happens
    Find<QPushButton>(w.get(), "BitBtnCancelar")->click();
  });
  poll.start(10);
  w->BitBtnAceptarClick();
  EXPECT_TRUE(checked);
  EXPECT_EQ(dialogs_.Texts("info"), std::vector<std::string>{"El proceso fue cancelado."});
  // The build under way was finished; no other started, not even its
  // pair's server.
  EXPECT_EQ(testsupport::BuildsLog(bin_).size(), 1u);
  EXPECT_TRUE(Find<QPushButton>(w.get(), "BitBtnAceptar")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(w.get(), "BitBtnCancelar")->isEnabled());
}

// The progress window's stop button stops the run as Cancel does, one
// build at a time or several: the builds under way end, no other starts,
// and the pairs they belong to are recorded as not built.
TEST_F(WindowTest, CancelAndTheStopButtonStartNoFurtherBuild) {
  SlowBuilds();
  // Long enough that the builds meant to run together have all started
  // before the first ends, even where starting a process is slow (Wine).
  root_.Write("bin/demora.txt", "1500");
  // Each project compiles its units into a folder of its own, so that two
  // clients build at once.
  for (const char* code : {"GNAAA", "GNBBB", "GNCCC"}) WritePair(code, "19.0.1.1", ".\\$(Platform)\\$(Config)");
  struct Case {
    bool stop_button;
    int simultaneous;
  } cases[] = {{true, 1}, {true, 2}, {false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stop_button ? "Detener Proceso" : "Cancelar") + ", " +
                 std::to_string(c.simultaneous) + " at once");
    std::remove((bin_ + "/builds.log").c_str());
    dialogs_.Clear();
    auto w = Open();
    Find<QLineEdit>(w.get(), "EdtRutFuen")->setText(QString::fromStdString(root_.Path("src")));
    Find<QSpinBox>(w.get(), "SpnEdtCompSimul")->setValue(c.simultaneous);
    MemTable& properties = w->Core().cdsProjProp;
    // Sets ACT_PROP to "N" on every property row, editing the core's table directly.
    for (properties.First(); !properties.Eof(); properties.Next()) {
      properties.Edit();
      properties.SetText("ACT_PROP", "N");
      properties.Post();
    }
    bool pressed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Waits until as many builds are logged as may run at once, then presses exactly once.
      if (pressed || testsupport::BuildsLog(bin_).size() < static_cast<size_t>(c.simultaneous)) return;
      pressed = true;
      if (c.stop_button)
        Find<QAbstractButton>(w.get(), "BDetenerProceso")->click();
      else
        Find<QPushButton>(w.get(), "BitBtnCancelar")->click();
    });
    poll.start(10);
    w->BitBtnAceptarClick();
    poll.stop();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(dialogs_.Texts("info"), std::vector<std::string>{"El proceso fue cancelado."});
    const std::vector<std::string> builds = testsupport::BuildsLog(bin_);
    EXPECT_EQ(builds.size(), static_cast<size_t>(c.simultaneous)) << testing::PrintToString(builds);
    // Only clients were built: every logged build is a client, and every server is recorded as not
    // built with the cancel reason.
    for (const std::string& build : builds) EXPECT_NE(build.find("|Release|C"), std::string::npos) << build;
    for (const ProjectResult& p : w->Core().run.report.projects) {
      if (p.kind == ProjectResult::Kind::kServer) {
        EXPECT_EQ(p.outcome, ProjectResult::Outcome::kNotBuilt) << p.name;
      }
      if (p.outcome == ProjectResult::Outcome::kNotBuilt) {
        EXPECT_EQ(p.reason, "ejecución cancelada") << p.name;
      }
    }
  }
}

// The progress window of the builds shows a failed build as it is judged.
TEST_F(WindowTest, TheProgressWindowCountsAndShowsTheErrors) {
  SlowBuilds();
  WritePair("GNAAA");
  WritePair("GNBBB");
  root_.Write("src/GN/CGNAAA/CGNAAA.dproj.salida", "U.pas(3): error E2029: falta\n");
  auto w = Open();
  Find<QLineEdit>(w.get(), "EdtRutFuen")->setText(QString::fromStdString(root_.Path("src")));
  QString count, last;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* shown = w->findChild<QLabel*>("LNumeroDeErroresProducidos"); shown && shown->text() != "0") {
      count = shown->text();
      last = w->findChild<QLabel*>("LUltimoError")->text();
    }
  });
  poll.start(10);
  w->BitBtnAceptarClick();
  poll.stop();
  EXPECT_EQ(count, "1");
  EXPECT_EQ(last, QString::fromUtf8("Compilando Proyecto: GGNAAA Programa GNAAA: CGNAAA  No realizó compilación: "
                                    "U.pas(3): error E2029: falta"));
}

// Three pairs, two builds at once, all sharing one units folder; the run still finishes all six
// builds while the window keeps processing events.
TEST_F(WindowTest, SimultaneousBuildsRunBesideALiveWindow) {
  SlowBuilds();
  for (const char* code : {"GNAAA", "GNBBB", "GNCCC"}) WritePair(code);
  auto w = Open();
  Find<QLineEdit>(w.get(), "EdtRutFuen")->setText(QString::fromStdString(root_.Path("src")));
  auto* simultaneous = Find<QSpinBox>(w.get(), "SpnEdtCompSimul");
  simultaneous->setValue(2);
  int ticks = 0;
  bool locked = true;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!w->Core().Running()) return;
    ++ticks;
    // Stays true only if the spin box was disabled at every tick while the core was running.
    locked = locked && !simultaneous->isEnabled();
  });
  poll.start(10);
  w->BitBtnAceptarClick();
  poll.stop();
  EXPECT_EQ(dialogs_.Texts("info"), std::vector<std::string>{"El proceso terminó exitosamente."});
  EXPECT_EQ(testsupport::BuildsLog(bin_).size(), 6u);
  EXPECT_GT(ticks, 5);  // the window kept handling its events while builds ran
  EXPECT_TRUE(locked);
  EXPECT_TRUE(simultaneous->isEnabled());
  // The last build to write the log was a server project.
  EXPECT_TRUE(Find<QPlainTextEdit>(w.get(), "MmoLogComp")->toPlainText().startsWith("Compilando M"));
}

// A missing folder ends in the core's error box and focus on the folder field, with Errores left
// off.
TEST_F(WindowTest, RunChecksShowTheirBoxesAndFocusTheFolder) {
  auto w = Open();
  auto* edit = Find<QLineEdit>(w.get(), "EdtRutFuen");
  edit->setText(QString::fromStdString(root_.Path("missing")));
  w->BitBtnAceptarClick();
  EXPECT_EQ(dialogs_.Texts("error").back(), "El directorio ingresado no es válido o no existe.");
  EXPECT_TRUE(edit->hasFocus() || QApplication::focusWidget() == edit);
  EXPECT_FALSE(Find<QPushButton>(w.get(), "BitBtnErrores")->isEnabled());
}

// The first picker starts at the typed folder and sets the picked one. The second, with a folder
// that does not exist, starts empty and is cancelled.
TEST_F(WindowTest, FolderPickerStartsAtTheTypedFolderAndEmptiesTheResults) {
  auto w = Open();
  auto* edit = Find<QLineEdit>(w.get(), "EdtRutFuen");
  edit->setText(QString::fromStdString(root_.MakeDir("uno")));
  dialogs_.folder = root_.MakeDir("dos");
  w->BitBtnDirServClick();
  edit->setText("/no/existe");
  dialogs_.folder.reset();
  w->BitBtnDirServClick();
  ASSERT_EQ(dialogs_.pickers.size(), 2u);
  EXPECT_EQ(dialogs_.pickers[0].first, "Seleccionar Directorio de Fuentes Morvel HCM");
  EXPECT_EQ(dialogs_.pickers[0].second, root_.Path("uno"));
  EXPECT_EQ(dialogs_.pickers[1].second, "");  // neither the typed folder nor C:\MORVEL exists
  EXPECT_EQ(edit->text(), "/no/existe");      // a cancelled picker changes nothing
}

TEST_F(WindowTest, FilterEditorKeepsOneLinePerEntryAndCancelChangesNothing) {
  auto w = Open();
  w->Core().options.program_filter = {"MGNAAA", "^G"};
  // WhenModal runs the lambda when the next modal dialog opens; here it checks the editor's shape
  // and contents, then accepts two new lines.
  testsupport::WhenModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), "dlgInputMemo");
    EXPECT_EQ(dialog->size(), QSize(543, 246));
    EXPECT_EQ(dialog->findChild<QLabel*>("lblCaption")->text(), "Filtrar programas");
    auto* memo = dialog->findChild<QPlainTextEdit*>("mmoInput");
    EXPECT_EQ(memo->toPlainText(), "MGNAAA\n^G");
    EXPECT_EQ(memo->geometry(), QRect(8, 32, 543 - 113, 246 - 40));
    EXPECT_TRUE(dialog->findChild<QPushButton*>("btnCancel")->isVisible());
    memo->setPlainText("MGNBBB\nuno, dos");
    dialog->findChild<QPushButton*>("btnOk")->click();
  });
  w->btnFiltFntsClick();
  // "uno, dos" stays one entry, because entries are split only at line breaks.
  EXPECT_EQ(w->Core().options.program_filter, (std::vector<std::string>{"MGNBBB", "uno, dos"}));
  testsupport::WhenModal([](QWidget* dialog) {
    dialog->findChild<QPlainTextEdit*>("mmoInput")->setPlainText("lost");
    dialog->findChild<QPushButton*>("btnCancel")->click();
  });
  w->btnFiltFntsClick();
  EXPECT_EQ(w->Core().options.program_filter, (std::vector<std::string>{"MGNBBB", "uno, dos"}));
  // On close the filter is saved, and the entry containing a comma is written quoted.
  w->close();
  EXPECT_NE(ReadAll(bin_ + "/Tornel.xml").find("<INIC Name=\"FILTPROJ\">MGNBBB,\"uno, dos\"</INIC>"),
            std::string::npos);
}

TEST_F(WindowTest, ErroresOpensTheReportPreviewWithTheApplicationTitle) {
  auto w = Open();
  // Running on an empty folder ends with errors, which enables Errores.
  Find<QLineEdit>(w.get(), "EdtRutFuen")->setText(QString::fromStdString(root_.MakeDir("vacio")));
  w->BitBtnAceptarClick();
  ASSERT_TRUE(Find<QPushButton>(w.get(), "BitBtnErrores")->isEnabled());
  QString caption;
  // Records the report preview's title, then closes the preview.
  testsupport::WhenModal([&](QWidget* dialog) {
    caption = dialog->windowTitle();
    static_cast<QDialog*>(dialog)->reject();
  });
  Find<QPushButton>(w.get(), "BitBtnErrores")->click();
  EXPECT_EQ(caption, QString::fromUtf8("Utilitario de compilación Masiva Morvel HCM"));
}

}  // namespace
}  // namespace tornel
