// The last stage of a run: the source tree handed to the packager.
#pragma once

#include <string>

#include "tornel/driver/run_state.h"

namespace tornel {

// Writes the folders into Paquel.ini and starts the packager, when both lie
// beside Tornel. Without a client project the destination comes from the
// first server project; without any project nothing is handed over. A
// packager that does not start is shown as an error; a settings file that
// cannot be written throws.
void EjecutarEmpaquetador(const CompileRun& run, const std::string& pStDirectorio);

}  // namespace tornel
