// What a packaging run did, for the build job that started it, beside the
// report (Paquel.txt), which stays as it is: Paquel.json (the run and one
// record per program, each line of the report with its kind), Paquel.sarif
// (SARIF 2.1.0: the findings of the unit, form, program-file and
// project-file checks, placed in their files, for code-review tools) and
// Paquel.junit.xml (one test case per program).
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "paquel/packaging/paquel_core.h"
#include "paquel/packaging/paquel_options.h"

namespace paquel {

struct RunInfo {
  bool window = false;  // started from the window, not unattended
  std::string program_path;
  std::string destination;
  bool mass_mode = false;
  std::time_t start = 0;
  std::time_t end = 0;
  std::optional<int> exit_status;  // of an unattended run
  std::string error;        // what ended the run before its programs
  std::string report_file;  // Paquel.txt, when this unattended run wrote it
};

// The run as its options describe it, started at start.
RunInfo RunInfoFor(const PaquelOptions& options, std::time_t start);

std::string PaquelJson(const RunInfo& info, const PaquelCore::RunResult& run);
std::string PaquelSarif(const RunInfo& info, const PaquelCore::RunResult& run);
std::string PaquelJUnit(const RunInfo& info, const PaquelCore::RunResult& run);

// A finding's file as the result files name it: relative to the program
// folder with "/" between folders where it lies inside, else its full path.
std::string FindingPath(const std::string& folder, const std::string& file);

// Writes the three files beside the executable at exe_path, named after
// it, each crash-safe; a file that cannot be written is said through failed
// and the others are still written.
void WriteResultFiles(const std::string& exe_path, const RunInfo& info, const PaquelCore::RunResult& run,
                      const std::function<void(const std::string&)>& failed);

}  // namespace paquel
