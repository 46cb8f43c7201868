// A site that answers 200 with a page that is not the one asked for (a
// maintenance notice, a login page, an access-limit page, another business's
// page): no row, no count and no listing end comes from it. The run either
// waits it out with the uninterrupted file or ends naming what is missing,
// with a journal that a resume completes.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/page_lines.h"
#include "demo/demo_test_support.h"
#include "faults/fault_test_support.h"
#include "harvest/harvest_test_support.h"
#include "harvest/listing_scan.h"
#include "harvest/page_fetch.h"
#include "harvest/run_journal.h"
#include "site/site_pages.h"

namespace korvel {
namespace {

using demo::WallKind;
using testing::DemoSite;
using testing::ReadBytes;
using testing::SameRoot;
using testing::ScratchDir;
using testing::SortedRows;

class WallPagesTest : public ::testing::Test {
 protected:
  RunReport Run(const DemoSite& site, const std::filesystem::path& csv, bool all_pages, bool resume = false,
                int wait_for_site_minutes = 60) {
    testing::RecordingHost host(testing::DemoWorkList());
    RunInputs in = testing::DemoRunInputs(site.Root(), dir_.path());
    in.csv_path = csv;
    in.journal_path = JournalPathFor(csv);
    in.retry_base_ms = 1;
    in.site_wait_base_ms = 50;  // waits of 50 ms growing to 300 ms; a minute of limit is 300 ms
    in.resume = resume;
    in.options.all_pages = all_pages;
    in.options.wait_for_site_minutes = wait_for_site_minutes;
    return testing::RunToEnd(host, std::move(in));
  }

  // The bytes of one uninterrupted run against a healthy site.
  const std::string& Uninterrupted(bool all_pages) {
    std::string& bytes = uninterrupted_[all_pages];
    if (bytes.empty()) {
      DemoSite healthy;
      const std::filesystem::path csv = dir_.path() / (all_pages ? "whole-all.csv" : "whole.csv");
      EXPECT_EQ(Run(healthy, csv, all_pages).outcome, RunOutcome::Completed);
      bytes = ReadBytes(csv);
    }
    return bytes;
  }

  // Each row of the file is a row of the uninterrupted run: none came from a wrong page.
  void ExpectOnlyTrueRows(const std::string& file_bytes, bool all_pages, const std::string& label) {
    const std::vector<std::string> whole = SortedRows(Uninterrupted(all_pages));
    const std::set<std::string> known(whole.begin(), whole.end());
    for (const std::string& row : SortedRows(file_bytes)) EXPECT_TRUE(known.count(row)) << label << ": " << row;
  }

  ScratchDir dir_;
  std::map<bool, std::string> uninterrupted_;
};

// The detail links a listing page names, as request paths.
std::vector<std::string> DetailPaths(const DemoSite& site, const std::string& listing_path) {
  const PageLines lines(site.Get(listing_path.substr(1)).body);
  std::vector<std::string> paths;
  WalkListingPage(lines, 1000, [&paths](const std::string& link) {
    paths.push_back("/" + link);
    return true;
  }, nullptr);
  return paths;
}

// The first listing of the run with a second page.
std::string SecondListingPage(const DemoSite& site) {
  for (const char* city : {"13101", "13102"})
    for (const char* kind : {"ramen", "sushi"}) {
      const std::string path = std::string("/phonebook/") + kind + "/" + city + "/2.html";
      if (site.Get(path.substr(1)).status == 200) return path;
    }
  return {};
}

struct Place {
  const char* name;
  std::string path;  // walled from the first request; empty: every path from request 12 on
  PageKind kind = PageKind::Detail;
  bool all_pages = false;
  int open_pairs = 1;
};

// (notice, login, access limit) x (category page, first listing page, a later
// listing page, detail page, every page including the known-good one).
TEST_F(WallPagesTest, AWallAnywhereGivesNoRowAndLeavesItsPairToResume) {
  DemoSite probe;
  const std::string later_listing = SecondListingPage(probe);
  ASSERT_FALSE(later_listing.empty());
  const std::vector<Place> places = {
      {"category", "/phonebook/sushi/13/", PageKind::Category, false, 2},
      {"first listing page", "/phonebook/ramen/13102/1.html", PageKind::Listing},
      {"later listing page", later_listing, PageKind::Listing, true},
      {"detail", DetailPaths(probe, "/phonebook/sushi/13102/1.html").at(1), PageKind::Detail},
      {"known-good page", "", PageKind::Detail},
  };
  for (const WallKind wall : {WallKind::Notice, WallKind::Login, WallKind::AccessLimit}) {
    for (const Place& place : places) {
      const std::string label = std::string(demo::WallKindName(wall)) + " on " + place.name;
      const std::filesystem::path csv = dir_.path() / (label + ".csv");
      int port = 0;
      {
        demo::ServerOptions options;
        if (place.path.empty()) {
          options.notice_after = 12;
          options.notice_ms = 600'000;
          options.notice_kind = wall;
        } else {
          options.walls = {{wall, place.path}};
        }
        options.bare_walls = wall == WallKind::Login;  // one wall without the site's layout
        DemoSite walled(options);
        port = walled.port();
        const RunReport report = Run(walled, csv, place.all_pages, false, 1);
        if (place.path.empty()) {
          EXPECT_EQ(report.outcome, RunOutcome::Unreachable) << label;
          EXPECT_EQ(report.unreachable_reason, UnreachableReason::PagesNotKnown) << label;
        } else {
          EXPECT_EQ(report.outcome, RunOutcome::Incomplete) << label;
          ASSERT_EQ(report.failed_page_list.size(), 1u) << label;
          EXPECT_EQ(report.failed_page_list[0].failure.kind, PageFailureKind::NotOfKind) << label;
          EXPECT_EQ(report.failed_page_list[0].failure.expected, place.kind) << label;
          EXPECT_EQ(report.failed_page_list[0].address, walled.Root() + place.path.substr(1)) << label;
        }
        EXPECT_GE(report.open_pairs, place.open_pairs) << label;
        EXPECT_TRUE(std::filesystem::exists(JournalPathFor(csv))) << label;
        ExpectOnlyTrueRows(ReadBytes(csv), place.all_pages, label);
      }
      DemoSite healthy({}, testing::ShippedDb(), port);
      EXPECT_EQ(Run(healthy, csv, place.all_pages, true).outcome, RunOutcome::Completed) << label;
      EXPECT_TRUE(SortedRows(ReadBytes(csv)) == SortedRows(Uninterrupted(place.all_pages))) << label;
    }
  }
}

// A maintenance window of notice pages in the middle of a run is waited out
// like an outage: the file is the uninterrupted run's, with no resume.
TEST_F(WallPagesTest, AMaintenanceWindowIsWaitedOut) {
  demo::ServerOptions options;
  options.notice_after = 12;
  options.notice_ms = 1500;
  DemoSite site(options);
  const std::filesystem::path csv = dir_.path() / "window.csv";
  const RunReport report = Run(site, csv, false);
  EXPECT_EQ(report.outcome, RunOutcome::Completed);
  EXPECT_EQ(report.failed_pages, 0);
  EXPECT_TRUE(SameRoot(ReadBytes(csv)) == SameRoot(Uninterrupted(false)));
  EXPECT_FALSE(std::filesystem::exists(JournalPathFor(csv)));
}

// A detail link redirected to another business's page writes nothing under the
// first address; a redirect that only adds the final "/" is the same page.
TEST_F(WallPagesTest, ADetailPageIsThePageOfTheBusinessAskedFor) {
  DemoSite probe;
  const std::string redirected = DetailPaths(probe, "/phonebook/ramen/13101/1.html").at(0);
  demo::ServerOptions options;
  options.redirected_paths = {redirected};
  DemoSite site(options);
  const std::filesystem::path csv = dir_.path() / "redirect.csv";
  const RunReport report = Run(site, csv, false);
  EXPECT_EQ(report.outcome, RunOutcome::Incomplete);
  ASSERT_EQ(report.failed_page_list.size(), 1u);
  EXPECT_EQ(report.failed_page_list[0].failure.kind, PageFailureKind::RedirectedElsewhere);
  EXPECT_NE(report.failed_page_list[0].failure.other_address, "");
  const std::string bytes = ReadBytes(csv);
  EXPECT_EQ(bytes.find(site.Root() + redirected.substr(1) + "\""), std::string::npos);
  ExpectOnlyTrueRows(bytes, false, "redirect");

  testing::LocalServer slash;
  const std::string page = probe.Get(redirected.substr(1)).body;
  slash.routes().Get("/spot/1", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/spot/1/"); });
  slash.routes().Get("/spot/1/", [&page](const httplib::Request&, httplib::Response& res) {
    res.set_content(page, "text/html");
  });
  slash.Start();
  RunContext ctx;
  ctx.config.pause_ms = 0;
  ctx.config.retry_base_ms = 20;  // the tests' short waits
  ctx.config.site_wait_base_ms = 50;
  EXPECT_FALSE(FetchPage(ctx, slash.Root() + "spot/1", PageKind::Detail).empty());
  EXPECT_EQ(ctx.counters.failed_downloads, 0);
}

// The command line says why the run ended: the site's pages are not as Korvel
// knows them (here from the run's first page on), exit code 3. A run that read
// no page of the site leaves neither file nor journal, and offers no resume.
TEST_F(WallPagesTest, TheCommandLineSaysThePagesAreNotKnown) {
  demo::ServerOptions options;
  options.walls = {{WallKind::Notice, "/"}};
  DemoSite site(options);
  const std::filesystem::path csv = dir_.path() / "cli.csv";
  const testing::CommandResult r = testing::RunCommand(
      "KORVEL_RETRY_BASE_MS=1 '" + std::string(KORVEL_BIN_DIR) + "/korvel-cli' harvest --pause 0 --site " +
      site.Root() + " --out '" + csv.string() + "' --pref 13 --city 千代田区 --kind ramen 2>&1");
  EXPECT_EQ(r.exit_code, 3) << r.out;
  EXPECT_NE(r.out.find("outcome: the site's pages are not as Korvel knows them\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(maintenance, a block, or a changed layout)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("--resume"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(JournalPathFor(csv)));
  EXPECT_FALSE(std::filesystem::exists(csv));
}

}  // namespace
}  // namespace korvel
