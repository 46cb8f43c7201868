// The area selection: picking a prefecture and back, the select-all box, Space,
// the keys on the prefecture box, a selection across prefectures and its count
// label in every view.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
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

    // A pick from the drop-down moves the focus to the list.
    PickPrefecture(*window, 13);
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

    // The prefecture list adds whole prefectures; the municipalities ticked stay counted and shown.
    PickWithKeyboard(*window, 0);
    QCOMPARE(counts->text(), QStringLiteral("東京都 2・大阪府 1"));
    QCOMPARE(Ui(*window).areaPicker->selection().municipalities.size(), std::size_t{3});
    Ui(*window).areaList->item(12)->setCheckState(Qt::Checked);
    QCOMPARE(Ui(*window).areaPicker->selection().prefectures, std::vector<int>{13});
    QCOMPARE(Ui(*window).areaPicker->selection().municipalities.size(), std::size_t{3});
  }

  // A key on the closed prefecture box picks a prefecture in place: the list
  // follows, nothing is ticked, and the focus stays on the box for the next key.
  void keysOnThePrefectureBoxKeepTheFocus_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("picked");
    QTest::newRow("↓ from all prefectures") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("↓ onto 東京都") << 12 << int(Qt::Key_Down) << 13;
    QTest::newRow("↑ onto 東京都") << 14 << int(Qt::Key_Up) << 13;
    QTest::newRow("Home back to all prefectures") << 13 << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << 0 << int(Qt::Key_End) << 47;
  }
  void keysOnThePrefectureBoxKeepTheFocus() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, picked);
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QApplication::setActiveWindow(window.get());
    QComboBox* box = Ui(*window).prefectureBox;
    if (from > 0) PickPrefecture(*window, from);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());

    QTest::keyClick(box, static_cast<Qt::Key>(key));

    QCOMPARE(box->currentIndex(), picked);
    korvel::Database database;
    QVERIFY(database.SetUp(folder.Folder() / "db" / "krv_data.db"));
    const int rows = picked == 0 ? 47 : static_cast<int>(korvel::ReadMunicipalityNames(database, picked).size());
    QCOMPARE(Ui(*window).areaList->count(), rows);
    QCOMPARE(QApplication::focusWidget(), box);
    QVERIFY(Ui(*window).areaPicker->selection().Empty());
  }

  // A tick made in one list shows in every other, and the start button counts it.
  void ticksShowInEveryView_data() {
    QTest::addColumn<int>("tickedIn");  // the prefecture box's index where the row is ticked
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("viewed");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QList<int>>("prefectures");
    QTest::addColumn<int>("municipalities");
    QTest::newRow("a municipality, from all prefectures") << 13 << 1 << 0 << "東京都 1" << QList<int>{} << 1;
    QTest::newRow("a municipality, from another prefecture") << 13 << 1 << 27 << "東京都 1" << QList<int>{} << 1;
    QTest::newRow("a whole prefecture, from a prefecture") << 0 << 26 << 13 << "大阪府 全域" << QList<int>{27} << 0;
    QTest::newRow("a whole prefecture, in its own list") << 0 << 26 << 0 << "" << QList<int>{27} << 0;
  }
  void ticksShowInEveryView() {
    QFETCH(int, tickedIn);
    QFETCH(int, row);
    QFETCH(int, viewed);
    QFETCH(QString, label);
    QFETCH(QList<int>, prefectures);
    QFETCH(int, municipalities);
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    PickPrefecture(*window, tickedIn);
    Ui(*window).areaList->item(row)->setCheckState(Qt::Checked);
    PickPrefecture(*window, viewed);

    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("areaCountLabel"))->text(), label);
    const korvel::AreaSelection selection = Ui(*window).areaPicker->selection();
    QCOMPARE(QList<int>(selection.prefectures.begin(), selection.prefectures.end()), prefectures);
    QCOMPARE(static_cast<int>(selection.municipalities.size()), municipalities);
    // With no kind ticked the start button asks for a kind, not for an area.
    Ui(*window).startButton->click();
    QCOMPARE(desktop.shown.size(), std::size_t{1});
    QCOMPARE(desktop.shown.front().text, QStringLiteral("取得する業種を１つ以上選択してください。"));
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
