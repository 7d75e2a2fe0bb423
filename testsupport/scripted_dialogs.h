// Answers every box, question and picker of a window under test as the test
// queued it, and records what was shown, so a test reads the dialogs a user
// would have met.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/dialogs.h"

namespace testsupport {

class ScriptedDialogs : public app::IDialogs {
 public:
  // "kind|caption|text", kind one of error, info, warning, question.
  std::vector<std::string> shown;
  // Called as each box or question is shown, with its record.
  std::function<void(const std::string&)> on_shown;
  // An answer queued as true or false (Yes or No) or as any Answer.
  struct Reply {
    Reply(bool yes) : answer(yes ? Answer::kYes : Answer::kNo) {}  // NOLINT: reads as the answer
    Reply(Answer a) : answer(a) {}                                  // NOLINT
    Answer answer;
  };
  std::deque<Reply> answers;                // answers in order; No when none
  std::optional<std::string> folder;        // what the folder picker answers
  std::vector<std::pair<std::string, std::string>> pickers;  // title, start folder
  std::vector<std::string> opened;          // files asked to be opened
  bool opens = true;                        // whether opening succeeds

  // The texts of the boxes of one kind, in order.
  std::vector<std::string> Texts(std::string_view kind) const;
  // "caption|text" of every question.
  std::vector<std::string> Questions() const;
  void Clear() { shown.clear(); }

  void Error(const std::string& caption, const std::string& text) override;
  void Information(const std::string& caption, const std::string& text) override;
  void Warning(const std::string& caption, const std::string& text) override;
  Answer Ask(const std::string& caption, const std::string& text, QuestionIcon icon) override;
  std::optional<std::string> PickFolder(const std::string& title, const std::string& start) override;
  bool OpenFile(const std::string& path) override;

 private:
  void Record(std::string record);
};

}  // namespace testsupport
