// Test entry for window tests: one application object for all tests, on the
// platform the environment names (offscreen under CTest), set up as the
// programs set up theirs.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/qt/qt_application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app::PrepareApplication(app, "pruebas");
  return RUN_ALL_TESTS();
}
