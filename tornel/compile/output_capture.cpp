#include "tornel/compile/output_capture.h"

#include "platform/text.h"
#include "tornel/compile/error_detection.h"

namespace tornel {

CompileLog::CompileLog() = default;
CompileLog::~CompileLog() = default;

void CompileLog::Clear() {
  text_.clear();
  if (on_change) on_change(true, {});
}

void CompileLog::Append(std::string_view text) {
  if (text.empty()) return;
  ToFile(text);
  text_.append(text);
  if (text_.size() <= 2 * kTailLimit) {
    if (on_change) on_change(false, text);
    return;
  }
  // Keep the tail, from the first line start within a short way of its
  // beginning (else from a character's start); a window shows it anew.
  size_t from = text_.size() - kTailLimit;
  const size_t line = text_.find('\n', from);
  if (line != std::string::npos && line - from < 4096) {
    from = line + 1;
  } else {
    while (from < text_.size() && (static_cast<unsigned char>(text_[from]) & 0xC0) == 0x80) ++from;
  }
  text_.erase(0, from);
  if (on_change) {
    on_change(true, {});
    on_change(false, text_);
  }
}

platform::Status CompileLog::OpenFile(const std::string& path) {
  CloseFile();
  platform::Status why;
  file_ = platform::OutputFile::Create(path, why);
  file_status_ = why;
  return why;
}

void CompileLog::CloseFile() {
  file_.reset();
  file_status_ = {};
  file_at_line_start_ = true;
}

const std::string& CompileLog::FilePath() const {
  static const std::string kNone;
  return file_ ? file_->path() : kNone;
}

void CompileLog::Section(std::string_view title) {
  if (!file_) return;
  ToFile(std::string(file_at_line_start_ ? "" : "\n") + "==== " + std::string(title) + "\n");
}

void CompileLog::ToFile(std::string_view text) {
  if (!file_ || !file_status_.ok() || text.empty()) return;
  file_status_ = file_->Append(text);
  file_at_line_start_ = text.back() == '\n';
}

CommandRun EjecutarComando(const std::string& command, const std::vector<std::string>& args,
                           const std::string& working_dir, CompileLog& log,
                           const std::function<void()>& pump, std::string_view title) {
  log.Clear();
  if (!title.empty()) log.Section(title);
  platform::ConsoleDecoder decoder;
  ErrorLineScanner scanner;
  auto take = [&](const std::string& text) {
    scanner.Feed(text);
    log.Append(text);
  };
  CommandRun run;
  static_cast<platform::CaptureResult&>(run) = platform::RunCaptured(
      command, args, working_dir, [&](std::string_view bytes) { take(decoder.Feed(bytes)); }, pump);
  take(decoder.Finish());
  scanner.Finish();
  run.error_line = scanner.Found();
  return run;
}

}  // namespace tornel
