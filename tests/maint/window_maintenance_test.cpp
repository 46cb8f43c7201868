// The window's two maintenance buttons: shown only in maintenance mode, kept
// apart from a run and from each other, and ending with their message.
#include <httplib.h>
#include <stdlib.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <SQLiteCpp/SQLiteCpp.h>
#include <map>
#include <mutex>
#include <thread>

#include "common/build_settings.h"
#include "common/download.h"
#include "local_site.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

using korvel::testing::FixtureSite;

void ServeTwoGenres(FixtureSite& site) {
  site.SetPage("/phonebook/",
               "<html>\n<h2><a href=\"/phonebook/g1/\">G1</a></h2>\n<h2><a href=\"/phonebook/g2/\">G2</a></h2>\n");
  site.SetPage("/phonebook/g1/", "<html>\n<li class=\"list-3\"><a href=\"/phonebook/k1a/\">K1A</a></li>\n");
  site.SetPage("/phonebook/g2/", "<html>\n<li class=\"list-3\"><a href=\"/phonebook/k2a/\">K2A</a></li>\n");
}

QStringList Rows(const ProgramFolder& folder, const char* statement) {
  SQLite::Database db((folder.Folder() / "db" / "krv_data.db").string(), SQLite::OPEN_READONLY);
  SQLite::Statement query(db, statement);
  QStringList rows;
  while (query.executeStep())
    rows << QString::fromStdString(query.getColumn(0).getString() + "|" + query.getColumn(1).getString());
  return rows;
}

const char* kCategories = "SELECT CatCode, CatName FROM T03_CATEGORY ORDER BY ID";
const char* kCities = "SELECT CityID, CityName FROM T02_CITY ORDER BY rowid";

bool HasAddressRequest(const std::vector<std::string>& requests) {
  for (const std::string& path : requests)
    if (path.rfind("/address/", 0) == 0) return true;
  return false;
}

}  // namespace

class WindowMaintenanceTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    setenv("KORVEL_MAINTENANCE", "1", 1);
    korvel::SetAreaRefreshPauseMs(0);
  }
  void cleanup() { unsetenv("KORVEL_MAINTENANCE"); }

  void buttonsAppearOnlyInMaintenanceMode_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("shown");
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("1") << QByteArray("1") << true;
  }
  void buttonsAppearOnlyInMaintenanceMode() {
    QFETCH(QByteArray, value);
    QFETCH(bool, shown);
    if (value.isNull())
      unsetenv("KORVEL_MAINTENANCE");
    else
      setenv("KORVEL_MAINTENANCE", value.constData(), 1);
    ProgramFolder folder;
    auto window = OpenWindow();
    for (QPushButton* button : {window->btnGetCtgr, window->btnGetAreas}) {
      QCOMPARE(button->isVisible(), shown);
      QCOMPARE(button->isEnabled(), shown);
    }
  }

  // While the category command runs, pending events run between pages: the
  // other command, the start button and closing the window are all held off.
  void categoryCommandRebuildsTheTableAndSaysDone() {
    ProgramFolder folder;
    FixtureSite site;
    ServeTwoGenres(site);
    korvel::SetSiteRoot(site.Root());
    MessageBoxes boxes;
    auto window = OpenWindow();
    bool start_enabled_during = true, closed_during = true;
    QTimer::singleShot(0, window.get(), [&] {
      start_enabled_during = window->btnAction->isEnabled();
      window->btnGetAreasClick();
      closed_during = window->close();
    });

    window->btnGetCtgr->click();

    QVERIFY(!start_enabled_during);
    QVERIFY(!closed_during);
    QVERIFY(window->isVisible());
    QVERIFY(!HasAddressRequest(site.Requests()));
    QCOMPARE(Rows(folder, kCategories), QStringList({"g1|G1", "k1a|K1A", "g2|G2", "k2a|K2A"}));
    QCOMPARE(boxes.shown.size(), std::size_t{1});
    QCOMPARE(boxes.shown[0].text, QStringLiteral("完了"));
    QCOMPARE(boxes.shown[0].caption, ProductTitle());
    QCOMPARE(window->lblStatus->text(), QString());
    QVERIFY(window->btnAction->isEnabled());
    QVERIFY(window->btnGetCtgr->isEnabled() && window->btnGetAreas->isEnabled());
  }

  void noCommandStartsWhileARunExists() {
    ProgramFolder folder;
    FixtureSite site;
    ServeTwoGenres(site);
    korvel::SetSiteRoot(site.Root());
    MessageBoxes boxes;
    auto window = OpenWindow();
    const QStringList before = Rows(folder, kCategories);
    window->btnCancel->setEnabled(true);  // a run exists

    window->btnGetCtgr->click();
    window->btnGetAreas->click();

    QVERIFY(site.Requests().empty());
    QVERIFY(boxes.shown.empty());
    QCOMPARE(Rows(folder, kCategories), before);
  }

  void failedPageKeepsTheTableAndNamesThePage() {
    ProgramFolder folder;
    FixtureSite site;
    for (int n = 1; n <= 47; ++n)
      site.SetPage("/address/" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "/", "");
    site.SetPage("/address/02/", "", 500);
    korvel::SetSiteRoot(site.Root());
    MessageBoxes boxes;
    auto window = OpenWindow();
    const QStringList before = Rows(folder, kCities);

    window->btnGetAreas->click();

    QCOMPARE(Rows(folder, kCities), before);
    QCOMPARE(boxes.shown.size(), std::size_t{1});
    QCOMPARE(boxes.shown[0].icon, MsgIcon::Warning);
    QVERIFY2(boxes.shown[0].text.contains(QString::fromStdString(site.Root() + "address/02/")),
             qPrintable(boxes.shown[0].text));
    QCOMPARE(window->lblStatus->text(), QStringLiteral("1/47 取得中..."));
    QVERIFY(window->btnAction->isEnabled());
  }
};

QTEST_MAIN(WindowMaintenanceTest)
#include "window_maintenance_test.moc"
