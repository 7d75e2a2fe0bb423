/*
 * Turns each dialog into one line on standard error with the program's name first, and drops the
 * caption; questions are answered No, pickers are cancelled and nothing is opened.
 */
#include "app/dialogs.h"

#include <cstdio>

namespace app {

void StderrDialogs::Line(const std::string& text) const {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), text.c_str());
  // Flushed so that each line is written out before the call returns.
  std::fflush(stderr);
}

void StderrDialogs::Error(const std::string&, const std::string& text) { Line("error: " + text); }

void StderrDialogs::Information(const std::string&, const std::string& text) { Line(text); }

void StderrDialogs::Warning(const std::string&, const std::string& text) { Line(text); }

IDialogs::Answer StderrDialogs::Ask(const std::string&, const std::string& text, QuestionIcon) {
  // The appended note tells whoever reads the log which answer was taken without a window.
  Line(text + " (sin ventana: No)");
  return Answer::kNo;
}

std::optional<std::string> StderrDialogs::PickFolder(const std::string&, const std::string&) {
  return std::nullopt;
}

bool StderrDialogs::OpenFile(const std::string&) { return false; }

}  // namespace app
