// The report and the product logo are drawn in Arial. Where Windows' own is
// missing (Linux, Wine) its metric twin stands in, else another sans serif
// face with outlines: a serif or bitmap stand-in would change the report's
// lines and leave the logo without letters.
#pragma once

#include <QFont>

namespace tornel {

QFont ArialFont();

}  // namespace tornel
