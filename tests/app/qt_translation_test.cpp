// Qt's own texts in Japanese: the translation shipped beside the program is
// found and used, and without it the window still opens in English dialogs.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/qt_translation.h"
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
    MessageBoxes boxes;
    const auto window = OpenWindow();
    QVERIFY(window->isVisible());
    QVERIFY(boxes.shown.empty());
  }

  void ShippedFileBesideTheProgramIsUsed() {
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    QVERIFY2(QFile::exists(shipped + QStringLiteral("/qtbase_ja.qm")), qPrintable(shipped));
    QVERIFY(InstallQtTranslation({shipped}));
    QVERIFY2(YesButtonText().startsWith(QStringLiteral("はい")), qPrintable(YesButtonText()));
  }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
