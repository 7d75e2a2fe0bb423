/*
 * Saves window or screen grabs as PNG files in one folder held in a function-local static, "."
 * until SetScreenshotFolder changes it. Each save prints wrote or FAILED with the path.
 */
#include "testsupport/screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

namespace testsupport {
namespace {

QString& Folder() {
  static QString folder = QStringLiteral(".");
  return folder;
}

void Write(const QPixmap& shot, const char* name) {
  const QString path = Folder() + "/" + name + ".png";
  std::printf("%s %s\n", shot.save(path) ? "wrote" : "FAILED", path.toUtf8().constData());
}

}  // namespace

void SetScreenshotFolder(const QString& folder) { Folder() = folder; }

void SaveWindow(QWidget* w, const char* name) {
  QApplication::processEvents();
  Write(w->window()->grab(), name);
}

void SaveScreen(const char* name) {
  QApplication::processEvents();
  Write(QApplication::primaryScreen()->grabWindow(0), name);
}

}  // namespace testsupport
