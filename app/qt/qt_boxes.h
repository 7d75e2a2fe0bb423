// Message boxes as both windows show them: the caption exactly as given and
// never cut by the window manager (a box is widened to its caption), Qt's
// standard buttons in the application's language.
#pragma once

#include <QMessageBox>

namespace app {

// Shows a modal box and answers the button pressed. Escape and the close
// box answer dismissed_as where one is given (a button the box does not
// show), else the toolkit's choice among buttons (No, where there is one).
QMessageBox::StandardButton ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton default_button = QMessageBox::NoButton,
                                    QMessageBox::StandardButton dismissed_as = QMessageBox::NoButton);

}  // namespace app
