// The next version of a project: the product version (a two-digit year) as
// major version, then release and build by the run's options.
#pragma once

#include "tornel/driver/run_state.h"
#include "tornel/projectfile/inf_proj.h"

namespace tornel {

// A pair's project: release 1 in a new year, otherwise one more with "Inc.
// Release"; build from "Build" or 1. Changes nothing when the run writes no
// versions.
void CalcularVersionPar(const CompileRun& run, TInfProj& info);
// An individual project: release 1 in a new year, otherwise one more; build
// 1. Computed whether or not the run writes it.
void CalcularVersionIndividual(const CompileRun& run, TInfProj& info);

}  // namespace tornel
