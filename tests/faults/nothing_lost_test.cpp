// Whatever the site does (an outage, pages that fail for good, answers that
// are no page), a run ends with every listed business in the file, or says
// which pages are missing and keeps a journal that a resume completes.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/page_lines.h"
#include "demo/demo_test_support.h"
#include "faults/fault_test_support.h"
#include "harvest/harvest_test_support.h"
#include "harvest/listing_scan.h"
#include "harvest/run_journal.h"

namespace korvel {
namespace {

using testing::DemoRunInputs;
using testing::DemoSite;
using testing::DemoWorkList;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::SameRoot;
using testing::ScratchDir;
using testing::SortedRows;

class NothingLostTest : public ::testing::Test {
 protected:
  RunInputs Inputs(const DemoSite& site, const std::filesystem::path& csv) const {
    RunInputs in = DemoRunInputs(site.Root(), dir_.path());
    in.csv_path = csv;
    in.journal_path = JournalPathFor(csv);
    in.retry_base_ms = 1;
    in.site_wait_base_ms = 50;  // waits of 50 ms growing to 300 ms; a minute of limit is 300 ms
    return in;
  }

  RunReport Run(const DemoSite& site, const std::filesystem::path& csv, bool resume = false,
                int wait_for_site_minutes = 60) {
    RecordingHost host(DemoWorkList());
    RunInputs in = Inputs(site, csv);
    in.resume = resume;
    in.options.wait_for_site_minutes = wait_for_site_minutes;
    return testing::RunToEnd(host, std::move(in));
  }

  // The bytes of one uninterrupted run against a healthy site.
  const std::string& Uninterrupted() {
    if (uninterrupted_.empty()) {
      DemoSite healthy;
      const std::filesystem::path csv = dir_.path() / "uninterrupted.csv";
      EXPECT_EQ(Run(healthy, csv).outcome, RunOutcome::Completed);
      uninterrupted_ = ReadBytes(csv);
    }
    return uninterrupted_;
  }

  // The second detail link the listing of (city, kind) names, as a request path.
  static std::string DetailPath(const DemoSite& site, const std::string& city, const std::string& kind) {
    const PageLines lines(site.Get("phonebook/" + kind + "/" + city + "/1.html").body);
    std::vector<std::string> links;
    WalkListingPage(lines, 1000, [&links](const std::string& link) {
      links.push_back(link);
      return true;
    }, nullptr);
    return links.size() > 1 ? "/" + links[1] : "/";
  }

  ScratchDir dir_;
  std::string uninterrupted_;
};

// An outage in the middle of a run is waited out, whatever its length, and
// the file is the uninterrupted run's, byte for byte, with no resume.
TEST_F(NothingLostTest, OutagesAreWaitedOutWithoutLosingARow) {
  for (const int outage_ms : {300, 2000, 6000}) {
    demo::ServerOptions options;
    options.outage_after = 12;
    options.outage_ms = outage_ms;
    DemoSite site(options);
    const std::filesystem::path csv = dir_.path() / ("outage" + std::to_string(outage_ms) + ".csv");
    const RunReport report = Run(site, csv);
    EXPECT_EQ(report.outcome, RunOutcome::Completed) << outage_ms;
    EXPECT_EQ(report.failed_pages, 0) << outage_ms;
    EXPECT_TRUE(SameRoot(ReadBytes(csv)) == SameRoot(Uninterrupted())) << outage_ms;
    EXPECT_FALSE(std::filesystem::exists(JournalPathFor(csv))) << outage_ms;
  }
}

// Past the limit the run ends as unreachable and keeps its journal; once the
// site is back, a resume gives the uninterrupted run's rows.
TEST_F(NothingLostTest, AnOutagePastTheLimitEndsUnreachableAndResumes) {
  const std::filesystem::path csv = dir_.path() / "away.csv";
  int port = 0;
  for (const int limit_minutes : {0, 1}) {
    demo::ServerOptions options;
    options.outage_after = 12;
    options.outage_ms = 60'000;
    DemoSite away(options);
    port = away.port();
    const RunReport report = Run(away, csv, false, limit_minutes);
    EXPECT_EQ(report.outcome, RunOutcome::Unreachable) << limit_minutes;
    EXPECT_FALSE(report.unreachable_address.empty());
    EXPECT_TRUE(std::filesystem::exists(JournalPathFor(csv)));
    if (limit_minutes == 0) {
      std::filesystem::remove(JournalPathFor(csv));
      std::filesystem::remove(csv);
    }
  }
  DemoSite back({}, testing::ShippedDb(), port);
  const RunReport resumed = Run(back, csv, true);
  EXPECT_EQ(resumed.outcome, RunOutcome::Completed);
  EXPECT_TRUE(SortedRows(ReadBytes(csv)) == SortedRows(Uninterrupted()));
  EXPECT_FALSE(std::filesystem::exists(JournalPathFor(csv)));
}

// A category, a listing and a detail page that never answer: the run names all
// three with their kind and pair, is incomplete, and a resume after the site
// recovers fetches exactly what is missing.
TEST_F(NothingLostTest, PagesFailingForGoodAreNamedAndResumed) {
  int port = 0;
  const std::filesystem::path csv = dir_.path() / "broken.csv";
  {
    DemoSite probe;
    demo::ServerOptions options;
    options.broken_paths = {"/phonebook/sushi/13/", "/phonebook/ramen/13102/1.html",
                            DetailPath(probe, "13101", "ramen")};
    DemoSite broken(options);
    port = broken.port();
    const RunReport report = Run(broken, csv);
    EXPECT_EQ(report.outcome, RunOutcome::Incomplete);
    ASSERT_EQ(report.failed_page_list.size(), 3u);
    std::multiset<PageKind> kinds;
    for (const FailedPage& page : report.failed_page_list) {
      kinds.insert(page.kind);
      EXPECT_FALSE(page.pair_label.empty());
    }
    EXPECT_EQ(kinds, (std::multiset<PageKind>{PageKind::Category, PageKind::Listing, PageKind::Detail}));
    EXPECT_EQ(report.open_pairs, 4);  // every pair of the run lost a page
    EXPECT_GT(report.rows_written, 0);
    ASSERT_TRUE(std::filesystem::exists(JournalPathFor(csv)));
    const auto journal = ReadJournal(JournalPathFor(csv));
    ASSERT_TRUE(journal);
    EXPECT_TRUE(journal->completed_pairs.empty());
  }
  DemoSite healthy({}, testing::ShippedDb(), port);
  const RunReport resumed = Run(healthy, csv, true);
  EXPECT_EQ(resumed.outcome, RunOutcome::Completed);
  EXPECT_EQ(resumed.rows_in_file, static_cast<int>(SortedRows(Uninterrupted()).size()));
  EXPECT_TRUE(SortedRows(ReadBytes(csv)) == SortedRows(Uninterrupted()));
}

// An answer that cannot be a page is a failed try: tried again, it gives the
// page, and the file is the uninterrupted run's.
TEST_F(NothingLostTest, AnswersThatAreNoPageAreTriedAgain) {
  DemoSite probe;
  const std::string detail = DetailPath(probe, "13102", "sushi");
  const std::string listing = "/phonebook/ramen/13102/1.html";
  const std::string category = "/phonebook/sushi/13/";
  const struct {
    const char* name;
    std::set<std::string> empty_once, nul_once;
  } cases[] = {
      {"empty answers", {detail, listing, category}, {}},
      {"zero-byte answers", {}, {detail, listing, category}},
  };
  for (const auto& c : cases) {
    demo::ServerOptions options;
    options.empty_once_paths = c.empty_once;
    options.nul_once_paths = c.nul_once;
    DemoSite site(options);
    const std::filesystem::path csv = dir_.path() / (std::string(c.name) + ".csv");
    const RunReport report = Run(site, csv);
    EXPECT_EQ(report.outcome, RunOutcome::Completed) << c.name;
    EXPECT_EQ(report.failed_pages, 0) << c.name;
    EXPECT_TRUE(SameRoot(ReadBytes(csv)) == SameRoot(Uninterrupted())) << c.name;
  }
}

// The command line says the same: its own exit code, the summary's outcome, and
// --failed naming each page once with its kind and pair.
TEST_F(NothingLostTest, TheCommandLineNamesEveryMissingPage) {
  DemoSite probe;
  demo::ServerOptions options;
  const std::string detail = DetailPath(probe, "13101", "ramen");
  options.broken_paths = {"/phonebook/sushi/13/", "/phonebook/ramen/13102/1.html", detail};
  DemoSite broken(options);
  const std::filesystem::path failed = dir_.path() / "failed.txt";
  const testing::CommandResult r = testing::RunCommand(
      "KORVEL_RETRY_BASE_MS=1 '" + std::string(KORVEL_BIN_DIR) + "/korvel-cli' harvest --pause 0 --site " +
      broken.Root() + " --out '" + (dir_.path() / "cli.csv").string() + "' --failed '" + failed.string() +
      "' --pref 13 --city 千代田区 --city 中央区 --kind ramen --kind sushi 2>/dev/null");
  EXPECT_EQ(r.exit_code, 6) << r.out;
  EXPECT_NE(r.out.find("outcome: incomplete\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("failed pages: 3 (category 1, listing 1, detail 1)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pairs left for --resume: 4\n"), std::string::npos) << r.out;
  const std::vector<std::string> lines = testing::Lines(ReadBytes(failed));
  ASSERT_EQ(lines.size(), 3u) << ReadBytes(failed);
  const std::string root = broken.Root().substr(0, broken.Root().size() - 1);
  EXPECT_EQ(lines[0].rfind(root + detail + "\tdetail\t東京都千代田区 / グルメ > ラーメン\t", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(root + "/phonebook/sushi/13/\tcategory\t東京都千代田区 / グルメ > 寿司\t", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind(root + "/phonebook/ramen/13102/1.html\tlisting\t東京都中央区 / グルメ > ラーメン\t", 0), 0u)
      << lines[2];
}

// The command line's harvest waits for a site that stopped answering as its
// settings say, as listing and counts do: the first check after 1 s, not the
// 10 s a run without the setting waits.
TEST_F(NothingLostTest, TheCommandLineWaitsForTheSiteAsItsSettingsSay) {
  demo::ServerOptions options;
  options.outage_after = 3;  // the first detail page
  options.outage_ms = 300;
  DemoSite site(options);
  const std::filesystem::path errors = dir_.path() / "err.txt";
  const testing::CommandResult r = testing::RunCommand(
      "KORVEL_RETRY_BASE_MS=1 KORVEL_SITE_WAIT_MS=1000 '" + std::string(KORVEL_BIN_DIR) +
      "/korvel-cli' harvest --pause 0 --site " + site.Root() + " --out '" + (dir_.path() / "cli.csv").string() +
      "' --pref 13 --city 千代田区 --kind ramen 2>'" + errors.string() + "'");
  EXPECT_EQ(r.exit_code, 0) << r.out << ReadBytes(errors);
  EXPECT_NE(ReadBytes(errors).find("the site stopped answering; waiting for it (0s so far, next check in 1s)"),
            std::string::npos)
      << ReadBytes(errors);
}

}  // namespace
}  // namespace korvel
