// The faces the windows ask for by name, each with stand-ins where the
// system lacks it (Linux, Wine): asked for alone, a missing face falls back
// to whatever the system likes, often a serif or bitmap one.
#pragma once

#include <QFont>

namespace tornel {

// The report and the product logo are drawn in Arial; its metric twin, else
// another sans serif face with outlines stands in: a serif or bitmap one
// would change the report's lines and leave the logo without letters.
QFont ArialFont();

// The compile log is shown in the system's fixed-pitch face, so that the
// compiler's columns line up; where that face is missing (Courier New under
// Wine), another fixed-pitch one.
QFont LogFont();

}  // namespace tornel
