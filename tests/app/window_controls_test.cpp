// The controls as a user meets them: the wheel over the prefecture box, the
// drop-down's rows, the icon and the focus shown by the list and the tree.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

// One notch down over the middle of the widget, as the mouse delivers it.
void WheelNotchOver(QWidget* widget) {
  const QPointF middle = QRectF(widget->rect()).center();
  QWheelEvent notch(middle, widget->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &notch);
}

int VisiblePopupRows(QComboBox* box) {
  box->showPopup();
  QAbstractItemView* view = box->view();
  int rows = 0;
  for (int row = 0; row < box->count(); ++row) {
    if (view->viewport()->rect().contains(view->visualRect(box->model()->index(row, 0)))) ++rows;
  }
  box->hidePopup();
  return rows;
}

// The control looks different with the focus than without it.
bool ShowsFocus(QWidget* view) {
  QApplication::setActiveWindow(view->window());
  QPushButton* elsewhere = Ui(*qobject_cast<MainWindow*>(view->window())).startButton;
  elsewhere->setFocus();
  if (!QTest::qWaitFor([elsewhere] { return elsewhere->hasFocus(); })) return false;
  const QImage without = view->grab().toImage();
  view->setFocus();
  if (!QTest::qWaitFor([view] { return view->hasFocus(); })) return false;
  const QImage with = view->grab().toImage();
  return without != with;
}

}  // namespace

class WindowControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void WheelTurnsThePrefectureBoxOnlyWithFocus() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    const auto window = OpenWindow(desktop);
    QApplication::setActiveWindow(window.get());
    Ui(*window).allAreasBox->setChecked(true);
    Ui(*window).areaList->setFocus();
    QTRY_VERIFY(Ui(*window).areaList->hasFocus());

    WheelNotchOver(Ui(*window).prefectureBox);
    QCOMPARE(Ui(*window).prefectureBox->currentIndex(), 0);
    QCOMPARE(AreaMarks(*window), QString(47, QLatin1Char('1')));

    // With the focus the notch picks the next prefecture, as a click would,
    // and the focus stays on the box for the next notch.
    Ui(*window).prefectureBox->setFocus();
    QTRY_VERIFY(Ui(*window).prefectureBox->hasFocus());
    WheelNotchOver(Ui(*window).prefectureBox);
    QCOMPARE(Ui(*window).prefectureBox->currentIndex(), 1);
    QCOMPARE(Ui(*window).areaList->count(), 0);  // 北海道 has no municipalities here
    QVERIFY(Ui(*window).prefectureBox->hasFocus());
    // Back at all prefectures, the rows checked before are checked again.
    QTest::keyClick(Ui(*window).prefectureBox, Qt::Key_Home);
    QCOMPARE(AreaMarks(*window), QString(47, QLatin1Char('1')));
  }

  void SmallVisibleDetails() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    const auto window = OpenWindow(desktop);
    MainWindow& w = *window;
    QApplication::setActiveWindow(window.get());
    const struct {
      const char* what;
      std::function<bool()> holds;
    } checks[] = {
        {"the prefecture drop-down shows 20 rows", [&w] { return VisiblePopupRows(Ui(w).prefectureBox) == 20; }},
        {"the window carries the program's icon",
         [&w] { return w.windowIcon().availableSizes().size() >= 4 && !w.windowIcon().pixmap(32, 32).isNull(); }},
        {"the area list shows that it has the focus",
         [&w] { return ShowsFocus(Ui(w).areaList); }},
        {"the kinds tree shows that it has the focus",
         [&w] { return ShowsFocus(Ui(w).kindTree); }},
    };
    for (const auto& check : checks) QVERIFY2(check.holds(), check.what);
  }
};

QTEST_MAIN(WindowControlsTest)
#include "window_controls_test.moc"
