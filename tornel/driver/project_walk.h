// The walk of one stage over its projects, written once for the pair
// analysis, the individual projects and the pair builds: a progress display
// for the stage, for each project its error rows, its status line, its
// progress step, its failure turned into an error row, and the look at the
// cancel flag after it. With simultaneous builds a project's builds run
// beside the walk; what each project leaves reaches the run in walk order
// once its builds have ended, so the error table, the status lines and the
// report come out as in a walk of one build at a time.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/progress.h"
#include "tornel/compile/build_queue.h"
#include "tornel/driver/run_state.h"

namespace tornel {

// A project's error rows, as the table holds them.
using ProjectRows = std::vector<std::string>;

class ProjectWalk {
 public:
  struct Stage {
    std::string name;     // of the status lines ("análisis")
    int count = 0;        // items of the progress display
    std::string message;  // shown by the progress display
    // A project's failure becomes an error row; otherwise it ends the walk.
    bool errors_are_rows = true;
    // The cancel flag is read before the progress step, as the pair builds
    // do (a click handled during the step counts for the next project).
    bool cancel_read_before_step = false;
  };
  ProjectWalk(const CompileRun& run, Stage stage);
  // Waits for the builds still running; what they leave is handed over.
  ~ProjectWalk();
  ProjectWalk(const ProjectWalk&) = delete;
  ProjectWalk& operator=(const ProjectWalk&) = delete;

  // The stage's progress display; null when the run shows none.
  app::IProgress* Progress() const;

  struct Step {
    // A project that ended early (not found) writes its status line but
    // takes no progress step and no look at the cancel flag.
    bool ended_early = false;
    std::string outcome;  // the status text of a project that got through
    // For a project with builds: its status text from its rows, asked once
    // its builds have ended (instead of outcome).
    std::function<std::string(const ProjectRows&)> outcome_after_builds;
  };
  // Runs one project known by key and answers false when the walk must end
  // (the flag was cancelled). When body throws, undo runs first and the
  // failure becomes an error row under key.
  bool Project(const std::string& key, const std::function<Step()>& body,
               const std::function<void()>& undo = {});
  // Builds a project of the current body under program_name, its error row
  // among the project's rows: at once, or queued beside other builds when
  // the run builds several at a time; once the run is cancelled, not at all
  // (the project is recorded as not built). Answers the build's number, for
  // a build that must come after it (the pair's server after its client).
  int Build(const std::string& dproj_path, const std::string& program_name, int after = -1);
  // The rows the current project has added so far.
  const ProjectRows& Rows() const;
  // outcome, unless rows holds error rows: then "error: " and the last.
  static std::string Described(const ProjectRows& rows, const std::string& outcome);
  // A project passed over that still counts as an item of the display.
  void Skipped();
  // Waits for every build and hands over what the projects left. The walk
  // takes no further project.
  void Finish();

 private:
  struct Record;
  // Hands over, in walk order, every project whose body and builds are done.
  void HandOver();
  bool HandOverOne(Record& record);
  // One more item of the stage has finished.
  void Finished();
  // With simultaneous builds the display names the projects under way and
  // counts the finished ones: items no longer finish in the order named.
  void ShowUnderWay();
  // A build of record that never started because the run was cancelled.
  void NotStarted(Record& record, const std::string& dproj_path);

  CompileRun run_;
  Stage stage_;
  app::ProgressScope progress_;
  std::unique_ptr<BuildQueue> queue_;  // with simultaneous builds only
  std::deque<std::shared_ptr<Record>> pending_;
  std::shared_ptr<Record> current_;
  int finished_ = 0;
};

}  // namespace tornel
