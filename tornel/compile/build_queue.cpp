/*
 * Runs queued project builds through a BuildRunner, with a limit on how many run together, and
 * hands each finished build's output to the compile log one build at a time. Each job moves from
 * waiting to running to ended. A job starts only after its after job has ended and when no running
 * job shares a unit folder with it. While a job runs, its output passes through its OutputCapture
 * and, when the capture has no file, into an OutputSpool. Callers drive the queue with Step or
 * HasRoom.
 */
#include "tornel/compile/build_queue.h"

#include "base/strings.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tornel {
namespace {

// How long a step waits for a build to end: well within the pump's 100 ms.
constexpr auto kWait = std::chrono::milliseconds(50);

// Hands a file's content to sink in pieces, as much as can be read.
void ReplayFile(const std::string& path, const std::function<void(std::string_view)>& sink) {
  platform::Status why;
  if (auto in = platform::InputFile::Open(path, why)) {
    std::string piece(1 << 20, '\0');
    while (size_t got = in->Read(piece.data(), piece.size())) sink(std::string_view(piece.data(), got));
  }
}

// A build's unit folders; none stands for the one unknown folder.
const std::vector<std::string>& FoldersOf(const QueuedBuild& build) {
  // Treating no folders as the single folder "" makes two builds without folders conflict, while a
  // build with folders never conflicts with one without.
  static const std::vector<std::string> kUnknown{""};
  return build.unit_folders.empty() ? kUnknown : build.unit_folders;
}

bool ShareAFolder(const QueuedBuild& a, const QueuedBuild& b) {
  for (const std::string& mine : FoldersOf(a))
    for (const std::string& theirs : FoldersOf(b))
      if (mine == theirs) return true;
  return false;
}

}  // namespace

OutputSpool::OutputSpool(std::string overflow_path) : overflow_path_(std::move(overflow_path)) {}

OutputSpool::~OutputSpool() {
  if (file_) {
    file_.reset();
    platform::DeleteFile(overflow_path_).IgnoreFailure();  // a left-over is only a spare file
  }
}

// Once the file is open, text goes there, falling back to memory if a write fails. Memory up to
// kMemoryLimit stays in memory; the first time it grows past that, the overflow file is created
// and all of memory moves into it.
void OutputSpool::Append(std::string_view text) {
  if (file_) {
    if (file_->Append(text).ok()) return;
    // The disk is full: what the file holds is kept; memory keeps the rest.
  }
  memory_.append(text);
  if (memory_.size() <= kMemoryLimit) return;
  if (!file_ && !overflow_path_.empty()) {
    platform::Status why;
    file_ = platform::OutputFile::Create(overflow_path_, why);
    if (file_ && file_->Append(memory_).ok()) {
      memory_.clear();
      return;
    }
    file_.reset();
    platform::DeleteFile(overflow_path_).IgnoreFailure();
    overflow_path_.clear();
  }
  // Nowhere to put it: only the tail is kept, from a character's start.
  const size_t from = base::Utf8CharStart(memory_, memory_.size() - kMemoryLimit / 2);
  memory_.erase(0, from);
  trimmed_ = true;
}

// The file's content is older than memory's, so it goes first, then a "[...]" marker if anything
// was trimmed, then memory; the spool is empty afterwards.
void OutputSpool::Replay(const std::function<void(std::string_view)>& sink) {
  if (file_) {
    file_.reset();
    ReplayFile(overflow_path_, sink);
    platform::DeleteFile(overflow_path_).IgnoreFailure();
  }
  if (trimmed_) sink("[...]\n");
  sink(memory_);
  memory_.clear();
  trimmed_ = false;
}

struct BuildQueue::Job {
  enum class State { kWaiting, kRunning, kEnded };
  QueuedBuild build;
  State state = State::kWaiting;
  // While it runs, only the runner's output hook touches these two.
  std::unique_ptr<OutputCapture> capture;
  std::unique_ptr<OutputSpool> spool;  // without a log file of its own
  CommandRun run;
};

BuildQueue::BuildQueue(BuildTools tools, int simultaneous)
    : tools_(std::move(tools)), simultaneous_(std::max(1, simultaneous)) {}

BuildQueue::~BuildQueue() {
  // The runner's output hooks write into the jobs until their builds end.
  while (running_ > 0) running_ -= static_cast<int>(tools_.runner->Wait(kWait).size());
}

int BuildQueue::Add(QueuedBuild build) {
  auto job = std::make_unique<Job>();
  job->build = std::move(build);
  jobs_.push_back(std::move(job));
  return static_cast<int>(jobs_.size()) - 1;
}

bool BuildQueue::MayStart(const Job& job) const {
  if (job.state != Job::State::kWaiting) return false;
  const int after = job.build.after;
  // A negative after means no dependency; other values index jobs_.
  if (after >= 0 && jobs_[static_cast<size_t>(after)]->state != Job::State::kEnded) return false;
  for (size_t i = first_open_; i < jobs_.size(); ++i) {
    const Job& other = *jobs_[i];
    if (other.state == Job::State::kRunning && ShareAFolder(job.build, other.build)) return false;
  }
  return true;
}

void BuildQueue::EndWaiting() {
  for (size_t i = first_open_; i < jobs_.size(); ++i) {
    Job& job = *jobs_[i];
    if (job.state != Job::State::kWaiting) continue;
    job.state = Job::State::kEnded;
    // Waiting jobs end as cancelled, and each done runs once; running builds carry on.
    job.run.cancelled = true;
    if (job.build.done) job.build.done(job.run);
    job.build.done = nullptr;
  }
  Advance();
}

void BuildQueue::StartReady() {
  if (tools_.cancelled && tools_.cancelled()) {
    EndWaiting();
    return;
  }
  for (size_t i = first_open_; i < jobs_.size() && running_ < simultaneous_; ++i) {
    Job& job = *jobs_[i];
    if (!MayStart(job)) continue;
    job.state = Job::State::kRunning;
    ++running_;
    const std::string& log_file = tools_.log->FilePath();
    job.capture = std::make_unique<OutputCapture>(job.build.log_file);
    if (!job.capture->HasFile())
      job.spool = std::make_unique<OutputSpool>(log_file.empty() ? std::string()
                                                                  : log_file + "." + std::to_string(i));
    // The pointer stays valid while the build runs because each Job lives on the heap and is never
    // removed from jobs_.
    Job* running = &job;
    tools_.runner->Start(static_cast<int>(i),
                         {BuildScript(tools_.gStCompilador), BuildArguments(job.build.dproj_path),
                          platform::ExtractFilePath(job.build.dproj_path)},
                         [running](std::string_view bytes) {
                           const std::string text = running->capture->Feed(bytes);
                           if (running->spool) running->spool->Append(text);
                         });
  }
}

void BuildQueue::HandOver(Job& job) {
  CompileLog& log = *tools_.log;
  log.Clear();
  log.Section(job.build.dproj_path);
  const auto append = [&](std::string_view text) { log.Append(text); };
  if (job.spool) {
    job.spool->Replay(append);
  } else {
    ReplayFile(job.run.log_file, append);
  }
  job.spool.reset();
  job.capture.reset();
  if (job.build.done) job.build.done(job.run);
  job.build.done = nullptr;
}

void BuildQueue::TakeEnded(std::chrono::milliseconds most) {
  for (BuildRunner::Ended& ended : tools_.runner->Wait(running_ > 0 ? most : std::chrono::milliseconds(0))) {
    Job& job = *jobs_[static_cast<size_t>(ended.id)];
    // Only the CaptureResult part of run is overwritten, and seconds is added.
    static_cast<platform::CaptureResult&>(job.run) = ended.result;
    job.run.seconds = ended.seconds;
    const std::string rest = job.capture->Finish();
    if (job.spool) job.spool->Append(rest);
    job.capture->Complete(job.run);
    job.state = Job::State::kEnded;
    --running_;
    HandOver(job);
  }
  Advance();
}

void BuildQueue::Advance() {
  while (first_open_ < jobs_.size() && jobs_[first_open_]->state == Job::State::kEnded) ++first_open_;
}

bool BuildQueue::HasRoom() {
  TakeEnded(std::chrono::milliseconds(0));
  StartReady();
  // Once slots are free, a waiting job whose after job has ended was left waiting only for a
  // shared folder, so there is no room; with only dependent jobs waiting, there is.
  if (running_ >= simultaneous_) return false;
  for (size_t i = first_open_; i < jobs_.size(); ++i) {
    const Job& job = *jobs_[i];
    if (job.state != Job::State::kWaiting) continue;
    const int after = job.build.after;
    if (after < 0 || jobs_[static_cast<size_t>(after)]->state == Job::State::kEnded) return false;
  }
  return true;
}

void BuildQueue::Step() {
  TakeEnded(std::chrono::milliseconds(0));
  StartReady();
  // After waiting up to kWait for an end, it starts again so that a freed slot is used before pump
  // runs.
  TakeEnded(kWait);
  StartReady();
  if (tools_.pump) tools_.pump();
}

}  // namespace tornel
