#include "tornel/driver/versions.h"

namespace tornel {

void CalcularVersionPar(const RunState& run, TInfProj& info) {
  if (!run.FModVersion) return;
  TInfVersion& v = info.FileVersion;
  if (v.MajorVersion < run.gSmVerProduct)
    v.Release = 1;
  else if (run.chkVerRelease)
    v.Release = v.Release + 1;
  v.MajorVersion = run.gSmVerProduct;
  v.MinorVersion = 0;
  v.Build = run.chkVerBuild ? run.sedVerBuild : 1;
  info.ProductVersion = {run.gSmVerProduct, 0, 0, 0};
}

void CalcularVersionIndividual(const RunState& run, TInfProj& info) {
  TInfVersion& v = info.FileVersion;
  v.Release = v.MajorVersion < run.gSmVerProduct ? 1 : v.Release + 1;
  v.MajorVersion = run.gSmVerProduct;
  v.MinorVersion = 0;
  v.Build = 1;
  info.ProductVersion = {run.gSmVerProduct, 0, 0, 0};
}

}  // namespace tornel
