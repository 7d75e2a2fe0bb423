/*
 * Collects a run's per-project results and renders them as a JSON run record and as a JUnit
 * report. Project finds or adds a project's entry by its file, keeping first-seen order through
 * index_. Built fills in a build's result, and LogFileFor gives each build a log name unique
 * within the run. RunJson and RunJUnit only read the report; the JUnit cases carry the tail of
 * each build's log.
 */
#include "tornel/driver/run_report.h"

#include <algorithm>
#include <exception>

#include "app/json_writer.h"
#include "app/junit.h"
#include "base/dates.h"
#include "base/strings.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tornel {
namespace {

// What the job's table shows of a build's log: its end (the whole log is in
// its file), so that hundreds of verbose builds make a table a server reads.
constexpr uint64_t kLogShown = 64 * 1024;

// Any value not named by a case leaves the switch and reads as individual.
const char* KindName(ProjectResult::Kind kind) {
  switch (kind) {
    case ProjectResult::Kind::kClient: return "client";
    case ProjectResult::Kind::kServer: return "server";
    case ProjectResult::Kind::kIndividual: break;
  }
  return "individual";
}

// As in KindName, any other value reads as not_built.
const char* OutcomeName(ProjectResult::Outcome outcome) {
  switch (outcome) {
    case ProjectResult::Outcome::kBuilt: return "built";
    case ProjectResult::Outcome::kFailed: return "failed";
    case ProjectResult::Outcome::kNotBuilt: break;
  }
  return "not_built";
}

// A failed run reads as failed even if it was also cancelled. Error rows matter only when neither
// flag is set.
std::string ResultName(const RunReport& r) {
  if (r.failed) return "failed";
  if (r.cancelled) return "cancelled";
  return r.error_rows.empty() ? "succeeded" : "with_errors";
}

std::string LogTail(const std::string& path) {
  // An empty path, a log that cannot be opened or a failing read gives no output rather than
  // failing the report.
  if (path.empty()) return {};
  platform::Status why;
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(path, why);
  if (!in) return {};
  const uint64_t size = in->info().size;
  // Example: a 100 KiB log gives from = 102400 - 65536 = 36864, so only the last 65536 bytes are
  // read.
  const uint64_t from = size > kLogShown ? size - kLogShown : 0;
  std::string text(static_cast<size_t>(size - from), '\0');
  try {
    // Shrinks the text to the byte count the read returned.
    text.resize(in->ReadAt(text.data(), text.size(), from));
  } catch (const std::exception&) {
    return {};
  }
  if (from == 0) return text;
  // From a line's start, said to be a tail.
  const size_t line = text.find('\n');
  // The partial first line is dropped; a tail with no newline is kept whole.
  return "[... " + path + "]\n" + (line == std::string::npos ? text : text.substr(line + 1));
}

}  // namespace

ProjectResult& RunReport::Project(const std::string& project_file) {
  // A file already seen gets its existing entry back. A new file is appended, with its name taken
  // from the file's base name.
  auto [it, added] = index_.emplace(project_file, projects.size());
  if (added) {
    projects.emplace_back();
    projects.back().project_file = project_file;
    projects.back().name = platform::FileBaseName(project_file);
  }
  return projects[it->second];
}

std::string RunReport::LogFileFor(const std::string& logs_dir, const std::string& program_name) {
  if (logs_dir.empty()) return {};
  // Counted without regard to case: a second build named CGNABC or cgnabc gets CGNABC-2.log or
  // cgnabc-2.log, and the first has no number. With no logs folder nothing is counted.
  const int n = ++log_names_[base::UpperCase(program_name)];
  return platform::JoinPath(logs_dir, program_name + (n > 1 ? "-" + std::to_string(n) : "") + ".log");
}

void RunReport::Built(const std::string& project_file, const CommandRun& run, const std::string& error_row) {
  ProjectResult& p = Project(project_file);
  // Any error row marks the build failed and becomes its reason.
  p.outcome = error_row.empty() ? ProjectResult::Outcome::kBuilt : ProjectResult::Outcome::kFailed;
  p.reason = error_row;
  p.build_seconds = run.seconds;
  // A command that did not start has no exit code.
  p.exit_code = run.start.ok() ? std::optional<int>(run.exit_code) : std::nullopt;
  p.first_error_line = run.error_line;
  p.messages = run.messages;
  p.log_file = run.log_file;
}

std::string RunJson(const RunReport& r, const RunOptions& o) {
  app::JsonWriter w;
  w.BeginObject();
  w.Key("tool").String("Tornel");
  w.Key("run").BeginObject();
  w.Key("mode").String(o.gBoMostrarProgreso ? "window" : "unattended");
  w.Key("source_folder").String(o.source_folder);
  w.Key("product_version").Number(o.gSmVerProduct());
  w.Key("versions_written").Bool(o.FModVersion);
  w.Key("simultaneous_builds").Number(o.Simultaneous());
  w.Key("start").String(base::IsoLocalTime(r.start));
  w.Key("end").String(base::IsoLocalTime(r.end));
  w.Key("exit_status").NumberOrNull(r.exit_status);
  w.Key("result").String(ResultName(r));
  w.Key("error_rows").BeginArray();
  for (const std::string& row : r.error_rows) w.String(row);
  w.EndArray();
  w.Key("report_file").StringOrNull(r.report_file);
  w.Key("log_file").StringOrNull(r.log_file);
  w.EndObject();
  w.Key("projects").BeginArray();
  for (const ProjectResult& p : r.projects) {
    w.BeginObject();
    w.Key("name").String(p.name);
    w.Key("kind").String(KindName(p.kind));
    w.Key("pair").StringOrNull(p.pair);
    w.Key("project_file").String(p.project_file);
    w.Key("old_version").StringOrNull(p.old_version);
    w.Key("new_version").StringOrNull(p.new_version);
    w.Key("unit_folder_written").StringOrNull(p.unit_folder);
    w.Key("icon_written").Bool(p.icon_written);
    w.Key("build").BeginObject();
    w.Key("outcome").String(OutcomeName(p.outcome));
    w.Key("reason").StringOrNull(p.reason);
    w.Key("seconds").Decimal(p.build_seconds);
    w.Key("exit_code").NumberOrNull(p.exit_code);
    w.Key("first_error_line");
    if (p.first_error_line)
      w.String(*p.first_error_line);  // an empty line found is a line
    else
      w.Null();
    w.Key("messages").BeginObject();
    w.Key("errors").Number(p.messages.errors);
    w.Key("fatals").Number(p.messages.fatals);
    w.Key("warnings").Number(p.messages.warnings);
    w.Key("hints").Number(p.messages.hints);
    w.EndObject();
    w.Key("log_file").StringOrNull(p.log_file);
    w.EndObject();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return w.Text();
}

std::string RunJUnit(const RunReport& r) {
  std::vector<app::JUnitCase> cases;
  // The suite time is the sum of the build times.
  double total = 0;
  for (const ProjectResult& p : r.projects) {
    app::JUnitCase c;
    // Projects with a pair are grouped under the pair's name, others under their own.
    c.classname = "Tornel." + (p.pair.empty() ? p.name : p.pair);
    c.name = p.name;
    c.seconds = p.build_seconds;
    total += p.build_seconds;
    switch (p.outcome) {
      case ProjectResult::Outcome::kFailed:
        c.failure = p.reason;
        // The first error line of the log when one was found, otherwise the reason.
        c.failure_text = p.first_error_line.value_or(p.reason);
        break;
      case ProjectResult::Outcome::kNotBuilt:
        c.skipped = p.reason.empty() ? std::string("no se compiló") : p.reason;
        break;
      case ProjectResult::Outcome::kBuilt:
        break;
    }
    c.output = LogTail(p.log_file);
    cases.push_back(std::move(c));
  }
  return app::JUnitXml("Tornel", total, cases);
}

}  // namespace tornel
