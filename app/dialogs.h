// Everything a program shows in a box, asks, picks or opens goes through
// this interface: the window shows real dialogs, tests answer them, and an
// unattended run prints them to standard error instead of waiting for a box
// that nobody sees.
#pragma once

#include <optional>
#include <string>

namespace app {

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual void Error(const std::string& caption, const std::string& text) = 0;
  virtual void Information(const std::string& caption, const std::string& text) = 0;
  virtual void Warning(const std::string& caption, const std::string& text) = 0;

  // The icon of a Yes/No question. A question mark makes No the default
  // answer; a warning keeps the toolkit's default.
  enum class QuestionIcon { kQuestion, kWarning };
  // A question closed without a button (Escape, the close box) is
  // dismissed: a caller about to start something takes it as "not now".
  enum class Answer { kYes, kNo, kDismissed };
  virtual Answer Ask(const std::string& caption, const std::string& text, QuestionIcon icon) = 0;
  // True for Yes only.
  bool AskYesNo(const std::string& caption, const std::string& text, QuestionIcon icon) {
    return Ask(caption, text, icon) == Answer::kYes;
  }
  // The system's folder picker starting at start; nullopt when cancelled.
  virtual std::optional<std::string> PickFolder(const std::string& title,
                                                const std::string& start) = 0;
  // Opens a file with the desktop's default program, without waiting; false
  // when none could be started.
  virtual bool OpenFile(const std::string& path) = 0;
};

// Every box as one line on standard error, "<program>: " first ("error: "
// too for an error). A question is answered No, a picker is cancelled and
// nothing is opened: nobody is there to answer.
class StderrDialogs : public IDialogs {
 public:
  explicit StderrDialogs(std::string program) : program_(std::move(program)) {}
  void Error(const std::string& caption, const std::string& text) override;
  void Information(const std::string& caption, const std::string& text) override;
  void Warning(const std::string& caption, const std::string& text) override;
  Answer Ask(const std::string& caption, const std::string& text, QuestionIcon icon) override;
  std::optional<std::string> PickFolder(const std::string& title, const std::string& start) override;
  bool OpenFile(const std::string& path) override;

 private:
  void Line(const std::string& text) const;
  std::string program_;
};

}  // namespace app
