// Starting other programs: the build is run with its console output captured
// for the compile log, and the packager is started on its own. Arguments are
// always an argument vector, never a shell command line, so paths with blanks
// need no quoting. Narrow on purpose so a Windows implementation can sit
// beside this POSIX one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

struct CaptureResult {
  Status start;        // why the program could not be started, when it was not
  int exit_code = -1;  // the exit status, or 128 + signal number
};

// Runs program (a path; not looked up in PATH) with args, hidden from any
// terminal, standard input from the null device, standard output and error
// on one pipe so interleaved output keeps its order, in working_dir (empty:
// the current one; the caller's own current directory is never changed).
//
// Blocks until the child ends, calling pump at least every 100 ms and
// on_output with the bytes as they arrive (unchanged, 0 bytes included).
// The child's end, not the end of the data, ends the capture: a grandchild
// that keeps the pipe open does not hold it up, and what the child wrote
// before it ended is still delivered. There is no time-out and the child is
// never killed. When the program cannot be started (missing, not executable,
// bad interpreter, bad working folder) nothing is delivered and start says
// why. Either hook may be empty; neither may throw.
CaptureResult RunCaptured(const std::string& program, const std::vector<std::string>& args,
                          const std::string& working_dir,
                          const std::function<void(std::string_view bytes)>& on_output,
                          const std::function<void()>& pump);

// Starts program (a path) with args and returns as soon as it runs or failed
// to start. It gets the null device as standard input, inherits standard
// output and error, runs in a session of its own and is not our child, so it
// outlives us and leaves nothing to wait for.
Status StartDetached(const std::string& program, const std::vector<std::string>& args);

// Opens the file with the program the user's desktop associates with its
// kind, as a double click would, and returns once that program was started.
// Windows uses the shell's open verb; other systems xdg-open.
Status OpenWithDefaultProgram(const std::string& path);

// An unattended run writes its progress lines to standard error, which a job
// may stop reading at any time (the packager outlives the compile driver
// whose output a job captures). After this call such a write fails quietly
// instead of ending the process in the middle of a run.
void KeepRunningWhenOutputCloses();

// Called first in main: afterwards argv holds the arguments in UTF-8, as all
// text inside the programs, and what they print to a console reads right.
// On Windows main's argv comes in the ANSI code page, which loses letters
// outside it, so the arguments are taken again from the wide command line
// (argv then points at storage that lives as long as the process), and a
// console's output code page is UTF-8 until the program ends.
void UseUtf8Text(int& argc, char**& argv);

}  // namespace platform
