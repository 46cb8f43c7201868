// The area selection: picking a prefecture and back, the select-all box, Space.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include "app/prefectures.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

QStringList Rows(const MainWindow& window) {
  QStringList rows;
  for (int row = 0; row < window.lstArea->count(); ++row) rows << window.lstArea->item(row)->text();
  return rows;
}

// The user picks prefecture index with the keyboard, as from the drop-down.
void PickPrefecture(MainWindow& window, int index) {
  if (index == 0) {
    QTest::keyClick(window.cmbArea, Qt::Key_Home);
  } else {
    window.cmbArea->setCurrentIndex(index - 1);
    QTest::keyClick(window.cmbArea, Qt::Key_Down);
  }
  QCOMPARE(window.cmbArea->currentIndex(), index);
}

}  // namespace

class AreaSelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithThePrefectures() {
    ProgramFolder folder;
    MessageBoxes boxes;
    MainWindow window;  // not shown: nothing read from the settings yet
    QCOMPARE(window.cmbArea->count(), 48);
    QCOMPARE(window.cmbArea->itemText(0), QStringLiteral("（全都道府県）"));
    QCOMPARE(window.cmbArea->itemText(13), QStringLiteral("東京都"));
    QCOMPARE(window.cmbArea->currentIndex(), 0);
    QCOMPARE(Rows(window), PrefectureNames());
    QCOMPARE(AreaMarks(window), QString(47, QLatin1Char('0')));
  }

  void pickingTokyoAndBack() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    QApplication::setActiveWindow(window.get());
    window->lstArea->item(12)->setCheckState(Qt::Checked);

    PickPrefecture(*window, 13);
    QCOMPARE(Rows(*window), TokyoMunicipalities());
    QCOMPARE(AreaMarks(*window), QStringLiteral("0000"));
    QCOMPARE(window->lstArea->currentRow(), 0);
    QCOMPARE(QApplication::focusWidget(), window->lstArea);

    window->lstArea->item(2)->setCheckState(Qt::Checked);
    PickPrefecture(*window, 0);
    QCOMPARE(Rows(*window), PrefectureNames());
    QCOMPARE(AreaMarks(*window), QString(47, QLatin1Char('0')));
    QVERIFY(boxes.shown.empty());
  }

  void prefectureWithoutMunicipalitiesGivesEmptyList() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    PickPrefecture(*window, 1);
    QCOMPARE(window->lstArea->count(), 0);
    // Checking the select-all box on an empty list changes nothing.
    window->chkArea->setChecked(true);
    QCOMPARE(window->lstArea->count(), 0);
  }

  void settingTheIndexFromTheProgramDoesNotReload() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    window->cmbArea->setCurrentIndex(13);
    QCOMPARE(Rows(*window), PrefectureNames());
  }

  void selectAllBoxIsACommandNotASummary() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    QTest::mouseClick(window->chkArea, Qt::LeftButton, {}, QPoint(5, 7));
    QCOMPARE(AreaMarks(*window), QString(47, QLatin1Char('1')));

    // Unchecking one row by hand leaves the box checked.
    window->lstArea->item(3)->setCheckState(Qt::Unchecked);
    QVERIFY(window->chkArea->isChecked());

    // After a prefecture change the box may be checked with no row checked.
    PickPrefecture(*window, 13);
    QVERIFY(window->chkArea->isChecked());
    QCOMPARE(AreaMarks(*window), QStringLiteral("0000"));
    QTest::mouseClick(window->chkArea, Qt::LeftButton, {}, QPoint(5, 7));
    QCOMPARE(AreaMarks(*window), QStringLiteral("0000"));
    QTest::mouseClick(window->chkArea, Qt::LeftButton, {}, QPoint(5, 7));
    QCOMPARE(AreaMarks(*window), QStringLiteral("1111"));
  }

  void spaceTogglesTheHighlightedRow() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    PickPrefecture(*window, 13);
    window->HighlightAreaRow(2);
    QTest::keyClick(window->lstArea, Qt::Key_Space);
    QCOMPARE(AreaMarks(*window), QStringLiteral("0010"));
    QTest::keyClick(window->lstArea, Qt::Key_Space);
    QCOMPARE(AreaMarks(*window), QStringLiteral("0000"));
  }
};

QTEST_MAIN(AreaSelectionTest)
#include "area_selection_test.moc"
