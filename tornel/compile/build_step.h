// The build of one project: the build script beside Tornel run in the
// project's folder with "Release" and the project file's name, its output
// caught in the compile log and judged for an error line. The pair builds
// call it twice per pair, the individual projects once each.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/status.h"
#include "tornel/compile/build_runner.h"
#include "tornel/compile/error_report.h"
#include "tornel/compile/output_capture.h"

namespace tornel {

// What a build needs besides the project: the folder of the build script
// (Tornel's own, with a trailing delimiter), the log its output goes to, the
// error table, the pump that keeps a window live and what runs the script.
struct BuildTools {
  std::string gStCompilador;
  CompileLog* log = nullptr;
  ErrorTable* errors = nullptr;
  std::function<void()> pump;
  // True once the run was cancelled: no further build starts.
  std::function<bool()> cancelled;
  BuildRunner* runner = nullptr;
};

// The build script in Tornel's folder (with a trailing delimiter), and its
// arguments for a project file.
std::string BuildScript(const std::string& gStCompilador);
std::vector<std::string> BuildArguments(const std::string& dproj_path);

// Judges a build under program_name and adds at most one error row,
// "No realizó compilación: " and why: the system's reason when the script
// could not start; else the first error line of its output; else, since a
// build script that builds prints at least a line and ends with 0, that it
// showed no output or the exit status it ended with.
void ValidarErroresCompilacion(ErrorTable& errors, const std::string& program_name, const CommandRun& run);

// Builds dproj_path and judges it, errors reported under program_name; its
// output alone goes to project_log too (when given). The pump runs once more
// at the end, so a window shows this build's output before the next build
// clears the log.
CommandRun CompilarProyecto(const BuildTools& tools, const std::string& dproj_path,
                            const std::string& program_name, const std::string& project_log = {});

}  // namespace tornel
