// What a compile run did, for the build job that started it: one record per
// project (what the analysis wrote into it and how its build went), written
// after the run as Tornel.json and Tornel.junit.xml beside Tornel.txt,
// which stays as it is.
#pragma once

#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tornel/compile/error_detection.h"
#include "tornel/compile/output_capture.h"
#include "tornel/driver/run_options.h"

namespace tornel {

// Why a project was not built when the run was cancelled first.
inline constexpr char kEjecucionCancelada[] = "ejecución cancelada";

struct ProjectResult {
  enum class Kind { kClient, kServer, kIndividual };
  enum class Outcome { kNotBuilt, kBuilt, kFailed };

  std::string name;
  Kind kind = Kind::kIndividual;
  std::string pair;  // the pair's code; empty for an individual project
  std::string project_file;
  std::string old_version;
  std::string new_version;
  std::string unit_folder;  // DCC_DcuOutput the run wrote; empty when none
  bool icon_written = false;
  Outcome outcome = Outcome::kNotBuilt;
  std::string reason;  // a failed build's error row; why a project was not built
  double build_seconds = 0;
  std::optional<int> exit_code;  // the build script's; none when it did not run
  std::optional<std::string> first_error_line;
  CompilerMessages messages;
  std::string log_file;
};

// What the run did; what it was started with is the run's options.
struct RunReport {
  std::time_t start = 0;
  std::time_t end = 0;
  std::optional<int> exit_status;  // of an unattended run
  bool cancelled = false;
  bool failed = false;  // a failure ended the run
  std::vector<std::string> error_rows;  // as Tornel.txt has them
  std::string report_file;  // Tornel.txt, when written
  std::string log_file;     // Tornel.log
  std::deque<ProjectResult> projects;  // a record stays where it is as others are added

  // The project's record, added at the end when new.
  ProjectResult& Project(const std::string& project_file);
  // Where a build's own log goes in logs_dir: named after the program, and
  // made unique within the run.
  std::string LogFileFor(const std::string& logs_dir, const std::string& program_name);
  // A build's result.
  void Built(const std::string& project_file, const CommandRun& run, const std::string& error_row);

 private:
  std::map<std::string, size_t> index_;
  std::map<std::string, int> log_names_;
};

std::string RunJson(const RunReport& report, const RunOptions& options);
std::string RunJUnit(const RunReport& report);

}  // namespace tornel
