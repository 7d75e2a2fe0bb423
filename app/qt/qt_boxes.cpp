#include "app/qt/qt_boxes.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QGridLayout>
#include <QSpacerItem>

namespace app {
namespace {

// Room a title bar takes besides its text: the window menu and the buttons.
constexpr int kTitleBarChrome = 140;

}  // namespace

QMessageBox::StandardButton ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton default_button,
                                    QMessageBox::StandardButton dismissed_as) {
  QMessageBox box(icon, caption, text, buttons, parent);
  if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
  if (dismissed_as != QMessageBox::NoButton) {
    QPushButton* hidden = box.addButton(dismissed_as);
    hidden->hide();
    box.setEscapeButton(hidden);
  }
  // A message box sizes itself to its text; a spacer as wide as the caption
  // keeps the window manager from cutting the caption of a short message.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int width = QFontMetrics(box.font()).horizontalAdvance(caption) + kTitleBarChrome;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace app
