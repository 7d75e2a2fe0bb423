/*
 * Builds the report font: Arial first, then listed sans faces, with outlines forced so no bitmap
 * face is picked.
 */
#include "tornel/window/arial.h"

#include <QStringList>

namespace tornel {

QFont ArialFont() {
  QFont font;
  font.setFamilies(QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                               QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif, QFont::ForceOutline);
  return font;
}

}  // namespace tornel
