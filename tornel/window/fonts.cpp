/*
 * Builds two fonts: a sans-serif one that tries Arial, then Liberation Sans, then DejaVu Sans, and
 * a fixed-pitch one based on the system's fixed font.
 */
#include "tornel/window/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace tornel {

QFont ArialFont() {
  QFont font;
  font.setFamilies(QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                               QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif, QFont::ForceOutline);
  return font;
}

QFont LogFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The system font's own family stays first, so the listed families are used only where it is not
  // found.
  font.setFamilies(QStringList{font.family(), QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                               QStringLiteral("DejaVu Sans Mono")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

}  // namespace tornel
