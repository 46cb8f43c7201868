/*
 * Checks how the number of entries in a municipality's listing is read from a category page, and
 * how the walk over that listing behaves. The first suite hands lines straight to
 * ScanListingCount. The others run HarvestListing against a local site and compare the requests it
 * made, the progress shown and the rows in the result file. Both table-driven suites build their
 * pages from the small line helpers, so a case differs from its neighbours in just the lines it
 * names. The remaining tests set the stop flag or close the result file to end a walk early.
 */
#include "harvest/listing_scan.h"

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "harvest/result_file.h"
#include "harvest_test_support.h"

namespace korvel {
namespace {

using testing::Framed;
using testing::Join;
using testing::Lines;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::TestSite;

// Lines of a prefecture's category page (UTF-8, as the site sends them).
std::string Row(const std::string& number) { return "      <td class=\"table-num-bg\">" + number + "</td>"; }
std::vector<std::string> Rows(int from, int to) {
  std::vector<std::string> rows;
  for (int n = from; n <= to; ++n) rows.push_back(Row(std::to_string(n)));
  return rows;
}
// The link path and the name are the same for whichever city is passed, so just the code in the
// link tells two municipalities apart. A tail lands after the closing </a>, which moves the
// bracketed count away from the end of the line.
std::string CityLine(const std::string& city, const std::string& count, const std::string& tail = "") {
  return "    <li class=\"list-3\"><a href=\"/phonebook/ramen/" + city + "/\">千代田区（" + count + "）</a>" +
         tail + "</li>";
}
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct CountCase {
  const char* name;
  std::vector<std::string> lines;
  int count;
  bool approximate;
  // Value of the stop flag before the scan begins.
  bool stop = false;
  // GoogleTest finds this through the argument's type and prints the case name in a failure
  // instead of the raw bytes of the struct.
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

// Numbered rows give a running count that is marked approximate, and the mark stays when an exact
// line follows: rows 1 to 3 and then （7） yield 7, approximate. A number cell that holds no number
// resets the count, so 1, 2, PR yields 0. The municipality's own line ends the scan even when its
// bracket is not accepted, which is why row 9 after it leaves the count at 5. With the stop flag
// already set, one line is still read, giving 1.
const CountCase kCountCases[] = {
    {"OwnLine", {"<ul>", CityLine("13101", "12"), "</ul>"}, 12, false},
    {"OwnLineWithZero", {CityLine("13101", "0")}, 0, false},
    {"NumberedRowsOnly", Rows(1, 12), 12, true},
    {"RowsThenOwnLine", Concat({Rows(1, 3), {CityLine("13101", "7")}}), 7, true},
    {"NonNumberRow", Concat({Rows(1, 2), {Row("PR")}}), 0, true},
    {"BracketTooFarFromEnd",
     Concat({Rows(1, 5), {CityLine("13101", "12", "<span class=\"sub\">ラーメン</span>")}, Rows(9, 9)}), 5, true},
    {"ThousandsSeparator", {CityLine("13101", "1,234")}, 0, false},
    {"FullWidthDigits", {CityLine("13101", "１２")}, 0, false},
    {"OtherMunicipalityPassedOver", {CityLine("13102", "3"), CityLine("13101", "8")}, 8, false},
    {"LineWithoutListClassPassedOver",
     Concat({{"<li class=\"list-2\"><a href=\"/phonebook/ramen/13101/\">千代田区（4）</a></li>"}, Rows(1, 2)}), 2,
     true},
    {"EndsAtPopularSpots", Concat({Rows(1, 4), {"  <h2 class=\"ttl\">人気スポット</h2>"}, Rows(5, 6)}), 4, true},
    {"StopRequestAfterFirstLine", Rows(1, 3), 1, true, true},
    {"NoLines", {}, 0, false},
};

class ListingCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ListingCountTest, ReadsTheCount) {
  const CountCase& c = GetParam();
  std::atomic<bool> stop{c.stop};
  const ListingCountScan scan = ScanListingCount(c.lines, "13101", "ramen", &stop);
  EXPECT_EQ(scan.count, c.count);
  EXPECT_EQ(scan.approximate, c.approximate);
}

// The case name becomes part of the test name, so it must be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, ListingCountTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines of a listing page: the entry row, then the link two lines below.
std::vector<std::string> Entry(const std::string& id) {
  return {"<tr>", "  <td class=\"table-num-bg\">" + id + "</td>", "  <td class=\"spot\">",
          "    <a href=\"/spot/" + id + "/\">店" + id + "</a>", "  </td>", "</tr>"};
}
std::vector<std::string> Entries(int count) {
  std::vector<std::string> lines = {"<table class=\"list\">"};
  for (int n = 1; n <= count; ++n) {
    const auto e = Entry("a" + std::to_string(n));
    lines.insert(lines.end(), e.begin(), e.end());
  }
  return lines;
}
const std::vector<std::string> kTableEnd = {"</table>", "<form action=\"/search\">", "</form>"};

// The walk is given just 13101 and ramen. The category page it must ask for sits under the first
// two digits of the code, 13, and the listing pages under the whole code, numbered from 1.
const std::string kCountPage = "/phonebook/ramen/13/";
const std::string kListingPage = "/phonebook/ramen/13101/1.html";
const std::string kListingPage2 = "/phonebook/ramen/13101/2.html";

struct WalkCase {
  const char* name;
  std::vector<std::string> category_page;
  std::vector<std::string> listing_page;
  int count;
  bool approximate;
  std::vector<int> status_entries;  // EntriesDone at each status-line request
  std::vector<std::string> details;  // detail pages requested, in order
  // A page short of full while the count names more: page 2 is asked once, and
  // its absence ends the listing (the count was the site's stale one).
  bool asks_next_page = false;
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
};

// Entry("after-form") has no page on the site, but a request for it would still be recorded and
// fail the comparison. In EntryRowAmongLastTwoLines the line two below the a2 row is </table>, so
// a2 yields no link and is not counted. Rows x and y are passed over in the same way, without a
// status line, and the walk goes on to a1.
const WalkCase kWalkCases[] = {
    {"CountZeroNeverFetchesTheListing", {CityLine("13101", "0")}, Concat({Entries(2), kTableEnd}), 0, false, {0}, {}},
    {"MissingCategoryPage", {}, Concat({Entries(2), kTableEnd}), 0, false, {0}, {}},
    // A count lower than the page shows caps nothing: the listing is believed.
    {"MoreRowsThanCountAreAllRead", {CityLine("13101", "2")}, Concat({Entries(4), kTableEnd}), 2, false, {1, 2, 3, 4},
     {"/spot/a1/", "/spot/a2/", "/spot/a3/", "/spot/a4/"}},
    {"FewerRowsThanCountEndAtTheForm",
     {CityLine("13101", "9")},
     Concat({Entries(2), kTableEnd, Entry("after-form")}),
     9,
     false,
     {1, 2},
     {"/spot/a1/", "/spot/a2/"},
     true},
    {"ApproximateCountFromRows", Rows(1, 3), Concat({Entries(3), kTableEnd}), 3, true, {1, 2, 3},
     {"/spot/a1/", "/spot/a2/", "/spot/a3/"}},
    {"EntryRowAmongLastTwoLines",
     {CityLine("13101", "9")},
     Concat({Entries(1), {"  <td class=\"table-num-bg\">a2</td>", "  <td class=\"spot\">"}, kTableEnd}),
     9,
     false,
     {1},
     {"/spot/a1/"},
     true},
    {"LinkLineWithoutSlashOrQuote",
     {CityLine("13101", "9")},
     Concat({{"<td class=\"table-num-bg\">x</td>", "<td>", "no link here"},
             {"<td class=\"table-num-bg\">y</td>", "<td>", "<b>closed</b>"},
             Entries(1),
             kTableEnd}),
     9,
     false,
     {1},
     {"/spot/a1/"},
     true},
};

// Not derived from ::testing::Test, because one user adds TestWithParam and the other Test; a Test
// base here as well would give each of them two.
class HarvestListingFixture {
 protected:
  HarvestListingFixture() {
    // EXPECT rather than ASSERT, since the fatal form returns from the function and cannot be used
    // in a constructor. An empty optional means the file opened.
    EXPECT_EQ(file_.Open(dir_ / "out.csv"), std::nullopt);
    ctx_.config.result_file = &file_;
    ctx_.config.site_root = site_.Root();
    ctx_.config.pause_ms = 0;
    ctx_.config.retry_base_ms = 20;  // the tests' short waits
    ctx_.config.site_wait_base_ms = 50;
    ctx_.config.stop = &stop_;
    // Records progress at the moment of each status request, so a test sees the order of counting
    // and showing: {1, 2} means each entry was counted before its line was shown.
    ctx_.hooks.show_listing_status = [this] { status_entries_.push_back(ctx_.pair.entries_done); };
    for (int n = 1; n <= 4; ++n) {
      const std::string id = "a" + std::to_string(n);
      site_.SetPage("/spot/" + id + "/", testing::WholeDetailPage(id));
    }
  }
  // Closes the file before reading it back, so call it once, after the walk. The first element is
  // the header line.
  std::vector<std::string> RowsWritten() {
    EXPECT_EQ(file_.Close(), std::nullopt);
    return Lines(ReadBytes(dir_ / "out.csv"));
  }

  // Declared before file_, so the folder is removed after the result file object is gone.
  ScratchDir dir_;
  TestSite site_;
  ResultFile file_;
  RunContext ctx_;
  std::atomic<bool> stop_{false};
  std::vector<int> status_entries_;
};

class HarvestListingTest : public HarvestListingFixture, public ::testing::TestWithParam<WalkCase> {};

TEST_P(HarvestListingTest, WalksThePairAsFarAsTheCountAndTable) {
  const WalkCase& c = GetParam();
  // An empty category_page leaves the path unset, and the site then answers 404 with an empty
  // body.
  if (!c.category_page.empty()) site_.SetPage(kCountPage, Framed(Join(c.category_page) + testing::kListEnd));
  // Served even when the count is 0, so that the count alone keeps the walk from reading it.
  site_.SetPage(kListingPage, Framed(Join(c.listing_page)));

  HarvestListing(ctx_, "13101", "ramen");

  EXPECT_EQ(ctx_.pair.listing_count, c.count);
  EXPECT_EQ(ctx_.pair.count_is_approximate, c.approximate);
  EXPECT_EQ(ctx_.pair.entries_done, static_cast<int>(c.details.size()));
  EXPECT_EQ(status_entries_, c.status_entries);
  // The exact order matters: category page, listing page, details in row order, then page 2 if the
  // entries fell short of the count.
  std::vector<std::string> requests = {kCountPage};
  if (c.count > 0) requests.push_back(kListingPage);
  requests.insert(requests.end(), c.details.begin(), c.details.end());
  if (c.asks_next_page) requests.push_back(kListingPage2);
  EXPECT_EQ(site_.Requests(), requests);
  // One line more than the details, for the header.
  EXPECT_EQ(RowsWritten().size(), 1 + c.details.size());
  EXPECT_EQ(ctx_.counters.rows_written > 0, !c.details.empty());
}

INSTANTIATE_TEST_SUITE_P(Pages, HarvestListingTest, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

class HarvestListingStopTest : public HarvestListingFixture, public ::testing::Test {};

// The entry being extracted is still counted and shown; then the walk ends.
TEST_F(HarvestListingStopTest, StopDuringADetailEndsTheWalkAfterThatEntry) {
  site_.SetPage(kCountPage, Framed(CityLine("13101", "4") + "\n" + testing::kListEnd));
  site_.SetPage(kListingPage, Framed(Join(Concat({Entries(4), kTableEnd}))));
  // The hook runs on the server's thread before the page is sent, so the flag is already set when
  // a2's page arrives. That entry still counts, giving 2, and a3 is not requested.
  site_.OnRequest("/spot/a2/", [this] { stop_ = true; });

  HarvestListing(ctx_, "13101", "ramen");

  EXPECT_EQ(ctx_.pair.entries_done, 2);
  EXPECT_EQ(status_entries_, (std::vector<int>{1, 2}));
  EXPECT_EQ(site_.Requests(), (std::vector<std::string>{kCountPage, kListingPage, "/spot/a1/", "/spot/a2/"}));
  const auto rows = RowsWritten();
  // The header and a1's row are required; whether a2's row was written is left open.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_NE(rows[1].find("\"a1\""), std::string::npos);
}

TEST_F(HarvestListingStopTest, StopBeforeTheWalkShowsOneStatusLine) {
  site_.SetPage(kCountPage, Framed(CityLine("13101", "4") + "\n" + testing::kListEnd));
  // The flag is set while the category page is being answered, so the count of 4 does not lead to
  // a listing request, and the one status line shows 0 entries.
  site_.OnRequest(kCountPage, [this] { stop_ = true; });

  HarvestListing(ctx_, "13101", "ramen");

  EXPECT_EQ(status_entries_, (std::vector<int>{0}));
  EXPECT_EQ(site_.Requests(), (std::vector<std::string>{kCountPage}));
}

TEST_F(HarvestListingStopTest, WriteFailureEndsTheWalk) {
  site_.SetPage(kCountPage, Framed(CityLine("13101", "4") + "\n" + testing::kListEnd));
  site_.SetPage(kListingPage, Framed(Join(Concat({Entries(4), kTableEnd}))));
  // Closing the file beforehand makes the first append fail.
  ASSERT_EQ(file_.Close(), std::nullopt);

  HarvestListing(ctx_, "13101", "ramen");

  EXPECT_TRUE(ctx_.counters.write_failed);
  // The entry whose row could not be written is still counted. The three requests are the category
  // page, the listing page and a1; a2 is not asked for.
  EXPECT_EQ(ctx_.pair.entries_done, 1);
  EXPECT_EQ(site_.Requests().size(), 3u);
}

}  // namespace
}  // namespace korvel
