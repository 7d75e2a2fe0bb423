// How builds are run, apart from what is made of them: the build step and the
// queue of simultaneous builds hand a command to a BuildRunner and read back
// its bytes and its end. ProcessRunner runs the build script as a hidden
// child; tests give an in-process fake that decides what each build prints
// and when it ends, so the order of builds is tested without processes or
// timing. A started build is never stopped: cancelling a run only keeps
// further builds from starting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace tornel {

struct BuildCommand {
  std::string script;
  std::vector<std::string> args;
  std::string working_dir;
};

using OutputSink = std::function<void(std::string_view bytes)>;

class BuildRunner {
 public:
  // A build started with Start that has ended: why it could not start, or
  // its exit code, and how long it ran.
  struct Ended {
    int id = -1;
    platform::CaptureResult result;
    double seconds = 0;
  };

  virtual ~BuildRunner() = default;

  // Runs command on the caller's thread until it ends, handing its bytes to
  // on_output as they arrive and calling pump (when given) at least every
  // 100 ms.
  virtual platform::CaptureResult Run(const BuildCommand& command, const OutputSink& on_output,
                                      const std::function<void()>& pump) = 0;

  // Starts command beside the caller under id (unique among builds not yet
  // reported ended). on_output may be called on another thread, until Wait
  // reports the build's end; never for two bytes of one build at once.
  virtual void Start(int id, const BuildCommand& command, OutputSink on_output) = 0;
  // The started builds that ended since the last call, waiting up to most
  // for one when none has (zero: not at all). Called on the thread that
  // calls Start.
  virtual std::vector<Ended> Wait(std::chrono::milliseconds most) = 0;
};

// Runs each command as a hidden child process; a started build is waited
// for on a worker thread of its own. The destructor waits for the builds
// still running.
class ProcessRunner final : public BuildRunner {
 public:
  ProcessRunner();
  ~ProcessRunner() override;
  ProcessRunner(const ProcessRunner&) = delete;
  ProcessRunner& operator=(const ProcessRunner&) = delete;

  platform::CaptureResult Run(const BuildCommand& command, const OutputSink& on_output,
                              const std::function<void()>& pump) override;
  void Start(int id, const BuildCommand& command, OutputSink on_output) override;
  std::vector<Ended> Wait(std::chrono::milliseconds most) override;

 private:
  std::map<int, std::thread> workers_;  // the caller's thread's only

  std::mutex mutex_;
  std::condition_variable ended_cv_;
  std::vector<Ended> ended_;  // worker threads put their build's end here
};

}  // namespace tornel
