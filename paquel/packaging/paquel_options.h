// The options of a packaging run as one value: the CONFIG keys of Paquel.ini
// (what the window shows and keeps, or what an unattended run reads) and the
// little a run needs beyond them. The window sets it from its controls before
// each run; the run only reads it.
#pragma once

#include "paquel/packaging/paquel_settings.h"

namespace paquel {

struct PaquelOptions {
  PaquelSettings saved;
  // The check of the client's runtime packages: not kept, on at every start.
  bool packages = true;
  // Started with an argument: nobody sees the run. A mass run then also
  // tries the folder itself, and a program's error stays in the report.
  bool unattended = false;
};

}  // namespace paquel
