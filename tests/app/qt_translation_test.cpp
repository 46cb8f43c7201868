// Qt's own texts in Japanese: the translation shipped with the program is found
// and used, beside it or in an installed tree's share/korvel/translations, and
// without it the window still opens in English dialogs.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "app/qt_translation.h"
#include "common/program_paths.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

QString YesButtonText() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Yes | QMessageBox::No);
  return box.button(QMessageBox::Yes)->text();
}

}  // namespace

class QtTranslationTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs first, before any translation is installed.
  void MissingFileLeavesEnglishAndTheWindowOpens() {
    QTemporaryDir empty;
    QVERIFY(!InstallQtTranslation({empty.path()}));
    QCOMPARE(YesButtonText(), QStringLiteral("&Yes"));
    ProgramFolder folder;
    RecordingDesktop desktop;
    const auto window = OpenWindow(desktop);
    QVERIFY(window->isVisible());
    QVERIFY(desktop.shown.empty());
  }

  void ShippedFileBesideTheProgramIsUsed() {
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    QVERIFY2(QFile::exists(shipped + QStringLiteral("/qtbase_ja.qm")), qPrintable(shipped));
    QVERIFY(InstallQtTranslation({shipped}));
    QVERIFY2(YesButtonText().startsWith(QStringLiteral("はい")), qPrintable(YesButtonText()));
  }

  // Installed as the package lays it out (no db/ beside the program), the look-up goes first to
  // the package's own share/korvel/translations, not to Qt's folder.
  void InstalledTreeFindsThePackagesOwnFolder() {
    QTemporaryDir root;
    const std::filesystem::path prefix = std::filesystem::path(root.path().toStdString()) / "usr";
    std::filesystem::create_directories(prefix / "bin");
    const std::filesystem::path installed = prefix / "share/korvel/translations";
    std::filesystem::create_directories(installed);
    const std::filesystem::path shipped =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/translations/qtbase_ja.qm")).toStdString();
    std::filesystem::copy_file(shipped, installed / "qtbase_ja.qm");

    korvel::SetProgramFolderForTesting(prefix / "bin");
    const QStringList folders = QtTranslationFolders();
    korvel::SetProgramFolderForTesting({});
    QCOMPARE(folders.value(0), QString::fromStdString(installed.string()));
    QVERIFY(InstallQtTranslation({folders.value(0)}));
  }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
