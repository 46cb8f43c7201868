// Failed fetches roll a rebuild back; failed inserts are reported and skipped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "maint_test_support.h"
#include "refresh/area_refresh.h"
#include "refresh/category_refresh.h"

namespace korvel::testing {
namespace {

// Checks what a rebuild leaves behind when a page fails, when the database rejects a row and when
// the table cannot be emptied. The Serve helpers fill a FixtureSite with a small good site, a test
// then breaks one thing, and SQLite triggers play the failing database. A failed fetch or a failed
// emptying must leave the rows read beforehand, while a rejected insert costs only its own row and
// the rebuild still commits.
const char* kIndex =
    "<html>\n"
    "<h2><a href=\"/phonebook/g1/\">G1</a></h2>\n"
    "<h2><a href=\"/phonebook/g2/\">G2</a></h2>\n";
// The link stands on the second line because the category refresh does not examine the first line
// of a page.
const char* kGenre1 = "<html>\n<li class=\"list-3\"><a href=\"/phonebook/k1a/\">K1A</a></li>\n";
const char* kGenre2 = "<html>\n<li class=\"list-3\"><a href=\"/phonebook/k2a/\">K2A</a></li>\n";

// The marker and the link must be on consecutive lines, since the marker announces the line after
// it. There is no page header, so several results can be joined into one page with several rows.
std::string CityPage(const std::string& code, const std::string& name) {
  return "<span class=\"rb\">\n<a href=\"/address/" + code + "/\">" + name + "</a>\n";
}

// A full rebuild from these pages fetches three of them and gives four rows in this order: g1,
// k1a, g2, k2a.
void ServeCategories(FixtureSite& site) {
  site.SetPage("/phonebook/", kIndex);
  site.SetPage("/phonebook/g1/", kGenre1);
  site.SetPage("/phonebook/g2/", kGenre2);
}

// One municipality per page, with the number padded to two digits: n = 3 gives /address/03/ with
// code 03101 and name 市03.
void ServeAreas(FixtureSite& site) {
  for (int n = 1; n <= 47; ++n) {
    const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
    site.SetPage("/address/" + nn + "/", CityPage(nn + "101", "市" + nn));
  }
}

// One failing page and what the result must say about it. pages_before_failure counts good pages
// only: 2 for /phonebook/g2/ (the index and g1), 46 for /address/47/. A status of 0 means that no
// HTTP answer came.
struct FailCase {
  const char* name;
  bool categories;
  const char* failing_path;  // "" for a site that refuses every connection
  int status;
  int pages_before_failure;
  friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
};

class FailedFetch : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailedFetch, RollsBackTheWholeRebuildAndNamesThePage) {
  const FailCase& c = GetParam();
  ScratchDb scratch;
  FixtureSite site;
  c.categories ? ServeCategories(site) : ServeAreas(site);
  std::string root = site.Root();
  // This must follow the Serve helpers, so that the error answer replaces the good page. Its body
  // still holds a valid municipality link, which would show up as a row if the area refresh read
  // the page despite its status. A refusing site is an address on a port where nobody listens.
  if (*c.failing_path)
    site.SetPage(c.failing_path, "<html>\n<span class=\"rb\">\n<a href=\"/address/99999/\">err</a>\n", c.status);
  else
    root = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/";
  const char* rows = c.categories ? kCategoryRows : kCityRows;
  const std::vector<std::string> before = Rows(scratch.db_file(), rows);
  RefreshHarness harness(scratch.db_file(), root);

  const RefreshResult result = harness.Run(c.categories ? RefreshCategories : RefreshAreas);

  EXPECT_FALSE(result.committed);
  EXPECT_EQ(Rows(scratch.db_file(), rows), before);
  EXPECT_EQ(result.pages_fetched, c.pages_before_failure);
  if (*c.failing_path) {
    // The root ends in a slash and the path starts with one, so the path's own is dropped before
    // joining.
    EXPECT_EQ(result.failed_page, root + std::string(c.failing_path).substr(1));
    EXPECT_EQ(result.failed_status, c.status);
    // Nothing is fetched after the failing page.
    EXPECT_EQ(site.Requests().back(), c.failing_path);
  } else {
    // A refused connection already stops the first page each refresh asks for. With no HTTP status
    // to report, the reason is in failure.kind.
    EXPECT_EQ(result.failed_page, root + (c.categories ? "phonebook/" : "address/01/"));
    EXPECT_EQ(result.failed_status, 0);
    EXPECT_EQ(result.failure.kind, DownloadError::Refused);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FailedFetch,
    ::testing::Values(FailCase{"CategoryIndex404", true, "/phonebook/", 404, 0},
                      FailCase{"SecondGenrePage500", true, "/phonebook/g2/", 500, 2},
                      FailCase{"CategorySiteRefused", true, "", 0, 0},
                      FailCase{"ThirdAddressPage500", false, "/address/03/", 500, 2},
                      FailCase{"LastAddressPage404", false, "/address/47/", 404, 46},
                      FailCase{"AreaSiteRefused", false, "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The database turns away one row; the statement goes to the diagnostic output
// and every other row still arrives.
TEST(FailedInsert, CategoryGenreRowIsReportedAndItsKindsStillFollow) {
  ScratchDb scratch;
  FixtureSite site;
  ServeCategories(site);
  // RAISE(ABORT) undoes only the rejected statement and leaves the transaction open, which is what
  // lets the later inserts go on.
  Exec(scratch.db_file(),
       "CREATE TRIGGER reject_g1 BEFORE INSERT ON T03_CATEGORY WHEN NEW.CatCode = 'g1' "
       "BEGIN SELECT RAISE(ABORT, 'rejected'); END");
  RefreshHarness harness(scratch.db_file(), site.Root());

  const RefreshResult result = harness.Run(RefreshCategories);

  ASSERT_TRUE(result.committed);
  // K1A stays although its genre row is missing: a kind's insert does not depend on the genre's.
  EXPECT_EQ(Rows(scratch.db_file(), kCategoryRows), (std::vector<std::string>{"k1a|K1A", "g2|G2", "k2a|K2A"}));
  EXPECT_EQ(harness.diagnostics,
            std::vector<std::string>{"INSERT INTO T03_CATEGORY (CatCode, CatName) VALUES ('g1', 'G1')"});
  EXPECT_EQ(result.failed_inserts, 1);
  EXPECT_EQ(result.rows_inserted, 3);
  // The genre counter grows also for the rejected genre.
  EXPECT_EQ(harness.statuses[0], "1カテゴリ情報 取得中...");
}

TEST(FailedInsert, MunicipalityRowIsReportedToStandardErrorByDefault) {
  ScratchDb scratch;
  FixtureSite site;
  ServeAreas(site);
  // Replaces the page for area 2 with one of two rows. The site then names 46 + 2 = 48
  // municipalities, and one rejection leaves the 47 expected below.
  site.SetPage("/address/02/", CityPage("02101", "青'森") + CityPage("02202", "弘前市"));
  // Inside the SQL string the doubled quote is a single one, so the trigger rejects a name that
  // contains an apostrophe.
  Exec(scratch.db_file(),
       "CREATE TRIGGER reject_quote BEFORE INSERT ON T02_CITY WHEN NEW.CityName LIKE '%''%' "
       "BEGIN SELECT RAISE(ABORT, 'rejected'); END");
  RefreshHarness harness(scratch.db_file(), site.Root());
  harness.context().hooks.diagnostic = nullptr;  // the debugger output: standard error here

  ::testing::internal::CaptureStderr();
  const RefreshResult result = harness.Run(RefreshAreas);
  const std::string err = ::testing::internal::GetCapturedStderr();

  ASSERT_TRUE(result.committed);
  // The apostrophe is doubled in the statement, so 青'森 is written as '青''森'. The area is a plain
  // number, while the city code is quoted text and keeps its leading zero.
  EXPECT_EQ(err, "INSERT INTO T02_CITY (AreaID, CityID, CityName) VALUES (2, '02101', '青''森')\n");
  EXPECT_EQ(result.failed_inserts, 1);
  EXPECT_EQ(result.rows_inserted, 47);
  const std::vector<std::string> rows = Rows(scratch.db_file(), kCityRows);
  ASSERT_EQ(rows.size(), 47u);
  // Area 1 has one row, so index 1 is the first row of area 2: the one after the rejected 02101.
  EXPECT_EQ(rows[1], "2|02202|弘前市");
}

TEST(FailedEmptying, PropagatesBeforeAnyPageAndLeavesTheTable) {
  ScratchDb scratch;
  FixtureSite site;
  ServeCategories(site);
  // SQLite fires the trigger once per deleted row, so it blocks the emptying only if the table
  // holds rows to begin with.
  Exec(scratch.db_file(),
       "CREATE TRIGGER keep BEFORE DELETE ON T03_CATEGORY BEGIN SELECT RAISE(ABORT, 'kept'); END");
  const std::vector<std::string> before = Rows(scratch.db_file(), kCategoryRows);
  RefreshHarness harness(scratch.db_file(), site.Root());

  // Unlike a failed page, this leaves Run as an exception and gives no RefreshResult. The empty
  // request list below shows that the table is emptied before the first fetch.
  EXPECT_THROW(harness.Run(RefreshCategories), DbError);

  EXPECT_EQ(Rows(scratch.db_file(), kCategoryRows), before);
  EXPECT_TRUE(site.Requests().empty());
}

}  // namespace
}  // namespace korvel::testing
