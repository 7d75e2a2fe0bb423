/*
 * Implements the packager's dialog interface with Qt widgets. The three plain boxes and the yes/no
 * question all go through app::ShowBox, parented on the widget given to SetParent, and differ only
 * in icon and buttons. The question is true only when Yes is pressed. The folder picker turns Qt's
 * empty result into nullopt. AbrirArchivo passes the file's local URL to QDesktopServices and
 * returns whether it succeeded.
 */
#include "paquel/shell/qt_paquel_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/qt_boxes.h"

namespace paquel {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void QtPaquelDialogs::Informacion(const std::string& caption, const std::string& text) {
  app::ShowBox(parent_, QMessageBox::Information, Q(caption), Q(text));
}

void QtPaquelDialogs::Advertencia(const std::string& caption, const std::string& text) {
  app::ShowBox(parent_, QMessageBox::Warning, Q(caption), Q(text));
}

bool QtPaquelDialogs::PreguntaAdvertencia(const std::string& caption, const std::string& text) {
  return app::ShowBox(parent_, QMessageBox::Warning, Q(caption), Q(text),
                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtPaquelDialogs::Error(const std::string& caption, const std::string& text) {
  app::ShowBox(parent_, QMessageBox::Critical, Q(caption), Q(text));
}

std::optional<std::string> QtPaquelDialogs::ElegirCarpeta(const std::string& start) {
  QString folder = QFileDialog::getExistingDirectory(parent_, QString(), Q(start));
  // getExistingDirectory returns an empty string when the user cancels, so an empty string is the
  // only case that yields nullopt.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

bool QtPaquelDialogs::AbrirArchivo(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

}  // namespace paquel
