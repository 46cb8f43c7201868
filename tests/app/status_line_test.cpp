// The run's status line fitted to its room: the municipality, the kind and the
// counts stay whole while the genre, then the kind, gives way in the middle.
#include <QFontMetrics>
#include <QTest>

#include "app/status_line.h"
#include "app/window_font.h"

using namespace korvel::app;

namespace {

RunStatus ListingStatusOf(const QString& genre, const QString& kind) {
  RunStatus status;
  status.listing = ListingLine{QStringLiteral("東京都千代田区"), genre, kind, QStringLiteral(" : 18/44件 取得中...")};
  status.pairs_done = 12;
  status.pairs_total = 248;
  status.rows_in_file = 130;
  status.seconds_left = 180;
  return status;
}

const QString kProgress = QStringLiteral("（12/248組・130件取得・残り約3分）");
const QString kLongGenre = QStringLiteral("グルメ・飲食店・レストラン・カフェ・居酒屋・バー");

}  // namespace

class StatusLineTest : public QObject {
  Q_OBJECT

 private slots:
  // room: as a share of the whole line's width; kept: what must be there whole.
  void listingFitsItsRoom_data() {
    QTest::addColumn<QString>("genre");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("genreWhole");
    QTest::addColumn<bool>("kindWhole");
    QTest::newRow("room enough") << kLongGenre << QStringLiteral("ラーメン") << 100 << true << true;
    QTest::newRow("the genre gives way") << kLongGenre << QStringLiteral("ラーメン") << 75 << false << true;
    QTest::newRow("a genre of its own") << QString() << QStringLiteral("ラーメン") << 100 << true << true;
    QTest::newRow("then the kind") << kLongGenre << QStringLiteral("ラーメン・つけ麺・担々麺・油そば") << 55 << false
                                   << false;
  }
  void listingFitsItsRoom() {
    QFETCH(QString, genre);
    QFETCH(QString, kind);
    QFETCH(int, percent);
    QFETCH(bool, genreWhole);
    QFETCH(bool, kindWhole);
    const QFontMetrics metrics(WindowFont(12));
    const RunStatus status = ListingStatusOf(genre, kind);
    const QString whole = FitStatusLine(status, metrics, 10000);
    const int room = metrics.horizontalAdvance(whole) * percent / 100;

    const QString line = FitStatusLine(status, metrics, room);

    QVERIFY2(metrics.horizontalAdvance(line) <= room, qPrintable(line));
    QVERIFY2(line.startsWith(QStringLiteral("東京都千代田区 - ")), qPrintable(line));
    QVERIFY2(line.endsWith(status.listing->counts + kProgress), qPrintable(line));
    QCOMPARE(line.contains(genre), genreWhole);
    QCOMPARE(line.contains(kind), kindWhole);
    QCOMPARE(line == whole, genreWhole && kindWhole);
    if (!genreWhole && kindWhole) QVERIFY2(line.contains(QStringLiteral("…")), qPrintable(line));
  }

  // A wait keeps its start and its end, and the run's progress whole.
  void waitFitsItsRoom() {
    const QFontMetrics metrics(WindowFont(12));
    RunStatus status = ListingStatusOf(kLongGenre, QStringLiteral("ラーメン"));
    status.wait = korvel::WaitNotice{};
    status.wait->reason = korvel::WaitReason::SiteAway;
    status.wait->seconds_waited = 180;
    status.wait->seconds_left = 40;
    const QString whole = FitStatusLine(status, metrics, 10000);
    QVERIFY(whole.startsWith(QStringLiteral("サイトが応答しません。")));
    const int room = metrics.horizontalAdvance(whole) * 2 / 3;

    const QString line = FitStatusLine(status, metrics, room);

    QVERIFY2(metrics.horizontalAdvance(line) <= room, qPrintable(line));
    QVERIFY2(line.startsWith(QStringLiteral("サイト")), qPrintable(line));
    QVERIFY2(line.endsWith(QStringLiteral("40秒）") + kProgress), qPrintable(line));
    QVERIFY(line.contains(QStringLiteral("…")));
  }
};

QTEST_MAIN(StatusLineTest)
#include "status_line_test.moc"
