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

#include "app/qt/qt_application.h"
#include "app/qt/qt_dialogs.h"
#include "paquel/shell/frm_paquel.h"
#include "testsupport/program_fixture.h"
#include "testsupport/screenshot.h"
#include "testsupport/temp_dir.h"

namespace {

// Shows the boxes like the real dialogs, but takes a picture and closes them.
struct ShotDialogs : app::QtDialogs {
  void Information(const std::string& caption, const std::string& text) override {
    QTimer::singleShot(300, [] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        testsupport::SaveWindow(box, "paquel_resultado");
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
  testsupport::SetScreenshotFolder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  testsupport::TempDir root;
  std::string parent = root.MakeDir("Fuentes");
  for (const char* code : {"GNAAAAA", "GNBBBBB", "RHCCCCC", "ARDDDDD"}) {
    testsupport::ProgramSpec shape;
    shape.code = code;
    testsupport::BuildProgram(parent, shape);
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
  testsupport::SaveWindow(&window, "paquel_antes");
  bool taken = false;
  QTimer during;
  // Mid-archive: the status names the step and the bar stands part-way.
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (taken || !window.Running()) return;
    if (!window.findChild<QLabel*>("LbInfo")->text().contains("ARDDDDD -  Organizando")) return;
    taken = true;
    testsupport::SaveWindow(&window, "paquel_durante");
    testsupport::SaveScreen("paquel_durante_pantalla");
  });
  during.start(0);
  window.SpbGenerarClick();
  testsupport::SaveWindow(&window, "paquel_despues");
  return 0;
}
