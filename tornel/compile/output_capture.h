// Runs the build script as a hidden child and keeps what it writes. The
// compile log shows the output of the last command (decoded to UTF-8; 0
// bytes dropped), as much of it as memory should hold; the run's whole log,
// every command's output after a line naming it, goes to a file beside the
// program. The error scan reads each command's whole output as it arrives.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_text.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "tornel/compile/build_runner.h"
#include "tornel/compile/error_detection.h"

namespace tornel {

// The compile log. A window that shows it follows the changes through
// on_change: cleared (empty text) or text appended.
class CompileLog {
 public:
  // What memory (and a window) keeps of one command's output: its last
  // kTailLimit bytes at least, from a line's start where one is near.
  static constexpr size_t kTailLimit = 1 << 20;

  CompileLog();
  ~CompileLog();

  // A new command's output follows.
  void Clear();
  void Append(std::string_view text);
  // The command's output, whole up to kTailLimit bytes, else its tail.
  const std::string& Text() const { return text_; }

  // The run's log file, replaced; without one only memory keeps the log.
  platform::Status OpenFile(const std::string& path);
  void CloseFile();
  const std::string& FilePath() const;
  // Why the file stopped taking the log, if it did.
  const platform::Status& FileStatus() const { return file_status_; }
  // A line in the file only, before a command's output.
  void Section(std::string_view title);

  std::function<void(bool cleared, std::string_view appended)> on_change;

 private:
  void ToFile(std::string_view text);

  std::string text_;
  std::unique_ptr<platform::OutputFile> file_;
  platform::Status file_status_;
  bool file_at_line_start_ = true;
};

// What a command left: whether it started (and why not), its exit code,
// whether it printed anything, the first error line of its whole output, the
// compiler's messages in it, how long it ran and the file that holds its
// output alone.
struct CommandRun : platform::CaptureResult {
  bool cancelled = false;  // never started: the run was cancelled before
  bool printed = false;    // its output held more than blanks and line breaks
  std::optional<std::string> error_line;
  CompilerMessages messages;
  double seconds = 0;
  std::string log_file;  // empty when it has none
};

// What one command's output passes through as it arrives: decoding, the
// error scan, the message count and the command's own log file.
class OutputCapture {
 public:
  // log_file: the command's own log, replaced; empty for none. A file that
  // cannot be made leaves the command without one.
  explicit OutputCapture(std::string log_file);
  ~OutputCapture();
  // The decoded text of bytes (or of what the decoder held back, at the end).
  std::string Feed(std::string_view bytes);
  std::string Finish();
  // Whether the command's own log file takes the output.
  bool HasFile() const { return file_ != nullptr; }
  // Fills in what the output showed; closes the file.
  void Complete(CommandRun& run);

 private:
  std::string Take(std::string text);
  platform::ConsoleDecoder decoder_;
  ErrorLineScanner scanner_;
  CompilerMessageCounter counter_;
  std::unique_ptr<platform::OutputFile> file_;
  std::string log_file_;
  bool printed_ = false;
};

// Clears the log, runs command with args in working_dir through runner
// (standard input the null device, output and errors into the log, its file
// under title, and project_log), calling pump at least every 100 ms until
// the child ends.
CommandRun EjecutarComando(BuildRunner& runner, const std::string& command, const std::vector<std::string>& args,
                           const std::string& working_dir, CompileLog& log,
                           const std::function<void()>& pump, std::string_view title = {},
                           const std::string& project_log = {});

}  // namespace tornel
