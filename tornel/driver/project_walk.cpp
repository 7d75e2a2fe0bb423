#include "tornel/driver/project_walk.h"

#include <exception>

#include "tornel/compile/build_step.h"
#include "tornel/compile/error_report.h"
#include "tornel/driver/unit_folders.h"

namespace tornel {

struct ProjectWalk::Record {
  std::string key;
  ProjectRows rows;
  int builds = 0;  // queued or running
  bool body_done = false;
  bool skipped = false;  // passed over: only its progress step
  bool cancelled = false;  // a build of it never started: the run was cancelled
  Step step;
};

ProjectWalk::ProjectWalk(const CompileRun& run, Stage stage)
    : run_(run), stage_(std::move(stage)), progress_(run.StartProgress(stage_.count, stage_.message)) {}

ProjectWalk::~ProjectWalk() {
  try {
    Finish();
  } catch (...) {
    // Only while another failure unwinds the run; the builds have ended.
  }
}

app::IProgress* ProjectWalk::Progress() const { return progress_ ? progress_.operator->() : nullptr; }

const ProjectRows& ProjectWalk::Rows() const {
  static const ProjectRows kNone;
  return current_ ? current_->rows : kNone;
}

std::string ProjectWalk::Described(const ProjectRows& rows, const std::string& outcome) {
  return rows.empty() ? outcome : "error: " + WithoutMarkup(rows.back());
}

bool ProjectWalk::Project(const std::string& key, const std::function<Step()>& body,
                          const std::function<void()>& undo) {
  // A further project is taken up only when its builds could start: the
  // walk never runs far ahead of the builds, so a cancelled run leaves no
  // project analysed but unbuilt.
  if (queue_) {
    while (!queue_->HasRoom()) {
      queue_->Step();
      HandOver();
    }
    HandOver();
    if (run_.state.FCancelProc) return false;  // cancelled while waiting for room
  }
  auto record = std::make_shared<Record>();
  record->key = key;
  current_ = record;
  std::exception_ptr escaped;
  {
    DivertRows divert(run_.state.errores, &record->rows);
    try {
      record->step = body();
    } catch (const std::exception& e) {
      if (stage_.errors_are_rows) {
        if (undo) undo();
        run_.state.errores.AgregarError(key, e.what());
        record->step = Step{false, Described(record->rows, ""), {}};
      } else {
        escaped = std::current_exception();
      }
    }
  }
  current_.reset();
  record->body_done = true;
  if (escaped) {
    // The walk ends: the builds under way end and hand over first.
    Finish();
    for (const std::string& row : record->rows) run_.state.errores.AppendRow(row);
    std::rethrow_exception(escaped);
  }
  if (!queue_) return HandOverOne(*record);
  pending_.push_back(std::move(record));
  HandOver();
  ShowUnderWay();
  return !run_.state.FCancelProc;
}

namespace {

// The row a build added after the first before rows, without markup; empty
// when it added none.
std::string RowAddedAfter(const ProjectRows& rows, size_t before) {
  return rows.size() > before ? WithoutMarkup(rows.back()) : std::string();
}

}  // namespace

void ProjectWalk::NotStarted(Record& record, const std::string& dproj_path) {
  record.cancelled = true;
  ProjectResult& result = run_.state.report.Project(dproj_path);
  result.outcome = ProjectResult::Outcome::kNotBuilt;
  result.reason = kEjecucionCancelada;
}

int ProjectWalk::Build(const std::string& dproj_path, const std::string& program_name, int after) {
  // After Cancel no build starts, not even the server of a pair whose
  // client was building.
  if (run_.state.FCancelProc) {
    NotStarted(*current_, dproj_path);
    return -1;
  }
  const std::string log_file = run_.state.report.LogFileFor(run_.state.logs_dir, program_name);
  if (run_.options.Simultaneous() <= 1) {
    const size_t before = current_->rows.size();
    const CommandRun run = CompilarProyecto(run_.Tools(), dproj_path, program_name, log_file);
    run_.state.report.Built(dproj_path, run, RowAddedAfter(current_->rows, before));
    return -1;
  }
  if (!queue_) queue_ = std::make_unique<BuildQueue>(run_.Tools(), run_.options.Simultaneous());
  std::shared_ptr<Record> record = current_;
  ++record->builds;
  QueuedBuild build;
  build.dproj_path = dproj_path;
  build.unit_folders = UnitFolders(dproj_path);
  build.after = after;
  build.log_file = log_file;
  build.done = [this, record, dproj_path, program_name](const CommandRun& run) {
    --record->builds;
    if (run.cancelled) {
      NotStarted(*record, dproj_path);
      return;
    }
    DivertRows divert(run_.state.errores, &record->rows);
    const size_t before = record->rows.size();
    ValidarErroresCompilacion(run_.state.errores, program_name, run);
    run_.state.report.Built(dproj_path, run, RowAddedAfter(record->rows, before));
  };
  return queue_->Add(std::move(build));
}

bool ProjectWalk::HandOverOne(Record& record) {
  if (record.skipped) {
    Finished();
    return true;
  }
  for (const std::string& row : record.rows) {
    run_.state.errores.AppendRow(row);
    if (progress_) progress_->UltimoError(WithoutMarkup(row));
  }
  const std::string outcome = record.cancelled                   ? std::string("cancelado")
                              : record.step.outcome_after_builds ? record.step.outcome_after_builds(record.rows)
                              : record.step.ended_early          ? Described(record.rows, "")
                                                                 : record.step.outcome;
  run_.Status(stage_.name + ": " + record.key + ": " + outcome);
  if (record.step.ended_early) return true;
  const bool cancelled_before = run_.state.FCancelProc;
  Finished();
  return !(stage_.cancel_read_before_step ? cancelled_before : run_.state.FCancelProc);
}

void ProjectWalk::Finished() {
  ++finished_;
  if (progress_) progress_->ItemActualTerminado();
}

void ProjectWalk::HandOver() {
  bool handed = false;
  while (!pending_.empty() && pending_.front()->body_done && pending_.front()->builds == 0) {
    std::shared_ptr<Record> record = std::move(pending_.front());
    pending_.pop_front();
    HandOverOne(*record);
    handed = true;
  }
  if (handed) ShowUnderWay();
}

void ProjectWalk::ShowUnderWay() {
  if (!progress_ || !queue_) return;
  std::string keys;
  for (const auto& record : pending_)
    if (!record->skipped) keys += (keys.empty() ? "" : ", ") + record->key;
  progress_->ItemsEnCurso(keys.empty() ? std::string() : "En curso: " + keys, finished_);
}

void ProjectWalk::Skipped() {
  if (!queue_) {
    Finished();
    return;
  }
  // Counted in its place among the projects still building.
  auto record = std::make_shared<Record>();
  record->body_done = true;
  record->skipped = true;
  pending_.push_back(std::move(record));
  HandOver();
}

void ProjectWalk::Finish() {
  if (!queue_) return;
  while (!pending_.empty() || !queue_->Done()) {
    queue_->Step();
    HandOver();
  }
}

}  // namespace tornel
