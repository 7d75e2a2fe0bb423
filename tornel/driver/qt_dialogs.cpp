/*
 * Shows the program's message boxes and folder picker through Qt, each placed over parent_, the
 * window that main sets after construction.
 */
#include "tornel/driver/qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/qt_boxes.h"

namespace tornel {

// The caption of the error and information boxes; questions carry their own caption.
const char* const kTituloAplicacion = "Utilitario de compilación Masiva Morvel HCM";

void QtDialogs::ShowError(const std::string& text) {
  app::ShowBox(parent_, QMessageBox::Critical, QString::fromUtf8(kTituloAplicacion),
               QString::fromStdString(text));
}

void QtDialogs::ShowInformation(const std::string& text) {
  app::ShowBox(parent_, QMessageBox::Information, QString::fromUtf8(kTituloAplicacion),
               QString::fromStdString(text));
}

// No is the default button, so only an explicit Yes answers true; closing the box answers false.
bool QtDialogs::AskYesNo(const std::string& caption, const std::string& text) {
  return app::ShowBox(parent_, QMessageBox::Question, QString::fromStdString(caption),
                      QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::PickFolder(const std::string& title,
                                                 const std::string& start_folder) {
  QString folder = QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title),
                                                     QString::fromStdString(start_folder));
  // A cancelled dialog gives an empty folder, which is reported as no choice.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

}  // namespace tornel
