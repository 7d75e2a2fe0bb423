// Takes screenshots of Paquel's window as a person sees it: before a run,
// during one, and its result box. Run under a display (scripts/screenshots.sh
// starts one); the PNG files go to the folder given.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/qt_application.h"
#include "app/qt_dialogs.h"
#include "paquel/shell/frm_paquel.h"
#include "testsupport/program_fixture.h"
#include "testsupport/temp_dir.h"

namespace {

QString g_out;

void Save(QWidget* w, const char* name) {
  QApplication::processEvents();
  QString path = g_out + "/" + name + ".png";
  std::printf("%s %s\n", w->window()->grab().save(path) ? "wrote" : "FAILED",
              path.toUtf8().constData());
}

// The whole screen, with the window manager's title bars.
void SaveScreen(const char* name) {
  QApplication::processEvents();
  QString path = g_out + "/" + name + ".png";
  std::printf("%s %s\n", QApplication::primaryScreen()->grabWindow(0).save(path) ? "wrote" : "FAILED",
              path.toUtf8().constData());
}

// Shows the boxes like the real dialogs, but takes a picture and closes them.
struct ShotDialogs : app::QtDialogs {
  void Information(const std::string& caption, const std::string& text) override {
    QTimer::singleShot(300, [] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        Save(box, "paquel_resultado");
        static_cast<QDialog*>(box)->accept();
      }
    });
    QtDialogs::Information(caption, text);
  }
  bool OpenFile(const std::string&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app::PrepareApplication(app, "Paquel");
  g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  testsupport::TempDir root;
  std::string parent = root.MakeDir("Fuentes");
  for (const char* code : {"GNAAAAA", "GNBBBBB", "RHCCCCC", "ARDDDDD"}) {
    testsupport::ProgramSpec spec;
    spec.code = code;
    testsupport::BuildProgram(parent, spec);
  }
  // A large server program (data appended after its image, as installers
  // do), so that copying and archiving it takes a while.
  {
    const std::string exe = "Fuentes/ARDDDDD/MARDDDDD/Win32/Release/MARDDDDD.exe";
    std::string bytes = testsupport::ReadAll(root.Path(exe));
    uint32_t x = 12345;
    bytes.reserve(bytes.size() + (160u << 20));
    for (size_t i = 0; i < (160u << 20); ++i)
      bytes += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    root.Write(exe, bytes);
  }
  std::string bin = root.MakeDir("bin");
  root.Write("bin/Paquel.ini", "[CONFIG]\r\nRUTAPROG=" + parent + "\r\nRUTADEST=" +
                                   root.Path("Calidad") + "\r\nEMPMASIVO=1\r\nINCLUWCF=0\r\n");
  ShotDialogs dialogs;
  paquel::TFrmPaquel window(bin + "/Paquel", dialogs);
  dialogs.SetParent(&window);
  window.show();
  Save(&window, "paquel_antes");
  bool taken = false;
  QTimer during;
  // Mid-archive: the status names the step and the bar stands part-way.
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (taken || !window.Running()) return;
    if (!window.findChild<QLabel*>("LbInfo")->text().contains("ARDDDDD -  Organizando")) return;
    taken = true;
    Save(&window, "paquel_durante");
    SaveScreen("paquel_durante_pantalla");
  });
  during.start(0);
  window.SpbGenerarClick();
  Save(&window, "paquel_despues");
  return 0;
}
