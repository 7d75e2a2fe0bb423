// Message boxes as both windows show them: the caption exactly as given and
// never cut by the window manager (a box is widened to its caption), Qt's
// standard buttons in the application's language.
#pragma once

#include <QMessageBox>

namespace app {

// Shows a modal box and answers the button pressed.
QMessageBox::StandardButton ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton default_button = QMessageBox::NoButton);

}  // namespace app
