#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace korvel::app {

QStringList QtTranslationFolders() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool InstallQtTranslation(const QStringList& folders) {
  // The window speaks Japanese whatever the system's language.
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  for (const QString& folder : folders) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator)) {
      QLocale::setDefault(japanese);
      return true;
    }
    delete translator;
  }
  return false;
}

}  // namespace korvel::app
