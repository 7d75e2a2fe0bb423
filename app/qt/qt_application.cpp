#include "app/qt/qt_application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

bool PrepareApplication(QApplication& application, const char* name) {
  QCoreApplication::setApplicationName(QString::fromUtf8(name));
  const QLocale spanish(QLocale::Spanish);
  QLocale::setDefault(spanish);
  auto* translator = new QTranslator(&application);
  // Beside the executable first (a Windows installation carries its own),
  // then where the system's Qt keeps them.
  for (const QString& folder : {QCoreApplication::applicationDirPath() + "/translations",
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
    if (translator->load(spanish, "qtbase", "_", folder)) {
      QCoreApplication::installTranslator(translator);
      return true;
    }
  }
  delete translator;
  return false;
}

}  // namespace app
