// Listings that lie or break off: every entry a listing names ends as a row, a
// failed page, left out, unread or removed, and a run that lost one says so
// and keeps its journal for a resume that completes the file.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/demo_test_support.h"
#include "harvest/harvest_test_support.h"
#include "harvest/worker.h"
#include "recording_host.h"

namespace korvel {
namespace {

using testing::DemoSite;
using testing::Lines;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

// A pair of the demo site whose listing takes three pages, the last not full.
struct Pair {
  std::string kind, city_code, city_name;
  int count = 0;

  std::string Listing(int page) const {
    return "/phonebook/" + kind + "/" + city_code + "/" + std::to_string(page) + ".html";
  }
};

Pair ThreePagePair(const DemoSite& site) {
  const demo::SiteData& data = site.data();
  const int area = data.FindArea(13);
  for (const char* kind_code : {"ramen", "cafe", "sushi", "izakaya"}) {
    const int kind = data.FindKind(kind_code);
    if (kind < 0 || site.model().ListsSpotsDirectly(area, kind)) continue;
    for (int city : data.areas[area].cities) {
      const int count = site.model().Count(city, kind);
      if (count > 40 && count < 60) return {kind_code, data.cities[city].code, data.cities[city].name, count};
    }
  }
  return {};
}

class ListingAccountingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.emplace();
    pair_ = ThreePagePair(*site_);
    ASSERT_GT(pair_.count, 0) << "no pair of three listing pages in the demo site";
    // What an undisturbed run writes, read the same way and from the same port.
    for (const bool all_pages : {false, true}) {
      const auto r = Harvest(all_pages, "healthy.csv");
      ASSERT_EQ(r.exit_code, 0) << Errors();
      healthy_[all_pages] = ReadBytes(dir_ / "healthy.csv");
    }
  }

  // The site at the same address, healthy or with listing faults.
  void Serve(const demo::ListingFaults& faults) {
    demo::ServerOptions options;
    options.listing_faults = faults;
    Serve(options);
  }
  void Serve(const demo::ServerOptions& options) {
    const int port = site_->port();
    site_.reset();
    site_.emplace(options, testing::ShippedDb(), port);
  }

  testing::CommandResult Harvest(bool all_pages, const std::string& out, const std::string& more = "") {
    return RunCommand("KORVEL_RETRY_BASE_MS=1 '" + std::string(KORVEL_BIN_DIR) + "/korvel-cli' harvest --pause 0 --site " +
                      site_->Root() + (all_pages ? " --all-pages" : "") + " --out '" + (dir_ / out).string() +
                      "' --force --pref 13 --city " + pair_.city_name + " --kind " + pair_.kind + " " + more + " 2>'" +
                      (dir_ / "err.txt").string() + "'");
  }
  testing::CommandResult Resume(const std::string& out) {
    return RunCommand("KORVEL_RETRY_BASE_MS=1 '" + std::string(KORVEL_BIN_DIR) + "/korvel-cli' harvest --pause 0 --site " +
                      site_->Root() + " --resume --out '" + (dir_ / out).string() + "' 2>'" + (dir_ / "err.txt").string() +
                      "'");
  }
  std::string Errors() { return ReadBytes(dir_ / "err.txt"); }

  ScratchDir dir_;
  std::optional<DemoSite> site_;
  Pair pair_;
  std::string healthy_[2];
};

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

struct LieCase {
  const char* name;
  bool all_pages;
  std::function<void(const Pair&, demo::ServerOptions&)> fault;
  int exit_code;      // 0: nothing lost; 5, 6: a page failed (5: before any row), the journal kept
  std::string names;  // what standard error (exit 6) or the summary (exit 0) says
  bool healthy_rows = true;  // exit 0: the rows of a healthy run, byte for byte
  std::string failed = "failed pages: 1 (listing 1)";  // exit 6: the summary's failed pages
};

TEST_F(ListingAccountingTest, ALyingOrBrokenListingLosesNoEntrySilently) {
  const auto less = [](int by) {
    return [by](const Pair& p, demo::ServerOptions& o) { o.listing_faults.count_less[p.kind + "/" + p.city_code] = by; };
  };
  const auto more = [](int by) {
    return [by](const Pair& p, demo::ServerOptions& o) { o.listing_faults.count_more[p.kind + "/" + p.city_code] = by; };
  };
  const auto cut = [](int page) {
    return [page](const Pair& p, demo::ServerOptions& o) { o.listing_faults.cut_pages[p.Listing(page)] = 5; };
  };
  const auto status = [](int code) {
    return [code](const Pair& p, demo::ServerOptions& o) { o.listing_faults.status_paths[p.Listing(2)] = code; };
  };
  const auto page_size = [](int entries) {
    return [entries](const Pair&, demo::ServerOptions& o) { o.entries_per_page = entries; };
  };
  // Page 1 answered from another kind's listing, a later page from the page after it.
  const auto to_other_kind = [](const Pair& p, demo::ServerOptions& o) {
    Pair other = p;
    other.kind = p.kind == "cafe" ? "ramen" : "cafe";
    o.redirected_listings[p.Listing(1)] = other.Listing(1);
  };
  const auto to_next_page = [](const Pair& p, demo::ServerOptions& o) { o.redirected_listings[p.Listing(2)] = p.Listing(3); };
  // Detail requests 3 to 6 answer 404: the known detail page asked after each
  // answers 404 too, so the site is failing, not two businesses closing.
  const auto burst = [](const Pair&, demo::ServerOptions& o) {
    o.not_found_after = 3;
    o.not_found_requests = 4;
  };
  const std::string all = std::to_string(pair_.count);
  const LieCase cases[] = {
      // --all-pages follows the listing, not the count, once the count is above 0.
      {"count 30 lower, every page", true, less(30), 0, "listed: " + all + " (rows " + all + ", failed 0"},
      // A count of 0 from a category page read whole is the site's word, with --all-pages too.
      {"count 0, every page", true, less(1000), 1, "listed: 0 (rows 0, failed 0"},
      // First pages only: page 1 is read whole whatever the count says.
      {"count 30 lower, first pages", false, less(30), 0, "listed: 20 (rows 20, failed 0"},
      // A count of 0 is taken at its word without --all-pages: nothing is fetched.
      {"count 0, first pages", false, less(1000), 1, "listed: 0 (rows 0, failed 0"},
      {"page 1 cut short, first pages", false, cut(1), 6, "cut short: 5 entries where 20 were due"},
      {"page 1 cut short, every page", true, cut(1), 6, "cut short: 5 entries where 20 were due"},
      {"page 2 cut short, every page", true, cut(2), 6, "cut short: 5 entries where 20 were due"},
      {"page 2 cut short, first pages", false, cut(2), 0, "listed: " + all + " (rows 20, failed 0"},
      {"page 2 forbidden, every page", true, status(403), 6, "(HTTP 403)"},
      {"page 2 not found, every page", true, status(404), 6, "(HTTP 404)"},
      // A count higher than a listing read to its end is the site's stale count.
      {"count 2 higher, every page", true, more(2), 0, "stale counts: 2 (entries"},
      {"count 2 higher, first pages", false, more(2), 0, "listed: " + std::to_string(pair_.count + 2) + " (rows 20"},
      // Pages of 10 entries are followed as the site pages them.
      {"pages of 10, every page", true, page_size(10), 0, "listed: " + all + " (rows " + all + ", failed 0"},
      {"pages of 10, first pages", false, page_size(10), 0, "listed: " + all + " (rows 10, failed 0", false},
      // A listing answered from another address is a failed listing page.
      {"page 1 from another kind, first pages", false, to_other_kind, 5, "redirected to another page"},
      {"page 2 from page 3, every page", true, to_next_page, 6, "redirected to another page"},
      {"a burst of 404 on detail pages, every page", true, burst, 6, "(HTTP 404)", true, "failed pages: 2 (detail 2)"},
  };
  for (const LieCase& c : cases) {
    demo::ServerOptions options;
    c.fault(pair_, options);
    Serve(options);
    std::filesystem::remove(dir_ / "part.csv.krvjob");
    const auto r = Harvest(c.all_pages, "part.csv");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.out << Errors();
    const bool journal_kept = std::filesystem::exists(dir_ / "part.csv.krvjob");
    if (c.exit_code != 5 && c.exit_code != 6) {
      if (c.exit_code == 0 && c.healthy_rows) {
        EXPECT_EQ(ReadBytes(dir_ / "part.csv"), healthy_[c.all_pages]) << c.name;
      }
      EXPECT_NE(r.out.find(c.names), std::string::npos) << c.name << "\n" << r.out;
      EXPECT_FALSE(journal_kept) << c.name;
      continue;
    }
    // Named on standard error and left open in the summary, then completed.
    EXPECT_NE(Errors().find(c.names), std::string::npos) << c.name << "\n" << Errors();
    EXPECT_NE(r.out.find(c.failed), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("removed since listed"), std::string::npos) << c.name << "\n" << r.out;
    // What a failed listing page hid is named as not reached.
    if (c.failed.find("listing") != std::string::npos) {
      EXPECT_NE(r.out.find("not reached"), std::string::npos) << c.name << "\n" << r.out;
    }
    ASSERT_TRUE(journal_kept) << c.name;
    Serve(demo::ListingFaults{});
    EXPECT_EQ(Resume("part.csv").exit_code, 0) << c.name << "\n" << Errors();
    // A resume writes a failed detail page's row after the pair's rows written before.
    if (c.failed.find("detail") == std::string::npos) {
      EXPECT_EQ(ReadBytes(dir_ / "part.csv"), healthy_[c.all_pages]) << c.name;
    } else {
      EXPECT_EQ(Sorted(Lines(ReadBytes(dir_ / "part.csv"))), Sorted(Lines(healthy_[c.all_pages]))) << c.name;
    }
  }
}

// A pair whose listing takes one page that is not full, with a count one
// higher: page 1 and the absent page 2 end the listing, with or without
// --all-pages; the count is noted as stale and the run is complete.
TEST_F(ListingAccountingTest, AStaleCountOnAOnePageListingEndsComplete) {
  const demo::SiteData& data = site_->data();
  const int area = data.FindArea(13), kind = data.FindKind(pair_.kind);
  Pair small;
  for (int city : data.areas[area].cities) {
    const int count = site_->model().Count(city, kind);
    if (count > 1 && count < 20) small = {pair_.kind, data.cities[city].code, data.cities[city].name, count};
  }
  ASSERT_GT(small.count, 0) << "no pair of one listing page in the demo site";
  pair_ = small;
  for (const bool all_pages : {false, true}) {
    Serve(demo::ListingFaults{});
    ASSERT_EQ(Harvest(all_pages, "healthy.csv").exit_code, 0) << Errors();
    demo::ListingFaults faults;
    faults.count_more[small.kind + "/" + small.city_code] = 1;
    Serve(faults);
    const auto r = Harvest(all_pages, "part.csv");
    EXPECT_EQ(r.exit_code, 0) << all_pages << "\n" << r.out << Errors();
    EXPECT_EQ(ReadBytes(dir_ / "part.csv"), ReadBytes(dir_ / "healthy.csv")) << all_pages;
    EXPECT_NE(r.out.find("stale counts: 1 (entries"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("outcome: completed"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "part.csv.krvjob"));
  }
}

// A business removed since it was listed is accounted for as removed: the
// pair is done and the run complete, and --failed names it as removed.
TEST_F(ListingAccountingTest, ADetailPageGoneSinceListedIsRemovedNotFailed) {
  const std::vector<std::string> rows = Lines(healthy_[true]);
  ASSERT_GT(rows.size(), 3u);
  // The second row's detail page, a site path with its leading "/".
  const std::string& row = rows[2];
  const std::string root = site_->Root();
  const size_t at = row.rfind(root);
  ASSERT_NE(at, std::string::npos);
  const size_t from = at + root.size();
  const std::string path = "/" + row.substr(from, row.find('"', from) - from);
  for (const int code : {404, 410}) {
    demo::ListingFaults faults;
    faults.status_paths[path] = code;
    Serve(faults);
    const auto r = Harvest(true, "part.csv", "--failed '" + (dir_ / "failed.txt").string() + "'");
    EXPECT_EQ(r.exit_code, 0) << code << "\n" << r.out << Errors();
    EXPECT_NE(r.out.find("removed since listed: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", removed 1)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("outcome: completed"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "part.csv.krvjob"));
    std::vector<std::string> expected = rows;
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(Lines(ReadBytes(dir_ / "part.csv")), expected);
    const std::string failed = ReadBytes(dir_ / "failed.txt");
    EXPECT_EQ(failed.substr(0, failed.find('\t')), root + path.substr(1));
    EXPECT_NE(failed.find("\tremoved\t"), std::string::npos) << failed;
    EXPECT_NE(failed.find("\tHTTP " + std::to_string(code) + "\n"), std::string::npos) << failed;
  }
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

// The number after "label" in the summary, or -1.
long long CountAfter(const std::string& summary, const std::string& label) {
  const size_t at = summary.find(label);
  if (at == std::string::npos) return -1;
  return std::stoll(summary.substr(at + label.size()));
}

// Without --all-pages the pair's later listing pages are unread: the summary
// gives the run's own counts (those the window shows) and names the option.
TEST_F(ListingAccountingTest, TheSummaryCountsWhatTheRunReportsWithLaterPagesUnread) {
  RunInputs in;
  in.csv_path = dir_ / "window.csv";
  in.journal_path = JournalPathFor(in.csv_path);
  in.site_root = site_->Root();
  in.pause_ms = 0;
  in.kinds = {{1, " genre", " " + pair_.kind, pair_.kind}};
  testing::RecordingHost host({WorkItem{pair_.city_code, "東京都" + pair_.city_name}});
  HarvestWorker worker(host, std::move(in));
  worker.Start();
  worker.WaitFor();
  const RunReport& report = host.report;
  ASSERT_EQ(report.outcome, RunOutcome::Completed);
  ASSERT_GT(report.entries.unread, 0);

  const auto r = Harvest(false, "cli.csv");
  ASSERT_EQ(r.exit_code, 0) << Errors();
  const std::string& out = r.out;
  EXPECT_EQ(CountAfter(out, "listed: "), report.entries.listed) << out;
  EXPECT_EQ(CountAfter(out, "(rows "), report.entries.rows) << out;
  EXPECT_EQ(CountAfter(out, "on listing pages not read "), report.entries.unread) << out;
  EXPECT_EQ(CountAfter(out, "\nrows: "), report.rows_written) << out;
  EXPECT_EQ(CountAfter(out, "failed pages: "), report.failed_pages) << out;
  const std::string unread = "not fetched, on later listing pages: " + std::to_string(report.entries.unread) + " of " +
                             std::to_string(report.entries.listed) + " listed (--all-pages fetches them)";
  EXPECT_NE(out.find(unread), std::string::npos) << out;
}

}  // namespace
}  // namespace korvel
