// The area and kind pickers as widgets of their own: one selection-changed
// signal per user action, the selection it announces, and Space kept from an
// input method when the focus arrives.
#include <QCheckBox>
#include <QFocusEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

using Action = std::function<void(MainWindow&)>;

// Keeps the order checkedKinds() gives. QStringList equality depends on order, so the kind rows
// below check the sequence as well as the set.
QStringList KindCodes(const MainWindow& window) {
  QStringList codes;
  for (const korvel::CategoryNode& kind : Ui(window).kindPicker->checkedKinds()) codes << QString::fromStdString(kind.code);
  return codes;
}

QStringList Municipalities(const MainWindow& window) {
  QStringList codes;
  for (const std::string& code : Ui(window).areaPicker->selection().municipalities) codes << QString::fromStdString(code);
  return codes;
}

// Ascending from 1 to 47 inclusive. Vectors compare element by element, so the selection must list
// its prefectures in this order too.
std::vector<int> AllPrefectures() {
  std::vector<int> all;
  for (int number = 1; number <= 47; ++number) all.push_back(number);
  return all;
}

}  // namespace

// Lets QTest store an Action in a data column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class PickersTest : public QObject {
  Q_OBJECT

 private slots:
  void areaPickerSignalsEachChange_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<std::vector<int>>("prefectures");
    QTest::addColumn<QStringList>("municipalities");
    // List rows count from 0 and prefecture numbers from 1, so item(12) is prefecture 13.
    QTest::newRow("a prefecture ticked") << Action([](MainWindow& w) {
      Ui(w).areaList->item(12)->setCheckState(Qt::Checked);
    }) << 1 << std::vector<int>{13} << QStringList{};
    // One click sets 47 prefectures but must be announced once, not once per row.
    QTest::newRow("every prefecture at once") << Action([](MainWindow& w) { Ui(w).allAreasBox->setChecked(true); })
                                              << 1 << AllPrefectures() << QStringList{};
    // Once the prefecture is picked, the same list holds its municipalities, so item(1) is now
    // 13102. The two signals cover both steps, and the prefecture itself is not in the final
    // selection.
    QTest::newRow("Tokyo picked, a ward ticked") << Action([](MainWindow& w) {
      PickPrefecture(w, 13);
      Ui(w).areaList->item(1)->setCheckState(Qt::Checked);
    }) << 2 << std::vector<int>{} << QStringList{"13102"};
    // The tick comes first so that there is something to clear; tick and clear count one signal
    // each.
    QTest::newRow("cleared") << Action([](MainWindow& w) {
      Ui(w).areaList->item(12)->setCheckState(Qt::Checked);
      Ui(w).clearButton->click();
    }) << 2 << std::vector<int>{} << QStringList{};
  }
  void areaPickerSignalsEachChange() {
    QFETCH(Action, action);
    QFETCH(int, emitted);
    QFETCH(std::vector<int>, prefectures);
    QFETCH(QStringList, municipalities);
    // The folder and the desktop are declared before the window, so they are destroyed after it.
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    // Attached only after the window has opened, so signals sent while it is set up are not
    // counted.
    QSignalSpy changed(Ui(*window).areaPicker, &AreaPicker::selectionChanged);
    action(*window);
    QCOMPARE(changed.count(), emitted);
    QCOMPARE(Ui(*window).areaPicker->selection().prefectures, prefectures);
    QCOMPARE(Municipalities(*window), municipalities);
  }

  void kindPickerSignalsEachChange_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("a kind ticked") << Action([](MainWindow& w) { Toggle(Node(w, 1), true); }) << 1
                                   << QStringList{"0011"};
    // The genre's own code is not among the checked kinds, and the kinds ticked along with it add
    // no signals of their own.
    QTest::newRow("a genre ticked, its kinds with it") << Action([](MainWindow& w) { Toggle(Node(w, 0), true); })
                                                       << 1 << QStringList{"0011", "0012"};
    QTest::newRow("every kind at once") << Action([](MainWindow& w) { Ui(w).allKindsBox->setChecked(true); }) << 1
                                        << QStringList{"0011", "0012", "0021", "0022", "0023"};
    // Expanding alters only what the tree shows, so listeners must not be told of a new selection.
    QTest::newRow("genres opened: no change") << Action([](MainWindow& w) { Ui(w).expandButton->click(); }) << 0
                                              << QStringList{};
    QTest::newRow("cleared") << Action([](MainWindow& w) {
      Toggle(Node(w, 4), true);
      Ui(w).clearButton->click();
    }) << 2 << QStringList{};
  }
  void kindPickerSignalsEachChange() {
    QFETCH(Action, action);
    QFETCH(int, emitted);
    QFETCH(QStringList, kinds);
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QSignalSpy changed(Ui(*window).kindPicker, &KindPicker::selectionChanged);
    action(*window);
    QCOMPARE(changed.count(), emitted);
    QCOMPARE(KindCodes(*window), kinds);
  }

  // An input method that turns itself on for the list or the tree is turned off
  // again as the focus arrives, so Space ticks the highlighted row.
  void focusKeepsInputMethodOff() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    // The casts give both elements one type, without which the braced list could not be deduced.
    for (QWidget* view : {static_cast<QWidget*>(Ui(*window).areaList), static_cast<QWidget*>(Ui(*window).kindTree)}) {
      QVERIFY(!view->testAttribute(Qt::WA_InputMethodEnabled));
      // Switched on by hand, so the last check passes only if handling the focus event switches it
      // off.
      view->setAttribute(Qt::WA_InputMethodEnabled, true);
      QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
      // sendEvent delivers before it returns and needs no real window focus, so the attribute can
      // be checked at once.
      QCoreApplication::sendEvent(view, &focus);
      QVERIFY2(!view->testAttribute(Qt::WA_InputMethodEnabled), qPrintable(view->objectName()));
    }
  }
};

QTEST_MAIN(PickersTest)
#include "pickers_test.moc"
