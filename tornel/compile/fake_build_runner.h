// An in-process BuildRunner for tests: no processes and no threads. Each
// build prints what the test scripted for its project file; a build run at
// once ends at once, a started build runs until the test ends it, so a test
// decides the order in which builds end and what runs meanwhile.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tornel/compile/build_runner.h"

namespace tornel {

class FakeBuildRunner final : public BuildRunner {
 public:
  struct Outcome {
    std::string output;
    int exit_code = 0;
    std::string cannot_start;  // when not empty, why the build could not start
  };
  // By project file name (a build's last argument). A project without one
  // prints "Compilando <name>\r\n" and ends with 0.
  std::map<std::string, Outcome> outcomes;
  // Called as each build starts, with its project file name.
  std::function<void(const std::string& project)> on_start;

  // Every command run or started, in order.
  const std::vector<BuildCommand>& Commands() const { return commands_; }
  // The project files of the started builds not yet ended, in start order.
  std::vector<std::string> Running() const;
  // The most builds that ran at one moment.
  int MostAtOnce() const { return most_at_once_; }

  // Hands bytes of a running build to its output hook now, before its
  // scripted output.
  void Print(const std::string& project, std::string_view bytes);
  // Ends a running build: its scripted output is handed over now, its end by
  // the next Wait. A project that is not running fails the test.
  void End(const std::string& project);

  platform::CaptureResult Run(const BuildCommand& command, const OutputSink& on_output,
                              const std::function<void()>& pump) override;
  void Start(int id, const BuildCommand& command, OutputSink on_output) override;
  // Never waits: what ended is known already.
  std::vector<Ended> Wait(std::chrono::milliseconds most) override;

 private:
  struct Active {
    int id;
    std::string project;
    OutputSink on_output;
  };
  // Records a build's start and answers its project file name.
  std::string Begin(const BuildCommand& command);
  Outcome OutcomeOf(const std::string& project) const;
  // Its scripted output handed over, and how it ended.
  static platform::CaptureResult Finish(const Outcome& outcome, const OutputSink& on_output);
  Active* Find(const std::string& project);

  std::vector<BuildCommand> commands_;
  std::vector<Active> running_;
  std::vector<Ended> ended_;
  int most_at_once_ = 0;
};

}  // namespace tornel
