/*
 * Each started build runs on a worker thread of its own, kept in workers_ under its id. The worker
 * records the CaptureResult and the elapsed seconds in ended_ under mutex_, then signals
 * ended_cv_. Wait, called on the thread that calls Start, takes those ends, then joins and drops
 * their workers. The destructor joins whatever is left.
 */
#include "tornel/compile/build_runner.h"

#include <exception>

namespace tornel {

ProcessRunner::ProcessRunner() = default;

ProcessRunner::~ProcessRunner() {
  // Each join blocks until that build's thread returns.
  for (auto& [id, worker] : workers_) worker.join();
}

platform::CaptureResult ProcessRunner::Run(const BuildCommand& command, const OutputSink& on_output,
                                           const std::function<void()>& pump) {
  return platform::RunCaptured(command.script, command.args, command.working_dir, on_output, pump);
}

void ProcessRunner::Start(int id, const BuildCommand& command, OutputSink on_output) {
  workers_.emplace(id, std::thread([this, id, command, on_output = std::move(on_output)] {
    Ended ended;
    ended.id = id;
    const auto started = std::chrono::steady_clock::now();
    try {
      // No pump on a worker thread; a throwing Run becomes a start failure below.
      ended.result = Run(command, on_output, {});
    } catch (const std::exception& e) {
      // A thread must not throw: the failure is the build's.
      ended.result.start = platform::Status::Failure(e.what());
    }
    // Measured even when the build could not start.
    ended.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::lock_guard<std::mutex> lock(mutex_);
    ended_.push_back(std::move(ended));
    ended_cv_.notify_one();
  }));
}

std::vector<BuildRunner::Ended> ProcessRunner::Wait(std::chrono::milliseconds most) {
  std::vector<Ended> ended;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once when most is zero or nothing runs. The predicate covers ends already queued
    // and spurious wakeups.
    if (most.count() > 0 && !workers_.empty())
      ended_cv_.wait_for(lock, most, [this] { return !ended_.empty(); });
    // Swapping empties ended_, so each end is reported once.
    ended.swap(ended_);
  }
  for (const Ended& end : ended) {
    auto worker = workers_.find(end.id);
    // The worker queued its end as its last step, so this join returns promptly. It runs outside
    // the lock, so other workers can still report.
    worker->second.join();
    workers_.erase(worker);
  }
  return ended;
}

}  // namespace tornel
