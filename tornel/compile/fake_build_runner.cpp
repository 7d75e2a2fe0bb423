/*
 * Run and Start both record the command and find the scripted Outcome by the project, the last
 * argument. Run hands the output over at once. Start keeps the build in running_ with its output
 * hook until End hands over the output and queues its result for Wait.
 */
#include "tornel/compile/fake_build_runner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tornel {

std::vector<std::string> FakeBuildRunner::Running() const {
  std::vector<std::string> names;
  for (const Active& build : running_) names.push_back(build.project);
  return names;
}

std::string FakeBuildRunner::Begin(const BuildCommand& command) {
  commands_.push_back(command);
  std::string project = command.args.empty() ? std::string() : command.args.back();
  if (on_start) on_start(project);
  return project;
}

FakeBuildRunner::Outcome FakeBuildRunner::OutcomeOf(const std::string& project) const {
  const auto scripted = outcomes.find(project);
  if (scripted != outcomes.end()) return scripted->second;
  return {"Compilando " + project + "\r\n", 0, {}};
}

platform::CaptureResult FakeBuildRunner::Finish(const Outcome& outcome, const OutputSink& on_output) {
  platform::CaptureResult result;
  if (!outcome.cannot_start.empty()) {
    // A build that cannot start yields only a failed start status: no output is handed over and
    // exit_code keeps its default.
    result.start = platform::Status::Failure(outcome.cannot_start);
    return result;
  }
  if (!outcome.output.empty()) on_output(outcome.output);
  result.exit_code = outcome.exit_code;
  return result;
}

FakeBuildRunner::Active* FakeBuildRunner::Find(const std::string& project) {
  for (Active& build : running_)
    if (build.project == project) return &build;
  // ADD_FAILURE marks the test failed without stopping it; the nullptr makes Print and End do
  // nothing.
  ADD_FAILURE() << project << " is not running";
  return nullptr;
}

platform::CaptureResult FakeBuildRunner::Run(const BuildCommand& command, const OutputSink& on_output,
                                             const std::function<void()>& pump) {
  const Outcome outcome = OutcomeOf(Begin(command));
  // A build run at once is not in running_, so it counts as one more beside the started ones.
  most_at_once_ = std::max(most_at_once_, static_cast<int>(running_.size()) + 1);
  // A window is pumped while the build runs, before its output is all in.
  if (pump) pump();
  return Finish(outcome, on_output);
}

void FakeBuildRunner::Start(int id, const BuildCommand& command, OutputSink on_output) {
  running_.push_back({id, Begin(command), std::move(on_output)});
  most_at_once_ = std::max(most_at_once_, static_cast<int>(running_.size()));
}

void FakeBuildRunner::Print(const std::string& project, std::string_view bytes) {
  if (Active* build = Find(project)) build->on_output(bytes);
}

void FakeBuildRunner::End(const std::string& project) {
  Active* build = Find(project);
  if (!build) return;
  Ended ended;
  ended.id = build->id;
  ended.result = Finish(OutcomeOf(project), build->on_output);
  ended_.push_back(std::move(ended));
  // The index is taken from the pointer before erasing, since erase invalidates it.
  running_.erase(running_.begin() + (build - running_.data()));
}

std::vector<BuildRunner::Ended> FakeBuildRunner::Wait(std::chrono::milliseconds) {
  std::vector<Ended> ended;
  // Swapping empties ended_, so each end is returned by one Wait only.
  ended.swap(ended_);
  return ended;
}

}  // namespace tornel
