/*
 * Maps each dialog call onto ShowBox or a Qt file dialog parented to parent_, which SetParent
 * fills in once the window exists. Strings pass through QString::fromStdString, which reads them
 * as UTF-8.
 */
#include "app/qt/qt_dialogs.h"

#include <QFileDialog>

#include "platform/process.h"

#include "app/qt/qt_boxes.h"

namespace app {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void QtDialogs::Error(const std::string& caption, const std::string& text) {
  ShowBox(parent_, QMessageBox::Critical, Q(caption), Q(text));
}

void QtDialogs::Information(const std::string& caption, const std::string& text) {
  ShowBox(parent_, QMessageBox::Information, Q(caption), Q(text));
}

void QtDialogs::Warning(const std::string& caption, const std::string& text) {
  ShowBox(parent_, QMessageBox::Warning, Q(caption), Q(text));
}

IDialogs::Answer QtDialogs::Ask(const std::string& caption, const std::string& text, QuestionIcon icon) {
  const bool question = icon == QuestionIcon::kQuestion;
  // Cancel is passed as the hidden escape button, so Escape or the close box return Cancel, which
  // falls to kDismissed. A question icon makes No the default, while a warning leaves the default
  // to Qt.
  switch (ShowBox(parent_, question ? QMessageBox::Question : QMessageBox::Warning, Q(caption), Q(text),
                  QMessageBox::Yes | QMessageBox::No, question ? QMessageBox::No : QMessageBox::NoButton,
                  QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Answer::kYes;
    case QMessageBox::No: return Answer::kNo;
    default: return Answer::kDismissed;
  }
}

std::optional<std::string> QtDialogs::PickFolder(const std::string& title, const std::string& start) {
  const QString folder = QFileDialog::getExistingDirectory(parent_, Q(title), Q(start));
  // The picker gives an empty string when cancelled, and that is mapped to nullopt.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

bool QtDialogs::OpenFile(const std::string& path) {
  // Only whether the program could be started counts; nothing waits for it.
  return platform::OpenWithDefaultProgram(path).ok();
}

}  // namespace app
