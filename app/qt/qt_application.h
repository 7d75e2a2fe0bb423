// The windows speak Spanish, Qt's own texts included: standard buttons
// ("Aceptar", "Sí", "No"), folder pickers, the print dialog and the report
// preview come from Qt, not from us. Both programs set up their application
// object here, and so do the window tests, so that what a test sees is what
// a user sees.
#pragma once

#include <QApplication>

#include "app/qt/qt_dialogs.h"
#include "platform/own_paths.h"

namespace app {

// Names the application (no display name: Qt would append it to every
// caption, and captions must read exactly as given) and installs Qt's Spanish
// translations. Answers false when they could not be found; the windows
// then work with Qt's English texts.
bool PrepareApplication(QApplication& application, const char* name);

// A program's window mode: the application set up, the Qt dialogs, the
// window (made from the executable's path and the dialogs) shown, and the
// message loop until it closes. Answers the exit status.
template <typename Window>
int RunWindow(int argc, char** argv, const char* name) {
  QApplication application(argc, argv);
  PrepareApplication(application, name);
  QtDialogs dialogs;
  Window window(platform::ExecutablePath(), dialogs);
  dialogs.SetParent(&window);
  window.show();
  return application.exec();
}

}  // namespace app
