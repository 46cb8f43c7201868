// The area selection: picking a prefecture and back, the select-all box, Space,
// a selection across prefectures and its count label.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "app/prefectures.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

QStringList Rows(const MainWindow& window) {
  QStringList rows;
  for (int row = 0; row < Ui(window).areaList->count(); ++row) rows << Ui(window).areaList->item(row)->text();
  return rows;
}

// The user picks prefecture index with the keyboard, as from the drop-down.
void PickWithKeyboard(MainWindow& window, int index) {
  if (index == 0) {
    QTest::keyClick(Ui(window).prefectureBox, Qt::Key_Home);
  } else {
    Ui(window).prefectureBox->setCurrentIndex(index - 1);
    QTest::keyClick(Ui(window).prefectureBox, Qt::Key_Down);
  }
  QCOMPARE(Ui(window).prefectureBox->currentIndex(), index);
}

}  // namespace

class AreaSelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithThePrefectures() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    MainWindow window(desktop);  // not shown: nothing read from the settings yet
    QCOMPARE(Ui(window).prefectureBox->count(), 48);
    QCOMPARE(Ui(window).prefectureBox->itemText(0), QStringLiteral("（全都道府県）"));
    QCOMPARE(Ui(window).prefectureBox->itemText(13), QStringLiteral("東京都"));
    QCOMPARE(Ui(window).prefectureBox->currentIndex(), 0);
    QCOMPARE(Rows(window), PrefectureNames());
    QCOMPARE(AreaMarks(window), QString(47, QLatin1Char('0')));
  }

  // Each prefecture's checked rows come back when the user returns to it.
  void pickingTokyoAndBackKeepsTheChecks() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QApplication::setActiveWindow(window.get());
    Ui(*window).areaList->item(12)->setCheckState(Qt::Checked);

    PickWithKeyboard(*window, 13);
    QCOMPARE(Rows(*window), TokyoMunicipalities());
    QCOMPARE(AreaMarks(*window), QStringLiteral("0000"));
    QCOMPARE(Ui(*window).areaList->currentRow(), 0);
    QCOMPARE(QApplication::focusWidget(), Ui(*window).areaList);

    Ui(*window).areaList->item(2)->setCheckState(Qt::Checked);
    PickWithKeyboard(*window, 0);
    QCOMPARE(Rows(*window), PrefectureNames());
    QString prefectures(47, QLatin1Char('0'));
    prefectures[12] = QLatin1Char('1');
    QCOMPARE(AreaMarks(*window), prefectures);
    PickWithKeyboard(*window, 13);
    QCOMPARE(AreaMarks(*window), QStringLiteral("0010"));
    QVERIFY(desktop.shown.empty());
  }

  void prefectureWithoutMunicipalitiesGivesEmptyList() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    PickWithKeyboard(*window, 1);
    QCOMPARE(Ui(*window).areaList->count(), 0);
    // Checking the select-all box on an empty list changes nothing.
    Ui(*window).allAreasBox->setChecked(true);
    QCOMPARE(Ui(*window).areaList->count(), 0);
  }

  void settingTheIndexFromTheProgramDoesNotReload() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    Ui(*window).prefectureBox->setCurrentIndex(13);
    QCOMPARE(Rows(*window), PrefectureNames());
  }

  void selectAllBoxIsACommandNotASummary() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QTest::mouseClick(Ui(*window).allAreasBox, Qt::LeftButton, {}, QPoint(5, 7));
    QCOMPARE(AreaMarks(*window), QString(47, QLatin1Char('1')));

    // Unchecking one row by hand leaves the box checked.
    Ui(*window).areaList->item(3)->setCheckState(Qt::Unchecked);
    QVERIFY(Ui(*window).allAreasBox->isChecked());

    // Each prefecture has a box of its own: Tokyo's starts unticked.
    PickWithKeyboard(*window, 13);
    QVERIFY(!Ui(*window).allAreasBox->isChecked());
    QCOMPARE(AreaMarks(*window), QStringLiteral("0000"));
    QTest::mouseClick(Ui(*window).allAreasBox, Qt::LeftButton, {}, QPoint(5, 7));
    QCOMPARE(AreaMarks(*window), QStringLiteral("1111"));
    QTest::mouseClick(Ui(*window).allAreasBox, Qt::LeftButton, {}, QPoint(5, 7));
    QCOMPARE(AreaMarks(*window), QStringLiteral("0000"));
  }

  // The select-all box ticks and unticks the prefecture shown only.
  void selectAllBoxActsOnThePrefectureShown() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    PickWithKeyboard(*window, 13);
    Ui(*window).areaList->item(1)->setCheckState(Qt::Checked);
    PickWithKeyboard(*window, 27);
    QTest::mouseClick(Ui(*window).allAreasBox, Qt::LeftButton, {}, QPoint(5, 7));
    QCOMPARE(AreaMarks(*window), QStringLiteral("1"));
    PickWithKeyboard(*window, 13);
    QVERIFY(!Ui(*window).allAreasBox->isChecked());
    QCOMPARE(AreaMarks(*window), QStringLiteral("0100"));
    PickWithKeyboard(*window, 27);
    QVERIFY(Ui(*window).allAreasBox->isChecked());
    QTest::mouseClick(Ui(*window).allAreasBox, Qt::LeftButton, {}, QPoint(5, 7));
    QCOMPARE(AreaMarks(*window), QStringLiteral("0"));
    PickWithKeyboard(*window, 13);
    QCOMPARE(AreaMarks(*window), QStringLiteral("0100"));
  }

  // Ticks in two prefectures make one selection by codes; its work list holds
  // both, by prefecture then code, and the label counts the ticks per prefecture.
  void selectionSpansPrefectures() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QLabel* counts = window->findChild<QLabel*>(QStringLiteral("areaCountLabel"));
    PickWithKeyboard(*window, 27);
    Ui(*window).areaList->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(counts->text(), QStringLiteral("大阪府 1"));
    PickWithKeyboard(*window, 13);
    Ui(*window).areaList->item(3)->setCheckState(Qt::Checked);
    Ui(*window).areaList->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(counts->text(), QStringLiteral("東京都 2・大阪府 1"));

    korvel::Database database;
    QVERIFY(database.SetUp(folder.Folder() / "db" / "krv_data.db"));
    std::vector<std::string> work_list;
    for (const korvel::WorkItem& item : korvel::ReadWorkList(database, Ui(*window).areaPicker->selection()))
      work_list.push_back(item.municipality_code + " " + item.label);
    QCOMPARE(work_list, (std::vector<std::string>{"13102 東京都中央区", "13104 東京都新宿区", "27102 大阪府大阪市都島区"}));

    // The prefecture list selects whole prefectures; the label is then empty.
    PickWithKeyboard(*window, 0);
    QCOMPARE(counts->text(), QString());
    QVERIFY(Ui(*window).areaPicker->selection().Empty());
    Ui(*window).areaList->item(12)->setCheckState(Qt::Checked);
    QCOMPARE(Ui(*window).areaPicker->selection().prefectures, std::vector<int>{13});
  }

  void spaceTogglesTheHighlightedRow() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    PickWithKeyboard(*window, 13);
    Ui(*window).areaList->setCurrentRow(2);
    QTest::keyClick(Ui(*window).areaList, Qt::Key_Space);
    QCOMPARE(AreaMarks(*window), QStringLiteral("0010"));
    QTest::keyClick(Ui(*window).areaList, Qt::Key_Space);
    QCOMPARE(AreaMarks(*window), QStringLiteral("0000"));
  }
};

QTEST_MAIN(AreaSelectionTest)
#include "area_selection_test.moc"
