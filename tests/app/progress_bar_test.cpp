// What the progress bar shows during a long run: the window's own pixels, as
// they were last painted, follow the bar's value at every step.
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTest>
#include <vector>

#include "run_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

constexpr int kRunTimeoutMs = 120000;

// One genre with 40 kinds: Tokyo's four municipalities make 160 pairs, so one
// step moves the bar by less than one of its chunks.
std::vector<CategoryRow> ManyKinds() {
  std::vector<CategoryRow> rows = {{"001", "グルメ"}};
  for (int i = 0; i < 40; ++i) rows.push_back({"0" + std::to_string(1000 + i), "業種" + std::to_string(i)});
  return rows;
}

// The filled width of the bar as last painted on the window (not rendered
// anew): the bluish pixels of its middle row.
int PaintedFillWidth(const MainWindow& window) {
  const QProgressBar* bar = Ui(window).progressBar;
  const QPoint at = bar->mapTo(&window, QPoint(0, 0));
  const QPixmap shown = window.screen()->grabWindow(window.winId(), at.x(), at.y(), bar->width(), bar->height());
  const QImage image = shown.toImage();
  int filled = 0;
  for (int x = 0; x < image.width(); ++x) {
    const QColor pixel = image.pixelColor(x, image.height() / 2);
    if (pixel.blue() - pixel.red() > 40) ++filled;
  }
  return filled;
}

int ExpectedFillWidth(const QProgressBar& bar) {
  return bar.width() * (bar.value() - bar.minimum()) / std::max(bar.maximum() - bar.minimum(), 1);
}

}  // namespace

class ProgressBarTest : public QObject {
  Q_OBJECT

 private slots:
  void PaintedBarFollowsTheValue() {
    RunScene scene(Paced(3), ManyKinds());
    PickPrefecture(*scene.window, kTokyo);
    Ui(*scene.window).allAreasBox->setChecked(true);
    Ui(*scene.window).allKindsBox->setChecked(true);
    ChosenFile chosen(scene.desktop, QString::fromStdString((scene.folder.Folder() / "long.csv").string()));

    // Looked at between steps, once the window has handled what is pending.
    struct Sample {
      int value, maximum, expected, painted;
    };
    std::vector<Sample> samples;
    for (int step : {10, 40, 80, 120}) {
      AtProgressStep(*scene.window, step, [&scene, &samples] {
        QMetaObject::invokeMethod(
            scene.window.get(),
            [&scene, &samples] {
              const QProgressBar& bar = *Ui(*scene.window).progressBar;
              samples.push_back({bar.value(), bar.maximum(), ExpectedFillWidth(bar), PaintedFillWidth(*scene.window)});
            },
            Qt::QueuedConnection);
      });
    }
    // Cancelled once the last sample is taken; the question is answered Yes.
    AtProgressStep(*scene.window, 121, [&scene] { Ui(*scene.window).cancelButton->click(); });
    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    // Qt repaints the bar once it has moved by a chunk; it may lag by less.
    QStyleOptionProgressBar option;
    option.initFrom(Ui(*scene.window).progressBar);
    const int tolerance =
        Ui(*scene.window).progressBar->style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, Ui(*scene.window).progressBar) + 3;
    QCOMPARE(int(samples.size()), 4);
    for (const Sample& sample : samples) {
      QVERIFY2(sample.maximum >= 160, qPrintable(QString::number(sample.maximum)));
      QVERIFY2(std::abs(sample.painted - sample.expected) <= tolerance,
               qPrintable(QStringLiteral("value %1/%2: %3 px painted, %4 px expected")
                              .arg(sample.value)
                              .arg(sample.maximum)
                              .arg(sample.painted)
                              .arg(sample.expected)));
    }
  }
};

QTEST_MAIN(ProgressBarTest)
#include "progress_bar_test.moc"
