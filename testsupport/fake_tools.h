// Stand-ins for the build script and the packager that the compile driver
// starts, recording how they were called: the build script is a shell script
// (a batch file on Windows), the packager a small program.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Writes an executable "rsvars.bat" into dir. Each call appends
// "<working folder>|<arg 1>|<arg 2>" to dir/builds.log and then prints the
// file "<arg 2>.salida" of its working folder as the build's output, or,
// without one, the line "Compilando <arg 2>" as a build that went well.
std::string WriteFakeBuildScript(const std::string& dir);
// The lines of dir/builds.log (empty when nothing was built).
std::vector<std::string> BuildsLog(const std::string& dir);

// Writes "rsvars.bat" into dir that hands its arguments to a stand-in
// compiler copied beside it (see slow_compiler_main.cpp): per project file
// it takes its pause from "<file>.demora", prints "<file>.salida" line by
// line (without one, "Compilando <file>"), and records its folder, arguments and times in "<file>.corrida".
std::string WriteSlowBuildScript(const std::string& dir);

// Puts an executable "Paquel" (".exe" on Windows) into dir that records its
// arguments in dir/paquel.started.
std::string WriteFakePackager(const std::string& dir);
// Waits up to 10 s for the packager's record; its content, or "" if none.
std::string WaitForPackager(const std::string& dir);

}  // namespace testsupport
