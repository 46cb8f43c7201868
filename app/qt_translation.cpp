#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "common/program_paths.h"
#include "platform/path_text.h"

namespace korvel::app {

QStringList QtTranslationFolders() {
  // Portable, the program's own folder holds the file; installed, the package's data folder
  // (share/korvel/translations beside bin/), so Qt's translations package is not needed.
  const QString shipped = QString::fromStdString(platform::PathToUtf8(TranslationsFolder()));
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
  QStringList folders{QDir::cleanPath(shipped)};
  if (!folders.contains(QDir::cleanPath(beside))) folders << QDir::cleanPath(beside);
  folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  return folders;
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
