// The dialogs of both windows as real Qt dialogs: boxes with their exact
// captions (app::ShowBox), the system's folder picker, and the desktop's
// default program for a file.
#pragma once

#include <QWidget>

#include "app/dialogs.h"

namespace app {

class QtDialogs : public IDialogs {
 public:
  // Boxes are centred on parent (which may be null until the window exists).
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void Error(const std::string& caption, const std::string& text) override;
  void Information(const std::string& caption, const std::string& text) override;
  void Warning(const std::string& caption, const std::string& text) override;
  Answer Ask(const std::string& caption, const std::string& text, QuestionIcon icon) override;
  std::optional<std::string> PickFolder(const std::string& title, const std::string& start) override;
  bool OpenFile(const std::string& path) override;

 private:
  QWidget* parent_;
};

}  // namespace app
