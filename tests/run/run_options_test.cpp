// The run options: every listing page, no duplicates, a UTF-8 result file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "harvest/worker.h"
#include "harvest/harvest_test_support.h"
#include "run/run_test_support.h"

namespace korvel {
namespace {

using korvel::testing::ReadBytes;
using korvel::testing::ScratchDir;
using korvel::testing::TestSite;

// Both ends are included, and a range that ends before it starts gives no links: Links(46, 45) is
// empty, which is how an empty listing page is made.
std::vector<std::string> Links(int from, int to) {
  std::vector<std::string> links;
  for (int i = from; i <= to; ++i) links.push_back("spot/" + std::to_string(i) + "/");
  return links;
}

class RunOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 30; ++i) site_.SetPage("/spot/" + std::to_string(i) + "/", DetailPage("店" + std::to_string(i)));
  }
  // The chosen kinds by their index in the tree: 0 genre, 1 ramen, 2 cafe.
  RunInputs Inputs(const std::vector<int>& chosen, RunOptions options) {
    // The kinds go in in the order of chosen. The journal path and resume are left at their
    // defaults, so these runs start afresh.
    RunInputs in;
    in.csv_path = scratch_ / "out.csv";
    in.site_root = site_.Root();
    in.pause_ms = 0;
    in.retry_base_ms = RetryBaseMs();  // the tests' short waits (test_environment.cpp)
    in.site_wait_base_ms = SiteWaitBaseMs();
    const std::vector<CategoryNode> tree = {{0, "", " 飲食", "gou"},
                                            {1, " 飲食", " ラーメン", "ramen"},
                                            {1, " 飲食", " カフェ", "cafe"}};
    for (int index : chosen) in.kinds.push_back(tree[static_cast<size_t>(index)]);
    in.options = options;
    return in;
  }
  RunReport Run(RunInputs in) {
    // One municipality, so the number of pairs is the number of chosen kinds. Runs in the same
    // test share out.csv, and a later one replaces it.
    RecordingHost host({"13101,東京都千代田区"});
    HarvestWorker worker(host, std::move(in));
    worker.Start();
    worker.WaitFor();
    return host.report;
  }
  // Counts line ends less the header's, which holds as long as no value contains a line break.
  int Rows() {
    const std::string csv = ReadBytes(scratch_ / "out.csv");
    return static_cast<int>(std::count(csv.begin(), csv.end(), '\n')) - 1;
  }
  int ListingRequests() {
    const auto r = site_.Requests();
    // Category and detail addresses end in a slash, so ".html" marks the listing pages. The site
    // keeps its requests for the whole test, so a caller with several runs must subtract the
    // earlier ones.
    return static_cast<int>(std::count_if(r.begin(), r.end(), [](const std::string& p) {
      return p.find(".html") != std::string::npos;
    }));
  }

  ScratchDir scratch_;
  TestSite site_;
};

TEST_F(RunOptionsTest, EveryPageWalkFollowsTheListingToItsEndOrTheCap) {
  // The longest listing below names 80 businesses, 50 more than SetUp provides.
  for (int i = 31; i <= 80; ++i) site_.SetPage("/spot/" + std::to_string(i) + "/", DetailPage("店" + std::to_string(i)));
  struct Case {
    const char* name;
    // The number the category page shows for the municipality, which need not agree with what the
    // listing pages hold.
    int count;
    int entries[4];  // of pages 1 to 4 (a full page holds 20); page 5 answers 404
    int cap;
    int rows;
    int listing_requests;
    int failed_pages;
  };
  // A page that is not full ends the walk: 20, 20 and 5 entries give 45 rows from 3 requests. When
  // the fourth page is full a fifth is asked for, and its 404 is an end, not a failure. An empty
  // third page after 40 of 60 entries is a failure.
  const Case cases[] = {
      {"ends on a page that is not full", 45, {20, 20, 5, 0}, 100, 45, 3, 0},
      {"a count lower than the listing caps nothing", 25, {20, 20, 5, 0}, 100, 45, 3, 0},
      // A category page read whole is believed: no listing page is asked for.
      {"a count of 0 is believed", 0, {20, 20, 5, 0}, 100, 0, 0, 0},
      {"a full last page: the one past it answers 404", 80, {20, 20, 20, 20}, 100, 80, 5, 0},
      {"cap of 2 pages", 80, {20, 20, 20, 20}, 2, 40, 2, 0},
      {"an empty page before the count is reached fails", 60, {20, 20, 0, 0}, 100, 40, 3, 1},
  };
  for (const auto& c : cases) {
    TestSite& site = site_;
    site.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", c.count}}));
    // The step adds the entries of the page just made before it moves on, so the order of its two
    // parts matters. Entries of 20, 20, 5 and 0 give the links 1 to 20, 21 to 40, 41 to 45 and
    // none.
    for (int page = 1, first = 1; page <= 4; first += c.entries[page - 1], ++page)
      site.SetPage("/phonebook/ramen/13101/" + std::to_string(page) + ".html",
                   ListingPage(Links(first, first + c.entries[page - 1] - 1)));
    const int before = ListingRequests();
    RunOptions options;
    options.all_pages = true;
    options.page_cap = c.cap;
    const RunReport report = Run(Inputs({1}, options));
    EXPECT_EQ(Rows(), c.rows) << c.name;
    EXPECT_EQ(ListingRequests() - before, c.listing_requests) << c.name;
    EXPECT_EQ(report.failed_pages, c.failed_pages) << c.name;
    // Every entry is accounted for, or the run is not complete.
    EXPECT_EQ(report.entries.rows, c.rows) << c.name;
    // Entries left out by the cap are not missed ones: with a cap of 2 pages, 40 of 80 are left,
    // and NotReached must still not be above 0.
    EXPECT_EQ(report.entries.NotReached() > 0, c.failed_pages > 0) << c.name;
  }
}

TEST_F(RunOptionsTest, WithoutTheOptionOnlyTheFirstPageIsRead) {
  site_.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", 25}}));
  site_.SetPage("/phonebook/ramen/13101/1.html", ListingPage(Links(1, 20)));
  // The second page exists, so its 5 entries stay unread because of the option and not because the
  // page is missing.
  site_.SetPage("/phonebook/ramen/13101/2.html", ListingPage(Links(21, 25)));
  const RunReport report = Run(Inputs({1}, RunOptions{}));
  EXPECT_EQ(Rows(), 20);
  EXPECT_EQ(ListingRequests(), 1);
  EXPECT_EQ(report.entries.listed, 25);
  // 25 counted less the 20 on the first page. The run still ends as completed.
  EXPECT_EQ(report.entries.unread, 5);
  EXPECT_EQ(report.outcome, RunOutcome::Completed);
}

TEST_F(RunOptionsTest, ABusinessListedUnderTwoKindsIsWrittenOnce) {
  site_.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", 3}}));
  site_.SetPage("/phonebook/cafe/13/", CategoryPage("cafe", {{"13101", 3}}));
  site_.SetPage("/phonebook/ramen/13101/1.html", ListingPage(Links(1, 3)));
  // The kinds list 1 to 3 and 2 to 4: four businesses in six entries, which gives the 4 and 6 rows
  // expected below.
  site_.SetPage("/phonebook/cafe/13101/1.html", ListingPage(Links(2, 4)));
  RunOptions options;
  options.no_duplicates = true;
  const RunReport report = Run(Inputs({1, 2}, options));
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(report.rows_written, 4);
  // Read before the second run, which downloads the shared businesses again and would raise the
  // count.
  const auto r = site_.Requests();
  EXPECT_EQ(std::count(r.begin(), r.end(), "/spot/2/"), 1);  // not downloaded again
  // Without the option the same run writes the two shared businesses twice.
  Run(Inputs({1, 2}, RunOptions{}));
  // Six and not ten, so the second run also began the result file anew.
  EXPECT_EQ(Rows(), 6);
}

TEST_F(RunOptionsTest, AUtf8FileKeepsWhatCp932CannotHold) {
  site_.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", 1}}));
  site_.SetPage("/phonebook/ramen/13101/1.html", ListingPage(Links(1, 1)));
  // Written out instead of using DetailPage because the kana line needs a value. The position
  // stays on the third line below the heading, where it is read.
  site_.SetPage("/spot/1/", "<html>\n<h1>Café \xf0\x9f\x8d\x9c 髙橋屋</h1>\n<p>x</p>\n<div>\n" + kPositionLine + kAddressAndMapCode +
                                "</html>\n");
  RunOptions options;
  options.encoding = CsvEncoding::Utf8;
  Run(Inputs({1}, options));
  const std::string csv = ReadBytes(scratch_ / "out.csv");
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(csv.find("\"Café \xf0\x9f\x8d\x9c 髙橋屋\",\"x\","), std::string::npos) << csv;
  // A CSV reader with the BOM stripped gets the thirteen values and the empty fourteenth.
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
      "assert rows[0][0]=='名称' and len(rows[0])==13, rows[0]\n"
      "assert rows[1][0]=='Café \\U0001F35C 髙橋屋' and len(rows[1])==14 and rows[1][13]=='', rows[1]\n";
  testing::WriteBytes(scratch_ / "check.py", script);
  // Python's assertions become the exit status, so 0 means both rows were parsed as expected. This
  // needs python3 on the path and a scratch path without a single quote.
  EXPECT_EQ(std::system(("python3 '" + (scratch_ / "check.py").string() + "' '" + (scratch_ / "out.csv").string() + "'").c_str()), 0);
  // The default file holds "?" in their place.
  Run(Inputs({1}, RunOptions{}));
  // The emoji is four bytes in UTF-8 but becomes a single "?", as does the é; 髙 exists in Cp932
  // and stays.
  EXPECT_NE(Cp932ToUtf8(ReadBytes(scratch_ / "out.csv")).find("\"Caf? ? 髙橋屋\""), std::string::npos);
}

}  // namespace
}  // namespace korvel
