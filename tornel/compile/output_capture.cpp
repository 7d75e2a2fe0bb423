/*
 * CompileLog keeps a trimmed in-memory tail of the current command's output and copies every
 * appended byte to an optional run log file. OutputCapture decodes each command's bytes and passes
 * the text to the error scanner, the message counter and the command's own file. EjecutarComando
 * routes output from the runner through the capture into the log. It calls Complete only after the
 * capture's Finish, so held-back bytes and an unterminated last line are judged.
 */
#include "tornel/compile/output_capture.h"

#include <chrono>

#include "base/strings.h"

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
  // Trimming waits until the text is twice kTailLimit: with 1 MiB, text grows past 2 MiB, then
  // about 1 MiB is erased at once, not on every append.
  if (text_.size() <= 2 * kTailLimit) {
    if (on_change) on_change(false, text);
    return;
  }
  // Keep the tail, from the first line start within a short way of its
  // beginning (else from a character's start); a window shows it anew.
  size_t from = text_.size() - kTailLimit;
  const size_t line = text_.find('\n', from);
  // A line feed within 4096 bytes after the cut point moves the start past it; otherwise the start
  // is aligned to a character's first byte.
  if (line != std::string::npos && line - from < 4096) {
    from = line + 1;
  } else {
    from = base::Utf8CharStart(text_, from);
  }
  text_.erase(0, from);
  if (on_change) {
    // The window is told the log was cleared, then given the whole kept tail, since its earlier
    // text no longer matches.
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
  // After a failed write file_status_ keeps that failure and no later text is written, so
  // FileStatus reports the first error.
  if (!file_ || !file_status_.ok() || text.empty()) return;
  file_status_ = file_->Append(text);
  file_at_line_start_ = text.back() == '\n';
}

OutputCapture::OutputCapture(std::string log_file) : log_file_(std::move(log_file)) {
  if (log_file_.empty()) return;
  platform::Status why;
  file_ = platform::OutputFile::Create(log_file_, why);
  // Clearing the name leaves run.log_file empty when the file could not be made.
  if (!file_) log_file_.clear();
}

OutputCapture::~OutputCapture() = default;

std::string OutputCapture::Take(std::string text) {
  if (text.empty()) return text;
  if (!printed_) printed_ = text.find_first_not_of(" \t\r\n\f\v") != std::string::npos;
  scanner_.Feed(text);
  counter_.Feed(text);
  if (file_ && !file_->Append(text).ok()) file_.reset();  // a full disk: the run goes on
  return text;
}

std::string OutputCapture::Feed(std::string_view bytes) { return Take(decoder_.Feed(bytes)); }

std::string OutputCapture::Finish() { return Take(decoder_.Finish()); }

void OutputCapture::Complete(CommandRun& run) {
  scanner_.Finish();
  counter_.Finish();
  run.printed = printed_;
  run.error_line = scanner_.Found();
  run.messages = counter_.Counts();
  run.log_file = log_file_;
  file_.reset();
}

CommandRun EjecutarComando(BuildRunner& runner, const std::string& command, const std::vector<std::string>& args,
                           const std::string& working_dir, CompileLog& log,
                           const std::function<void()>& pump, std::string_view title,
                           const std::string& project_log) {
  log.Clear();
  if (!title.empty()) log.Section(title);
  OutputCapture capture(project_log);
  CommandRun run;
  const auto started = std::chrono::steady_clock::now();
  static_cast<platform::CaptureResult&>(run) = runner.Run(
      {command, args, working_dir}, [&](std::string_view bytes) { log.Append(capture.Feed(bytes)); }, pump);
  // Releases what the decoder held back, so it is scanned, counted and logged before Complete
  // closes the scan.
  log.Append(capture.Finish());
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  capture.Complete(run);
  return run;
}

}  // namespace tornel
