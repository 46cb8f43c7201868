// The run's status line at the window's width: the longest municipality, kind
// and wait of the reference database stay whole, the line drops whole parts
// when room runs short, and the whole text stays at hand.
#include <QFontMetrics>
#include <QTest>
#include <algorithm>

#include "app/status_line.h"
#include "app/window_font.h"
#include "app/window_layout.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"

using namespace korvel::app;

namespace {

// The room the status panel gives the line in the window.
constexpr int kRoom = kStatusRightEdge - kStatusLeftMargin;
const QString kMore = QStringLiteral("…");

QFontMetrics Metrics() { return QFontMetrics(WindowFont(12)); }

QString Widest(const QStringList& texts) {
  const QFontMetrics metrics = Metrics();
  return *std::max_element(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
    return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
  });
}

// The widest place, genre and kind the shipped reference database names.
struct LongestNames {
  QString place, genre, kind;
};

const LongestNames& Longest() {
  static const LongestNames names = [] {
    korvel::Database database;
    if (!database.SetUp(std::string(KORVEL_BIN_DIR) + "/db/krv_data.db")) qFatal("no reference database");
    const korvel::ReferenceTables tables = korvel::ReadReferenceTables(database);
    QStringList places, genres, kinds;
    for (const auto& city : tables.cities) {
      const auto area = std::find_if(tables.areas.begin(), tables.areas.end(),
                                     [&](const auto& candidate) { return candidate.id == city.area_id; });
      places << QString::fromStdString((area == tables.areas.end() ? std::string() : area->name) + city.name);
    }
    for (const korvel::CategoryNode& node : korvel::ReadCategoryTree(database))
      (node.level == 1 ? kinds : genres) << QString::fromStdString(node.text);
    return LongestNames{Widest(places), Widest(genres), Widest(kinds)};
  }();
  return names;
}

korvel::ListingStatus ListingOf(bool approximate, bool first_page_only) {
  korvel::ListingStatus listing;
  listing.pair = {Longest().place.toStdString(), Longest().genre.toStdString(), Longest().kind.toStdString()};
  listing.entries_done = 12345;
  listing.listing_count = 23456;
  listing.count_is_approximate = approximate;
  listing.first_page_only = first_page_only;
  return listing;
}

RunStatus BusyRun() {
  RunStatus status;
  status.pairs_done = 12345;
  status.pairs_total = 23456;
  status.rows_in_file = 123456;
  status.seconds_left = 59 * 3600;
  return status;
}

}  // namespace

class StatusLineTest : public QObject {
  Q_OBJECT

 private slots:
  // The pair being read stays readable whole, whatever the counts say.
  void longestPairReadsWhole_data() {
    QTest::addColumn<bool>("approximate");
    QTest::addColumn<bool>("firstPageOnly");
    QTest::newRow("counted") << false << false;
    QTest::newRow("counted about") << true << false;
    QTest::newRow("first listing page only") << true << true;
  }
  void longestPairReadsWhole() {
    QFETCH(bool, approximate);
    QFETCH(bool, firstPageOnly);
    RunStatus status = BusyRun();
    status.listing = ListingLineOf(ListingOf(approximate, firstPageOnly));

    const QString line = FitStatusLine(status, Metrics(), kRoom);

    QVERIFY2(Metrics().horizontalAdvance(line) <= kRoom, qPrintable(line));
    QVERIFY2(!line.contains(kMore), qPrintable(line));
    QVERIFY2(line.startsWith(Longest().place + QStringLiteral(" - ")), qPrintable(line));
    QVERIFY2(line.contains(Longest().kind + status.listing->short_counts), qPrintable(line));
    // The whole line, for the tooltip, names every part.
    const QString whole = WholeStatusLine(status);
    for (const QString& part : {Longest().place, Longest().genre, Longest().kind, status.listing->counts})
      QVERIFY2(whole.contains(part), qPrintable(whole));
  }

  // A wait says what the run waits for in whole words, and no time left that
  // the wait would freeze.
  void waitReadsWhole_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("said");
    QTest::newRow("the site away") << int(korvel::WaitReason::SiteAway) << "サイトの再接続待ち（59分59秒経過）";
    QTest::newRow("the site asked to wait") << int(korvel::WaitReason::RetryAfter) << "サイトの指示で待機しています。再開まで 59分59秒";
    QTest::newRow("a retry") << int(korvel::WaitReason::Retry) << "再試行まで 59分59秒（3回目）";
  }
  void waitReadsWhole() {
    QFETCH(int, reason);
    QFETCH(QString, said);
    RunStatus status = BusyRun();
    status.listing = ListingLineOf(ListingOf(false, false));
    status.wait = korvel::WaitNotice{static_cast<korvel::WaitReason>(reason), 3599, 3599, 3};

    const QString line = FitStatusLine(status, Metrics(), kRoom);

    QVERIFY2(Metrics().horizontalAdvance(line) <= kRoom, qPrintable(line));
    QVERIFY2(!line.contains(kMore), qPrintable(line));
    QVERIFY2(line.startsWith(said), qPrintable(line));
    QVERIFY2(!WholeStatusLine(status).contains(QStringLiteral("残り")), qPrintable(WholeStatusLine(status)));
  }

  // Short of room the line drops the genre whole, then the words around the
  // counts, then the lesser figures; it never cuts a name.
  void shortRoomDropsWholeParts_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("genre");
    QTest::addColumn<bool>("counts");
    QTest::newRow("room enough") << 100 << true << true;
    QTest::newRow("the genre gives way") << 90 << false << true;
    QTest::newRow("then the words around the counts") << 60 << false << false;
  }
  void shortRoomDropsWholeParts() {
    QFETCH(int, percent);
    QFETCH(bool, genre);
    QFETCH(bool, counts);
    RunStatus status = BusyRun();
    status.listing = ListingLine{QStringLiteral("東京都千代田区"), QStringLiteral("グルメ・飲食店・レストラン"),
                                 QStringLiteral("ラーメン"), QStringLiteral(" : 18/44件 取得中..."),
                                 QStringLiteral(" : 18/44件")};
    status.pairs_done = 12;
    status.pairs_total = 248;
    status.rows_in_file = 130;
    status.seconds_left = 180;
    const QString whole = WholeStatusLine(status);
    const int room = Metrics().horizontalAdvance(whole) * percent / 100;

    const QString line = FitStatusLine(status, Metrics(), room);

    QVERIFY2(Metrics().horizontalAdvance(line) <= room, qPrintable(line));
    QVERIFY2(line.startsWith(QStringLiteral("東京都千代田区 - ")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("ラーメン : 18/44件")), qPrintable(line));
    QCOMPARE(line.contains(status.listing->genre), genre);
    QCOMPARE(line.contains(QStringLiteral("取得中")), counts);
    QVERIFY2(!line.contains(kMore), qPrintable(line));
    QCOMPARE(line == whole, percent == 100);
  }

  // The window's own texts end at a clause, never inside a word.
  void ownTextEndsAtAClause_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fits") << "中断：12件を保存済み" << "中断：12件を保存済み";
    QTest::newRow("too long") << "完了：新しい施設 12345件を保存（取得済み 23456件を除外、59分59秒）。2ページ目以降の34567件は取得していません。上限より後の一覧ページの45678件も取得していません"
                              << "完了：新しい施設 12345件を保存（取得済み 23456件を除外、59分59秒）…";
  }
  void ownTextEndsAtAClause() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(FitText(text, Metrics(), kRoom), shown);
  }
};

QTEST_MAIN(StatusLineTest)
#include "status_line_test.moc"
