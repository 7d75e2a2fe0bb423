// Drives the real packager window offscreen, with its boxes answered by the
// test.
#include "paquel/shell/frm_paquel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QThread>
#include <QTimer>
#include <deque>

#include "app/command_line.h"
#include "base/dates.h"
#include "platform/files.h"
#include "testsupport/modal.h"
#include "testsupport/pe_file.h"
#include "testsupport/program_fixture.h"
#ifndef _WIN32
#include "testsupport/result_files.h"
#endif
#include "testsupport/scripted_dialogs.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

using testsupport::ScriptedDialogs;

// Looks up a child by object name. When it is missing, this records a non-fatal failure naming the
// widget and returns null, so the test keeps running and reports the rest.
template <typename T>
T* Find(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(name);
  if (!c) ADD_FAILURE() << "no widget " << name;
  return c;
}

// Each test gets a fresh temporary root with a "bin" folder. The window's program path is
// bin/Paquel, so Paquel.ini, Paquel.txt and the result files are read and written there. Every
// box, question, folder pick and file open goes to the scripted dialogs.
class PaquelWindow : public ::testing::Test {
 protected:
  PaquelWindow() { bin_ = root_.MakeDir("bin"); }
  // Processing events once after show lets the layout and first focus settle before a test reads
  // sizes, positions or focus.
  std::unique_ptr<TFrmPaquel> Open() {
    auto w = std::make_unique<TFrmPaquel>(bin_ + "/Paquel", dialogs_);
    w->show();
    QApplication::processEvents();
    return w;
  }
  TempDir root_;
  std::string bin_;
  ScriptedDialogs dialogs_;
};

// Paquel.ini is absent, so every field shows its default; closing then writes the whole [CONFIG]
// section.
TEST_F(PaquelWindow, FirstStartDefaultsAndCloseWritesTheKeysInOrder) {
  auto w = Open();
  // No version resource here: the build's own version.
  EXPECT_EQ(w->windowTitle(), "Empaquetar Proyecto Selvane (" +
                                  QString::fromUtf8(app::BuildVersion().data()) + ")");
  EXPECT_EQ(w->size(), QSize(374, 267));
  EXPECT_EQ(Find<QLineEdit>(w.get(), "EdtRuta")->text(), "C:\\Morvel");
  EXPECT_EQ(Find<QLineEdit>(w.get(), "EdtRutaDestino")->text(), "C:\\Morvel");
  struct Box {
    const char* name;
    const char* text;
    bool checked;
  } boxes[] = {{"ChkConexiones", "Validar Conexiones Abiertas", true},
               {"ChkIncluirWCF", "Incluir WCF", true},
               {"ChkPackage", "Validar Packages", true},
               {"ChkBorrar", "Borrar Archivos despues comprimir", true},
               {"ChkMoverCarpeta", "Mover Fuente Proyecto", false},
               {"ChkEmpMasiva", "Empaquetar Masivo", false},
               {"ChkComprimir", "Comprimir Archivos ?", true}};
  for (const Box& b : boxes) {
    auto* box = Find<QCheckBox>(w.get(), b.name);
    EXPECT_EQ(box->text(), b.text);
    EXPECT_EQ(box->isChecked(), b.checked) << b.name;
  }
  EXPECT_EQ(Find<QLabel>(w.get(), "LbInfo")->text(), "Esperando..");
  auto* button = Find<QToolButton>(w.get(), "SpbGenerar");
  EXPECT_EQ(button->text(), "Empaquetar");
  EXPECT_EQ(button->toolTip(), "Empaquetar (Ctr-Tab)");
  // The button is centred in the 374-pixel width: a button 100 wide would sit at x = 187 - 50 =
  // 137.
  EXPECT_EQ(button->x(), 374 / 2 - button->width() / 2);

  Find<QCheckBox>(w.get(), "ChkEmpMasiva")->setChecked(true);
  Find<QCheckBox>(w.get(), "ChkComprimir")->setChecked(false);
  w->close();
  // The expected file has EMPMASIVO=1 last, but no COMPRIMIR key even though that box was
  // unticked. SUGNOMB and DIRREPO are written although no control for them is checked here.
  EXPECT_EQ(ReadAll(bin_ + "/Paquel.ini"),
            "[CONFIG]\r\nRUTAPROG=C:\\Morvel\r\nRUTADEST=C:\\Morvel\r\nVERFCONN=1\r\nDELDCOMP=1\r\n"
            "INCLUWCF=1\r\nSUGNOMB=1\r\nMOVFUENTE=0\r\nDIRREPO=\r\nEMPMASIVO=1\r\n");
}

TEST_F(PaquelWindow, DestinationSuggestionAndPathChangeResetTheStatus) {
  // COMPRIMIR is read from the file, so the box starts unticked.
  root_.Write("bin/Paquel.ini", "[CONFIG]\r\nCOMPRIMIR=0\r\n");
  auto w = Open();
  EXPECT_FALSE(Find<QCheckBox>(w.get(), "ChkComprimir")->isChecked());
  auto* ruta = Find<QLineEdit>(w.get(), "EdtRuta");
  auto* destino = Find<QLineEdit>(w.get(), "EdtRutaDestino");
  Find<QLabel>(w.get(), "LbInfo")->setText("algo");
  ruta->setFocus();
  // Any edit of the project path puts the status line back to "Esperando..", whatever it showed.
  ruta->setText("D:\\Fuentes\\Programa");
  EXPECT_EQ(Find<QLabel>(w.get(), "LbInfo")->text(), "Esperando..");
  destino->setFocus();  // leaving the project field suggests the destination
  QApplication::processEvents();
  // The suggestion keeps the project's parent and puts "Calidad" in place of its last folder:
  // "D:\Fuentes\Programa" gives "D:\Fuentes\Calidad".
  EXPECT_EQ(destino->text(), "D:\\Fuentes\\Calidad");
  ruta->setFocus();
  ruta->setText("D:\\Prog");
  destino->setFocus();
  QApplication::processEvents();
  // With only a drive above the last folder, as in "D:\Prog", the suggestion is the bare
  // "Calidad".
  EXPECT_EQ(destino->text(), "Calidad");

  // A folder picked with the button sets the project path and suggests the destination at once,
  // joined with "/" as the picked path is.
  dialogs_.folder = "/elegida/Programa";
  w->BitBtn1Click();
  EXPECT_EQ(ruta->text(), "/elegida/Programa");
  EXPECT_EQ(destino->text(), "/elegida/Calidad");
  w->close();
  // The COMPRIMIR=0 read at start does not come back as COMPRIMIR=1 on close.
  EXPECT_EQ(ReadAll(bin_ + "/Paquel.ini").find("COMPRIMIR=1"), std::string::npos);
}

// The window as a user has it: shown, active, the project field focused.
void Activate(QWidget* w, QWidget* focus) {
  w->activateWindow();
  QApplication::setActiveWindow(w);
  // These are ASSERTs inside a void helper, so a failure returns from the helper only and the
  // calling test goes on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  focus->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), focus);
}

// Only a focus move to another control of this window counts as leaving the project field. Losing
// focus to another window, a modal box or the Empaquetar button keeps the destination.
TEST_F(PaquelWindow, OnlyLeavingTheFieldForAnotherControlSuggestsTheDestination) {
  auto w = Open();
  auto* ruta = Find<QLineEdit>(w.get(), "EdtRuta");
  auto* destino = Find<QLineEdit>(w.get(), "EdtRutaDestino");
  struct Case {
    const char* name;
    std::function<void()> act;
    bool suggests;
  } cases[] = {
      {"Tab", [&] { QTest::keyClick(ruta, Qt::Key_Tab); }, true},
      {"Shift+Tab", [&] { QTest::keyClick(ruta, Qt::Key_Backtab, Qt::ShiftModifier); }, true},
      {"click on another field", [&] { QTest::mouseClick(destino, Qt::LeftButton); }, true},
      {"another window activated",
       [&] {
         // Activating a separate top-level window takes focus away by deactivating this one, which
         // must not suggest.
         QWidget other;
         other.show();
         other.activateWindow();
         QApplication::setActiveWindow(&other);
         ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
       },
       false},
      {"a box shown",
       [&] {
         // The box is accepted as soon as it is modal, so information() returns and the loop goes
         // on.
         testsupport::WhenModal([](QWidget* box) { static_cast<QDialog*>(box)->accept(); });
         QMessageBox::information(w.get(), "Caja", "texto");
       },
       false},
      {"click on Empaquetar",
       [&] { QTest::mouseClick(Find<QToolButton>(w.get(), "SpbGenerar"), Qt::LeftButton); }, false},
  };
  // Counts the cases so each one types a different path.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so after the loop only the last case's boxes remain: the run started by
    // the Empaquetar click.
    dialogs_.shown.clear();
    Activate(w.get(), ruta);
    // A path of its own per case: an unchanged one suggests nothing.
    const std::string fuentes = "D:\\Fuentes" + std::to_string(++n);
    ruta->setText(QString::fromStdString(fuentes + "\\Programa"));
    destino->setText("D:\\Entregas");
    c.act();
    QApplication::processEvents();
    EXPECT_EQ(destino->text().toStdString(), c.suggests ? fuentes + "\\Calidad" : "D:\\Entregas");
  }
  // The click ran with the destination on screen.
  EXPECT_EQ(w->Core().options.saved.RUTADEST, "D:\\Entregas");
  // That run showed exactly one box.
  EXPECT_EQ(dialogs_.shown.size(), 1u);
}

// A destination the user typed survives passing through the project field;
// a new project path, typed or picked, is what brings a suggestion.
TEST_F(PaquelWindow, PassingThroughTheProjectFieldKeepsTheDestination) {
  // The path read at start counts as already suggested for, so passing through it unchanged keeps
  // "D:\Entregas".
  root_.Write("bin/Paquel.ini", "[CONFIG]\r\nRUTAPROG=D:\\Fuentes\\Programa\r\nRUTADEST=D:\\Entregas\r\n");
  auto w = Open();
  auto* ruta = Find<QLineEdit>(w.get(), "EdtRuta");
  auto* destino = Find<QLineEdit>(w.get(), "EdtRutaDestino");
  // Focus starts in the destination, so the first click into the project field is a real focus
  // change.
  Activate(w.get(), destino);
  // A click into the project field, the path typed unless it is the field's
  // already, then Tab on to the next control.
  auto pass_through = [&](const QString& path) {
    QTest::mouseClick(ruta, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), ruta);
    // After selectAll the typed keys replace the whole text. Typing is skipped when the text
    // already matches, so the field is not edited.
    if (path != ruta->text()) {
      ruta->selectAll();
      QTest::keyClicks(ruta, path);
    }
    QTest::keyClick(ruta, Qt::Key_Tab);
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    const char* destination;
  } steps[] = {
      {"the path read at start", [&] { pass_through(ruta->text()); }, "D:\\Entregas"},
      {"a new path", [&] { pass_through("D:\\Otros\\Programa"); }, "D:\\Otros\\Calidad"},
      {"typed destination, path unchanged",
       [&] {
         destino->setText("D:\\Mia");
         pass_through(ruta->text());
       },
       "D:\\Mia"},
      {"changed and back again",
       [&] {
         // The text is changed and then typed back to the path last suggested for. Leaving the
         // field compares it with that path, not with whether it was edited, so "D:\Mia" stays.
         ruta->setText("D:\\Nada\\Programa");
         pass_through("D:\\Otros\\Programa");
       },
       "D:\\Mia"},
      {"the same folder picked",
       [&] {
         // Picking with the button suggests even when the folder is the one already in the field.
         dialogs_.folder = ruta->text().toStdString();
         w->BitBtn1Click();
       },
       "D:\\Otros\\Calidad"},
      {"typed destination after a pick",
       [&] {
         destino->setText("D:\\Mia");
         // The pick recorded its path as suggested for, so passing through afterwards keeps the
         // typed destination.
         pass_through(ruta->text());
       },
       "D:\\Mia"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    QApplication::processEvents();
    EXPECT_EQ(destino->text().toStdString(), s.destination);
  }
}

TEST_F(PaquelWindow, OneCtrlTabIsOneClick) {
  // The destination is empty and the project path stays the one read at start, so leaving the
  // field suggests nothing. A run started by Ctrl+Tab therefore stops at the destination check.
  root_.Write("bin/Paquel.ini", "[CONFIG]\r\nRUTAPROG=D:\\x\r\nRUTADEST=\r\nSUGNOMB=0\r\n");
  auto w = Open();
  auto* ruta = Find<QLineEdit>(w.get(), "EdtRuta");
  Activate(w.get(), ruta);
  QTest::keyClick(ruta, Qt::Key_Tab, Qt::ControlModifier);
  // Twenty passes let the queued press run. A single error box shows that one Ctrl+Tab made
  // exactly one run.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(dialogs_.shown,
            std::vector<std::string>{"error|Organizador Archivos|No Ha Selecionado la Ruta de Destino"});
}

class PaquelRuns : public PaquelWindow {
 protected:
  // A program with `warnings` warnings (0, 3 or 4) on this machine's year.
  std::string Program(int warnings) {
    testsupport::ProgramSpec shape;
    // With three or more warnings the program gets a service and a version year one less than this
    // machine's two-digit year, giving the year warning.
    shape.service = warnings >= 3;
    shape.inicializa_server = 8;  // "Se requiera recompilar el WCF"
    if (warnings >= 3) shape.version[0] = static_cast<uint16_t>(base::CurrentTwoDigitYear() - 1);
    std::string p = testsupport::BuildProgram(root_.MakeDir("w" + std::to_string(warnings)), shape);
    if (warnings >= 3) {
      testsupport::PeFileSpec other;
      other.file_version = {1, 2, 3, 4};  // the client's version differs from the server's
      testsupport::WritePeFile(p + "/CGNABCDE/Win32/Release/CGNABCDE.sdml", other);
      // Built from its own project, so no warning of a stale build.
      const std::string dproj = p.substr(root_.path().size() + 1) + "/CGNABCDE/CGNABCDE.dproj";
      std::string text = ReadAll(root_.Path(dproj));
      const size_t at = text.find("FileVersion=") + 12;
      text.replace(at, text.find(';', at) - at, "1.2.3.4");
      root_.Write(dproj, text);
    }
    // The fourth warning comes from a .dpr whose uses clause names one unit by an absolute path on
    // another drive. The relative path is formed by dropping the root and its separator.
    if (warnings >= 4)
      root_.Write(p.substr(root_.path().size() + 1) + "/CGNABCDE/CGNABCDE.dpr",
                  "program C;\r\nuses\r\n  URERRLQ2 in 'M:\\Comun\\URERRLQ2.pas',\r\n"
                  "  UGNABCDE in 'UGNABCDE.pas';\r\nbegin\r\nend.\r\n");
    return p;
  }
  // Each run's ini names the program, a "dest" folder under the root and COMPRIMIR=0, plus any
  // extra keys.
  void Ini(const std::string& p, const std::string& extra = "") {
    root_.Write("bin/Paquel.ini", "[CONFIG]\r\nRUTAPROG=" + p + "\r\nRUTADEST=" +
                                      root_.Path("dest") + "\r\nCOMPRIMIR=0\r\n" + extra);
  }
};

// Zero warnings give an info box, three are listed in a warning box, and four turn into a
// question. Answering Yes opens Paquel.txt, which holds one line per warning.
TEST_F(PaquelRuns, SingleProgramBoxesByNumberOfWarnings) {
  struct Case {
    int warnings;
    std::vector<std::string> shown;
    bool answer;
  } cases[] = {
      {0, {"info|Empaquetador Proyectos|Se organizaron los archivos con exito\n"}, false},
      {3,
       {"warning|Empaquetador Proyectos|Se organizaron los archivos con Advertencias: \n"
        "Se requiera recompilar el WCF, verifique...\n"
        "las Version de la SDML es Diferente a la del Servidor\n"
        "las Version programa es " + std::to_string(base::CurrentTwoDigitYear() - 1) +
        " estamos en el año " + std::to_string(base::CurrentYear()) +
        " la version deberia ser " + std::to_string(base::CurrentTwoDigitYear()) +
        ", Verifique...\n"},
       false},
      {4, {"question|Empaquetador Proyectos|Se organizaron los archivos con Advertencias, Desea Verlas ?"}, true},
  };
  for (const auto& c : cases) {
    dialogs_.shown.clear();
    dialogs_.opened.clear();
    // One queued answer, used only by the question in the four-warning case.
    dialogs_.answers = {c.answer};
    // INCLUWCF=1 lets the WCF checks run, which produce the recompile and .sdml warnings.
    Ini(Program(c.warnings), c.warnings >= 3 ? "INCLUWCF=1\r\n" : "INCLUWCF=0\r\n");
    auto w = Open();
    Find<QToolButton>(w.get(), "SpbGenerar")->click();
    EXPECT_EQ(dialogs_.shown, c.shown) << c.warnings;
    if (c.answer) {
      ASSERT_EQ(dialogs_.opened, std::vector<std::string>{bin_ + "/Paquel.txt"});
      std::string report = ReadAll(bin_ + "/Paquel.txt");
      EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4) << report;
    }
    // Whatever the outcome, the progress bar ends at its maximum.
    EXPECT_EQ(Find<QProgressBar>(w.get(), "PgbAvance")->value(),
              Find<QProgressBar>(w.get(), "PgbAvance")->maximum());
  }
}

TEST_F(PaquelRuns, TheWindowStaysLiveWhileTheArchiveIsWritten) {
  Ini(Program(0), "INCLUWCF=0\r\n");
  auto w = Open();
  Find<QCheckBox>(w.get(), "ChkComprimir")->setChecked(true);
  // A slow archive writer that, like the real one, pumps while it works.
  int ticks = 0, ticks_while_archiving = 0;
  std::string status_while_archiving;
  bool stayed_open = false;
  QTimer clock;
  QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
  // The 5 ms timer counts only while the event loop runs. The writer sleeps five times 30 ms and
  // pumps after each sleep, so three or more ticks show that the pump delivers the window's
  // events.
  clock.start(5);
  w->Core().archive_writer = [&](const std::string&, const std::vector<ZipEntry>&,
                                    const ZipOptions& options) {
    const int before = ticks;
    for (int i = 0; i < 5; ++i) {
      QThread::msleep(30);
      options.pump();
    }
    ticks_while_archiving = ticks - before;
    status_while_archiving = Find<QLabel>(w.get(), "LbInfo")->text().toStdString();
    // Closing is refused while a run is in progress; the window is still visible right afterwards.
    w->close();  // refused while the run works
    stayed_open = w->isVisible();
  };
  w->SpbGenerarClick();
  EXPECT_GE(ticks_while_archiving, 3);
  EXPECT_EQ(status_while_archiving, "MGNABCDE -  Organizando y comprimiendo archivos");
  EXPECT_TRUE(stayed_open);
  EXPECT_TRUE(w->isVisible());
}

TEST_F(PaquelRuns, AReportThatCannotBeOpenedIsNamed) {
  std::string parent = root_.MakeDir("masivo");
  testsupport::BuildProgram(parent, testsupport::ProgramSpec{});
  Ini(parent, "INCLUWCF=0\r\nEMPMASIVO=1\r\n");
  // The file opener reports failure, so a second box gives the report's path instead.
  dialogs_.opens = false;
  auto w = Open();
  w->SpbGenerarClick();
  EXPECT_EQ(dialogs_.shown,
            (std::vector<std::string>{"info|Empaquetador Proyectos|Se organizaron los archivos",
                                      "info|Empaquetador Proyectos|No se pudo abrir el reporte con "
                                      "el programa predeterminado. El reporte está en:\n" +
                                          bin_ + "/Paquel.txt"}));
}

// Without a server the run fails, and its error uses the application's title as caption, not the
// packager's.
TEST_F(PaquelRuns, ErrorsGoToTheApplicationsErrorBox) {
  testsupport::ProgramSpec shape;
  shape.server = false;
  Ini(testsupport::BuildProgram(root_.MakeDir("e"), shape), "INCLUWCF=0\r\n");
  auto w = Open();
  w->SpbGenerarClick();
  EXPECT_EQ(dialogs_.shown, std::vector<std::string>{"error|Organizador Archivos|No Existe El servidor"});
}

// A run from the window also leaves the result files: the program's error
// that the box showed is there, as an error, though Paquel.txt is not.
TEST_F(PaquelRuns, TheResultFilesOfAWindowRun) {
  testsupport::ProgramSpec shape;
  shape.server = false;
  Ini(testsupport::BuildProgram(root_.MakeDir("e"), shape), "INCLUWCF=0\r\n");
  auto w = Open();
  w->SpbGenerarClick();
  const std::string json = ReadAll(bin_ + "/Paquel.json");
  // A window run is marked as such and has no exit status. The program's error appears as an error
  // entry, as a JUnit failure, and in a SARIF 2.1.0 file.
  EXPECT_NE(json.find("\"mode\": \"window\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"exit_status\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"text\": \"No Existe El servidor\",\n          \"kind\": \"error\""), std::string::npos)
      << json;
  EXPECT_NE(ReadAll(bin_ + "/Paquel.junit.xml").find("<failure message=\"No Existe El servidor\""),
            std::string::npos);
  EXPECT_NE(ReadAll(bin_ + "/Paquel.sarif").find("\"version\": \"2.1.0\""), std::string::npos);
}

TEST_F(PaquelRuns, MassRunOpensItsReportAndCtrlTabStartsIt) {
  std::string parent = root_.MakeDir("masivo");
  testsupport::BuildProgram(parent, testsupport::ProgramSpec{});
  Ini(parent, "INCLUWCF=0\r\nEMPMASIVO=1\r\n");
  auto w = Open();
  // While the run works (it lets the window process events at every
  // progress step), neither the button nor Ctrl+Tab starts another.
  bool seen_running = false;
  QTimer during;
  // A zero-interval timer fires on every event loop pass the run allows. While running it checks
  // that the button is disabled and tries both ways of starting another run, which must both be
  // ignored.
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (!w->Running()) return;
    seen_running = true;
    EXPECT_FALSE(Find<QToolButton>(w.get(), "SpbGenerar")->isEnabled());
    w->SpbGenerarClick();
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(Find<QLineEdit>(w.get(), "EdtRuta"), &again);
  });
  during.start(0);
  QKeyEvent ctrl_tab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
  // The event is sent to the project field. The window's event filter takes Ctrl+Tab from there
  // and queues the click.
  QApplication::sendEvent(Find<QLineEdit>(w.get(), "EdtRuta"), &ctrl_tab);
  // The press is queued; it runs once events are processed.
  for (int i = 0; i < 100 && dialogs_.shown.empty(); ++i) QApplication::processEvents();
  during.stop();
  // Ten more passes give any run wrongly started by the repeated attempts time to show a box.
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  EXPECT_TRUE(seen_running);
  EXPECT_EQ(dialogs_.shown, std::vector<std::string>{"info|Empaquetador Proyectos|Se organizaron los archivos"});
  EXPECT_EQ(dialogs_.opened, std::vector<std::string>{bin_ + "/Paquel.txt"});
  // The mass report has one line per program: its name, " : " and the result.
  EXPECT_EQ(ReadAll(bin_ + "/Paquel.txt"), "MGNABCDE : Se organizaron los archivos con exito\r\n");
}

// A mass run that finds no program folder, as when "Empaquetar Masivo" was
// left ticked over one program, says so in an error box and fails.
TEST_F(PaquelRuns, MassRunThatFindsNoProgramSaysSoInAnErrorBox) {
  // The only subfolder is not a program, so a mass run over it finds nothing.
  const std::string sin_programas = root_.MakeDir("sin programas");
  root_.MakeDir("sin programas/documentos");
  const struct {
    const char* name;
    std::string folder;
  } cases[] = {
      {"a single program folder", testsupport::BuildProgram(root_.MakeDir("uno"), testsupport::ProgramSpec{})},
      {"a folder without programs", sin_programas},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.shown.clear();
    dialogs_.opened.clear();
    Ini(c.folder, "INCLUWCF=0\r\nEMPMASIVO=1\r\n");
    auto w = Open();
    w->SpbGenerarClick();
    const std::string line = "No se encontró ningún programa para empaquetar en " + c.folder;
    // This error uses the packager's caption, and the report file holding the same line is still
    // opened.
    EXPECT_EQ(dialogs_.shown, std::vector<std::string>{"error|Empaquetador Proyectos|" + line});
    EXPECT_EQ(dialogs_.opened, std::vector<std::string>{bin_ + "/Paquel.txt"});
    EXPECT_EQ(ReadAll(bin_ + "/Paquel.txt"), line + "\r\n");
#ifndef _WIN32
    // On other platforms the JSON result file is also queried: the run is recorded as failed, with
    // that line as its error.
    EXPECT_EQ(testsupport::QueryJson(bin_ + "/Paquel.json", "print(doc['run']['result'], doc['run']['error'])\n"),
              "failed " + line + "\n");
#endif
  }
}

}  // namespace
}  // namespace paquel
