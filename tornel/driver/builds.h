// The build of the client/server pairs the analysis found: each pair's
// runtime packages and versions are checked, then client and server are
// built through the build script.
#pragma once

#include "tornel/driver/run_state.h"

namespace tornel {

// Walks CdsGrpFuente from its first row to its last. Does nothing once
// cancelled; ends after the row in whose build the user cancelled.
void CompilarProyectos(const CompileRun& run);

}  // namespace tornel
