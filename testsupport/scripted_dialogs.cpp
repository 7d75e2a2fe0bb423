/*
 * Every box and question passes through Record, which appends a "kind|caption|text" line to shown
 * and then calls on_shown; Texts and Questions read those lines back by kind. Ask takes replies
 * from the front of answers. PickFolder and OpenFile log their arguments and answer the folder and
 * opens fields the test set.
 */
#include "testsupport/scripted_dialogs.h"

namespace testsupport {
namespace {

// The part of a record after its kind and caption, or after its kind.
std::string After(const std::string& record, size_t separators) {
  // Skips that many "|": for "error|Cap|Body", 2 gives "Body" and 1 gives "Cap|Body".
  size_t at = 0;
  for (size_t i = 0; i < separators; ++i) at = record.find('|', at) + 1;
  return record.substr(at);
}

}  // namespace

void ScriptedDialogs::Record(std::string record) {
  shown.push_back(std::move(record));
  // on_shown runs after the record is stored, so it can already read it in shown or queue further
  // answers.
  if (on_shown) on_shown(shown.back());
}

std::vector<std::string> ScriptedDialogs::Texts(std::string_view kind) const {
  std::vector<std::string> out;
  for (const std::string& r : shown)
    if (r.starts_with(std::string(kind) + "|")) out.push_back(After(r, 2));
  return out;
}

std::vector<std::string> ScriptedDialogs::Questions() const {
  std::vector<std::string> out;
  for (const std::string& r : shown)
    if (r.starts_with("question|")) out.push_back(After(r, 1));
  return out;
}

void ScriptedDialogs::Error(const std::string& c, const std::string& t) {
  Record("error|" + c + "|" + t);
}

void ScriptedDialogs::Information(const std::string& c, const std::string& t) {
  Record("info|" + c + "|" + t);
}

void ScriptedDialogs::Warning(const std::string& c, const std::string& t) {
  Record("warning|" + c + "|" + t);
}

app::IDialogs::Answer ScriptedDialogs::Ask(const std::string& c, const std::string& t, QuestionIcon) {
  Record("question|" + c + "|" + t);
  if (answers.empty()) return Answer::kNo;
  const Answer answer = answers.front().answer;
  answers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedDialogs::PickFolder(const std::string& title,
                                                       const std::string& start) {
  pickers.emplace_back(title, start);
  return folder;
}

bool ScriptedDialogs::OpenFile(const std::string& path) {
  opened.push_back(path);
  return opens;
}

}  // namespace testsupport
