// The window's two maintenance buttons: shown only in maintenance mode, kept
// apart from a run and from each other, and ending with their message.
#include <httplib.h>
#include <stdlib.h>

#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <SQLiteCpp/SQLiteCpp.h>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "common/build_settings.h"
#include "common/download.h"
#include "local_server.h"
#include "local_site.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

using korvel::testing::FixtureSite;

// Clicks the maintenance buttons of a real window and checks what the window, the database in its
// program folder and a local site show afterwards. The rebuild tests set the site root before they
// click. Since the work runs on another thread, they wait with QTRY_VERIFY, which keeps the event
// loop turning, until the window is no longer busy, and only then read tables and messages.
void ServeTwoGenres(FixtureSite& site) {
  site.SetPage("/phonebook/",
               "<html>\n<h2><a href=\"/phonebook/g1/\">G1</a></h2>\n<h2><a href=\"/phonebook/g2/\">G2</a></h2>\n");
  site.SetPage("/phonebook/g1/", "<html>\n<li class=\"list-3\"><a href=\"/phonebook/k1a/\">K1A</a></li>\n");
  site.SetPage("/phonebook/g2/", "<html>\n<li class=\"list-3\"><a href=\"/phonebook/k2a/\">K2A</a></li>\n");
}

// Reads through a connection of its own, so it sees only what a rebuild has committed. Each row
// becomes its first two columns joined by a bar, such as "g1|G1".
QStringList Rows(const ProgramFolder& folder, const char* statement) {
  SQLite::Database db((folder.Folder() / "db" / "krv_data.db").string(), SQLite::OPEN_READONLY);
  SQLite::Statement query(db, statement);
  QStringList rows;
  while (query.executeStep())
    rows << QString::fromStdString(query.getColumn(0).getString() + "|" + query.getColumn(1).getString());
  return rows;
}

// The fixed order is needed because the tests compare whole lists; for categories it also shows
// each kind after its genre.
const char* kCategories = "SELECT CatCode, CatName FROM T03_CATEGORY ORDER BY ID";
const char* kCities = "SELECT CityID, CityName FROM T02_CITY ORDER BY rowid";

// Tells whether an area refresh reached the site, since the category refresh asks only for
// /phonebook/ pages. rfind with position 0 tests for a prefix.
bool HasAddressRequest(const std::vector<std::string>& requests) {
  for (const std::string& path : requests)
    if (path.rfind("/address/", 0) == 0) return true;
  return false;
}

}  // namespace

class WindowMaintenanceTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and each data row. The pause is set again here
  // because one test raises it and the setting outlives that test.
  void init() {
    setenv("KORVEL_MAINTENANCE", "1", 1);
    korvel::SetAreaRefreshPauseMs(0);
  }
  // Runs after a failed test too, so the mode never leaks into the next one.
  void cleanup() { unsetenv("KORVEL_MAINTENANCE"); }

  void buttonsAppearOnlyInMaintenanceMode_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("shown");
    // A null QByteArray stands for a variable that is not set at all, which differs from one set
    // to "0".
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("1") << QByteArray("1") << true;
  }
  void buttonsAppearOnlyInMaintenanceMode() {
    QFETCH(QByteArray, value);
    QFETCH(bool, shown);
    // init has already set the variable to "1", so the unset case must remove it. This has to
    // happen before the window is opened.
    if (value.isNull())
      unsetenv("KORVEL_MAINTENANCE");
    else
      setenv("KORVEL_MAINTENANCE", value.constData(), 1);
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    for (QPushButton* button : {Ui(*window).refreshKindsButton, Ui(*window).refreshAreasButton}) {
      QCOMPARE(button->isVisible(), shown);
      QCOMPARE(button->isEnabled(), shown);
    }
  }

  // The rebuild runs on the controller's thread: meanwhile the window answers,
  // keeps the other command, the start button and closing the window off, and
  // says at the end that the new lists show after a restart.
  void categoryCommandRebuildsTheTableAndSaysDone() {
    ProgramFolder folder;
    FixtureSite site;
    ServeTwoGenres(site);
    korvel::SetSiteRoot(site.Root());
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);

    Ui(*window).refreshKindsButton->click();
    // These checks follow the click directly, before the wait below lets the event loop turn.
    // close() returns false when the window refuses to close.
    QVERIFY(Refresh(*window).running());
    QVERIFY(!Ui(*window).startButton->isEnabled());
    QVERIFY(!Ui(*window).refreshAreasButton->isEnabled());
    QVERIFY(Ui(*window).cancelButton->isEnabled());
    QVERIFY(!window->close());
    QTRY_VERIFY_WITH_TIMEOUT(!Busy(*window), 30000);

    QVERIFY(window->isVisible());
    // The first check shows that the click started only the category refresh; the table must then
    // hold exactly the four rows the site names, with none of the old ones left.
    QVERIFY(!HasAddressRequest(site.Requests()));
    QCOMPARE(Rows(folder, kCategories), QStringList({"g1|G1", "k1a|K1A", "g2|G2", "k2a|K2A"}));
    QCOMPARE(desktop.shown.size(), std::size_t{1});
    QCOMPARE(desktop.shown[0].text, QStringLiteral("完了"));
    QCOMPARE(desktop.shown[0].caption, ProductTitle());
    QVERIFY2(desktop.shown[0].details.contains(QStringLiteral("再起動")), qPrintable(desktop.shown[0].details));
    QVERIFY(Ui(*window).startButton->isEnabled());
    QVERIFY(Ui(*window).refreshKindsButton->isEnabled() && Ui(*window).refreshAreasButton->isEnabled());
    QVERIFY(!Ui(*window).cancelButton->isEnabled());
  }

  // The cancel button ends a rebuild between pages; the table stays as it was.
  void cancelEndsTheRebuildAndKeepsTheTable() {
    ProgramFolder folder;
    FixtureSite site;
    for (int n = 1; n <= 47; ++n)
      site.SetPage("/address/" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "/", "");
    korvel::SetSiteRoot(site.Root());
    // With 100 ms between pages, all 47 take more than four seconds, which leaves time for the
    // cancel to land midway.
    korvel::SetAreaRefreshPauseMs(100);
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    const QStringList before = Rows(folder, kCities);

    Ui(*window).refreshAreasButton->click();
    // A second request proves that the rebuild is past its first page and really under way when it
    // is cancelled.
    QTRY_VERIFY_WITH_TIMEOUT(site.Requests().size() >= 2, 30000);
    Ui(*window).cancelButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Busy(*window), 30000);

    QVERIFY(site.Requests().size() < 47);
    QCOMPARE(Rows(folder, kCities), before);
    // A cancel is reported in the status line only, with no message to dismiss.
    QVERIFY(desktop.shown.empty());
    QCOMPARE(Ui(*window).statusLabel->text(), QStringLiteral("更新を取り消しました。表は元のままです。"));
    QVERIFY(Ui(*window).startButton->isEnabled());
  }

  // A page that stalls does not hold the cancel back: it ends the download.
  void cancelEndsAStalledPage() {
    ProgramFolder folder;
    // The handler uses these by reference on the server's thread. Declared before the site, they
    // are destroyed after it, so the handler cannot outlive them.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false, asked = false;
    korvel::testing::LocalServer site;
    site.routes().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex);
      asked = true;
      // The wait gives the mutex up while it sleeps; otherwise page_asked and the release below
      // would block until the page's time ran out.
      released.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
      res.set_content("", "text/html");
    });
    site.Start();
    korvel::SetSiteRoot(site.Root());
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    const QStringList before = Rows(folder, kCities);

    Ui(*window).refreshAreasButton->click();
    const auto page_asked = [&] {
      std::lock_guard lock(mutex);
      return asked;
    };
    QTRY_VERIFY_WITH_TIMEOUT(page_asked(), 30000);
    Ui(*window).cancelButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Busy(*window), 10000);  // long before the page's 60 s

    {
      // The flag changes under the mutex, so the handler cannot miss the notification between
      // testing the flag and going to sleep.
      std::lock_guard lock(mutex);
      release = true;
    }
    released.notify_all();
    QCOMPARE(Rows(folder, kCities), before);
    QVERIFY(desktop.shown.empty());
    QCOMPARE(Ui(*window).statusLabel->text(), QStringLiteral("更新を取り消しました。表は元のままです。"));
  }

  void noCommandStartsWhileAnotherRuns() {
    ProgramFolder folder;
    FixtureSite site;
    ServeTwoGenres(site);
    korvel::SetSiteRoot(site.Root());
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);

    Ui(*window).refreshKindsButton->click();
    Ui(*window).refreshAreasButton->click();  // disabled while the first runs
    QTRY_VERIFY_WITH_TIMEOUT(!Busy(*window), 30000);

    // click() on a disabled button does nothing, so there is no address request and only the first
    // command's message appears. A second command that was merely queued would show up in both
    // checks.
    QVERIFY(!HasAddressRequest(site.Requests()));
    QCOMPARE(desktop.shown.size(), std::size_t{1});
  }

  void failedPageKeepsTheTableAndNamesThePage() {
    ProgramFolder folder;
    FixtureSite site;
    for (int n = 1; n <= 47; ++n)
      site.SetPage("/address/" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "/", "");
    // Set after the loop, so it replaces the blank page. Page 1 succeeds first, which puts the
    // failure in the middle of a rebuild.
    site.SetPage("/address/02/", "", 500);
    korvel::SetSiteRoot(site.Root());
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    const QStringList before = Rows(folder, kCities);

    Ui(*window).refreshAreasButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Busy(*window), 30000);

    QCOMPARE(Rows(folder, kCities), before);
    QCOMPARE(desktop.shown.size(), std::size_t{1});
    // Unlike a cancel, a failure raises a message: a warning whose text holds the full address of
    // the page, the site root followed by address/02/.
    QCOMPARE(desktop.shown[0].icon, MsgIcon::Warning);
    QVERIFY2(desktop.shown[0].text.contains(QString::fromStdString(site.Root() + "address/02/")),
             qPrintable(desktop.shown[0].text));
    QVERIFY(Ui(*window).startButton->isEnabled());
  }
};

// Supplies main with an application object and runs the slots. The class with Q_OBJECT is defined
// in a source file, not a header, so its generated code must be included after it; without that
// the program does not link.
QTEST_MAIN(WindowMaintenanceTest)
#include "window_maintenance_test.moc"
