/*
 * Moves a project's file version to the run's product version as major, minor 0. Release restarts
 * at 1 for an older major and otherwise counts up; build comes from the options or is 1.
 */
#include "tornel/driver/versions.h"

namespace tornel {

void CalcularVersionPar(const CompileRun& run, TInfProj& info) {
  if (!run.options.FModVersion) return;
  TInfVersion& v = info.FileVersion;
  if (v.MajorVersion < run.options.gSmVerProduct())
    v.Release = 1;
  else if (run.options.increment_release)
    v.Release = v.Release + 1;
  v.MajorVersion = run.options.gSmVerProduct();
  v.MinorVersion = 0;
  v.Build = run.options.fixed_build ? run.options.build_number : 1;
  info.ProductVersion = {run.options.gSmVerProduct(), 0, 0, 0};
}

void CalcularVersionIndividual(const CompileRun& run, TInfProj& info) {
  TInfVersion& v = info.FileVersion;
  // Ignores increment_release, fixed_build and FModVersion: the release always counts up in the
  // same year.
  v.Release = v.MajorVersion < run.options.gSmVerProduct() ? 1 : v.Release + 1;
  v.MajorVersion = run.options.gSmVerProduct();
  v.MinorVersion = 0;
  v.Build = 1;
  info.ProductVersion = {run.options.gSmVerProduct(), 0, 0, 0};
}

}  // namespace tornel
