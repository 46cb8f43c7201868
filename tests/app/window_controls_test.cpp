// The controls as a user meets them: the wheel over the prefecture box, the
// drop-down's rows, the retry status, the
// icon and the colour of the failed-pages note.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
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

bool DrawsInRed(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.red() > 180 && pixel.green() < 80 && pixel.blue() < 80) return true;
    }
  }
  return false;
}

}  // namespace

class WindowControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void WheelTurnsThePrefectureBoxOnlyWithFocus() {
    ProgramFolder folder;
    MessageBoxes boxes;
    const auto window = OpenWindow();
    QApplication::setActiveWindow(window.get());
    window->chkArea->setChecked(true);
    window->lstArea->setFocus();
    QTRY_VERIFY(window->lstArea->hasFocus());

    WheelNotchOver(window->cmbArea);
    QCOMPARE(window->cmbArea->currentIndex(), 0);
    QCOMPARE(AreaMarks(*window), QString(47, QLatin1Char('1')));

    // With the focus the notch picks the next prefecture, as a click would.
    window->cmbArea->setFocus();
    QTRY_VERIFY(window->cmbArea->hasFocus());
    WheelNotchOver(window->cmbArea);
    QCOMPARE(window->cmbArea->currentIndex(), 1);
    QCOMPARE(window->lstArea->count(), 0);  // 北海道 has no municipalities here
  }

  void SmallVisibleDetails() {
    ProgramFolder folder;
    MessageBoxes boxes;
    const auto window = OpenWindow();
    MainWindow& w = *window;
    const struct {
      const char* what;
      std::function<bool()> holds;
    } checks[] = {
        {"the prefecture drop-down shows 20 rows", [&w] { return VisiblePopupRows(w.cmbArea) == 20; }},
        {"the retry status names the try and stays off the bar",
         [&w] {
           w.ShowWait(korvel::WaitNotice{korvel::WaitReason::Retry, 4, 0, 3});  // called on the worker's thread: it reaches the window as an event
           QCoreApplication::processEvents();
           return w.lblStatus->text() == QStringLiteral("再試行中... (3回目)") &&
                  w.lblStatus->geometry().bottom() < w.prgBar->y() &&
                  w.lblStatus->geometry().right() == 583;
         }},
        {"the window carries the program's icon",
         [&w] { return w.windowIcon().availableSizes().size() >= 4 && !w.windowIcon().pixmap(32, 32).isNull(); }},
        {"the failed-pages note is red",
         [&w] {
           w.LastRunReport.failed_pages = 2;
           w.FinishHarvest(korvel::app::kCancelled);
           return !w.lblStatus->text().isEmpty() && DrawsInRed(w.lblStatus);
         }},
    };
    for (const auto& check : checks) QVERIFY2(check.holds(), check.what);
  }
};

QTEST_MAIN(WindowControlsTest)
#include "window_controls_test.moc"
