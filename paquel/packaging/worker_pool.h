// A few threads that run posted tasks in the order they were posted. The
// packaging run has them make the checks of the programs to come; its own
// thread keeps every decision, every write and every hook call.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace paquel {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  // Tasks not yet started are dropped; those running are waited for.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // task must not throw.
  void Post(std::function<void()> task);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace paquel
