// The outcome of a platform call whose failure the caller must decide about
// (copy, delete, rename, create a folder, start a program): a value the
// compiler insists on being looked at. What ends a step throws instead
// (reading or writing a file the step needs); a value that may simply be
// absent (a version resource, a folder's identity) is an optional.
#pragma once

#include <string>
#include <utility>

namespace platform {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  // A failure with the system's error code (errno; GetLastError on
  // Windows) and its text.
  static Status FromSystem(int code);
  // A failure with its own text (code 0 when the system gave none).
  static Status Failure(std::string message, int code = 0) {
    Status s;
    s.failed_ = true;
    s.code_ = code;
    s.message_ = std::move(message);
    return s;
  }

  bool ok() const { return !failed_; }
  int code() const { return code_; }                      // the system's error code, or 0
  const std::string& message() const { return message_; }  // why it failed; empty when ok

  // Where a failure is, by design, no concern of the caller (the copies of
  // the release assembly, which leave nothing behind and stop nothing): the
  // call says so instead of dropping the value silently.
  void IgnoreFailure() const {}

 private:
  bool failed_ = false;
  int code_ = 0;
  std::string message_;
};

}  // namespace platform
