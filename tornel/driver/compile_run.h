// The body of a compile run, unattended or started from the window: the
// search for project files, the stages in their order, and the hand-off.
#pragma once

#include <string>

#include "tornel/driver/run_state.h"

namespace tornel {

// "No se encontraron proyectos válidos para compilar"
extern const char* const kSinProyectos;

// Searches directory (a full path) for client and server project files,
// runs the pair analysis and builds, the individual projects and the
// hand-off. With no project file at all it records kSinProyectos and hands
// nothing over.
void RunStages(const CompileRun& run, const std::string& directory);

}  // namespace tornel
