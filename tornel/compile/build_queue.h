// Simultaneous builds: up to a number of build scripts run at once through
// the tools' BuildRunner, each with its output captured apart as it arrives
// (on whatever thread the runner hands it over); everything else (the order,
// starting, judging, the log, the pump) happens on the caller's thread. A
// build's output reaches the compile log whole when it ends, so lines of two
// builds never mix.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tornel/compile/build_step.h"
#include "tornel/compile/output_capture.h"

namespace tornel {

// A build's output kept apart until it is appended whole, where the build
// has no log file of its own: in memory up to a bound, beyond it in a file
// beside the run's log (without one, only the output's tail is kept).
class OutputSpool {
 public:
  static constexpr size_t kMemoryLimit = 1 << 20;

  explicit OutputSpool(std::string overflow_path);
  ~OutputSpool();
  OutputSpool(const OutputSpool&) = delete;
  OutputSpool& operator=(const OutputSpool&) = delete;

  void Append(std::string_view text);
  // Hands the whole output to sink in pieces, in order, and removes the
  // overflow file.
  void Replay(const std::function<void(std::string_view)>& sink);

 private:
  std::string overflow_path_;
  std::unique_ptr<platform::OutputFile> file_;
  std::string memory_;
  bool trimmed_ = false;
};

struct QueuedBuild {
  std::string dproj_path;
  // The folders the build writes compiled units to: two builds that share
  // one never run at once, since two compilers writing the same unit files
  // spoil them. An empty name, or no folder at all, stands for the folders
  // beside the sources, unknown, which every such build shares.
  std::vector<std::string> unit_folders;
  int after = -1;  // a build that must have ended first (the pair's client)
  std::string log_file;  // the build's own log, when it gets one
  // Called on the caller's thread when the build has ended or could not
  // start, after its output went to the log; or, with run.cancelled, when
  // the run was cancelled before it started.
  std::function<void(const CommandRun&)> done;
};

class BuildQueue {
 public:
  // tools.runner runs the builds; tools.log receives each build's output;
  // tools.pump runs at least every 100 ms while the queue waits.
  BuildQueue(BuildTools tools, int simultaneous);
  // Waits for the running builds, handing over nothing; waiting builds never
  // start.
  ~BuildQueue();
  BuildQueue(const BuildQueue&) = delete;
  BuildQueue& operator=(const BuildQueue&) = delete;

  // Queues a build and answers its number (for a later build's after).
  int Add(QueuedBuild build);
  // Whether a further project may be taken up now: a build could start and
  // none waits except for the build it comes after.
  bool HasRoom();
  // Starts what may start, hands back what ended, and waits a short while
  // for a build to end, pumping.
  void Step();
  // Every queued build has ended.
  bool Done() const { return first_open_ >= jobs_.size(); }

 private:
  struct Job;
  bool MayStart(const Job& job) const;
  // Once the run is cancelled, the builds not yet started end unstarted.
  void EndWaiting();
  void StartReady();
  void Advance();
  void HandOver(Job& job);
  // Hands over the builds the runner reports ended, waiting up to most.
  void TakeEnded(std::chrono::milliseconds most);

  BuildTools tools_;
  int simultaneous_;
  std::vector<std::unique_ptr<Job>> jobs_;
  int running_ = 0;
  size_t first_open_ = 0;  // jobs before it have all ended
};

}  // namespace tornel
