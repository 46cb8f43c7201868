/*
 * Runs a harvest worker against a test site and a recording host, then checks the traces it
 * leaves: the calls the host received, the requests the site received, the final report and the
 * CSV in a scratch folder. Pages and host are set up before Run, which starts the worker and waits
 * for it, so the expectations after it look at an ended run. Only the stop test acts while the
 * worker is busy, through callbacks on the host and the site.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "common/encoding.h"
#include "harvest/result_file.h"
#include "harvest/worker.h"
#include "folder_files.h"
#include "harvest/harvest_test_support.h"
#include "run/run_test_support.h"

namespace korvel {
namespace {

using korvel::testing::FileNames;
using korvel::testing::ReadBytes;
using korvel::testing::ScratchDir;
using korvel::testing::TestSite;

class WorkerTest : public ::testing::Test {
 protected:
  // The chosen kinds, by their index in the tree: 0 genre, 1..2 kinds, 3 genre, 4..5 kinds.
  RunInputs Inputs(const std::vector<int>& chosen) {
    RunInputs in;
    in.csv_path = scratch_ / "out.csv";
    in.site_root = site_.Root();
    in.pause_ms = 0;
    in.retry_base_ms = RetryBaseMs();  // the tests' short waits (test_environment.cpp)
    in.site_wait_base_ms = SiteWaitBaseMs();
    // The number is the level: 0 opens a genre, 1 is a kind under the genre last opened, so a
    // genre must stand before its kinds.
    const std::pair<int, const char*> nodes[] = {{0, " 飲食"}, {1, " ラーメン"}, {1, " カフェ"},
                                                 {0, " 生活"}, {1, " 銀行"},     {1, " 病院"}};
    // Matched to nodes by position; the loop is bounded by nodes alone, so a node added there
    // needs its code here.
    const char* codes[] = {"gou", "ramen", "cafe", "sei", "bank", "clinic"};
    std::vector<CategoryNode> tree;
    std::string genre;
    for (size_t i = 0; i < std::size(nodes); ++i) {
      const std::string text = nodes[i].second;
      if (nodes[i].first == 0) genre = text;
      // Index 4 becomes {1, " 生活", " 銀行", "bank"}; a genre row gets an empty genre field instead.
      tree.push_back({nodes[i].first, nodes[i].first == 1 ? genre : "", text, codes[i]});
    }
    // The index is not range-checked: callers pass 0 to 5, and the order they pass is the order of
    // the kinds in the run.
    for (int index : chosen) in.kinds.push_back(tree[static_cast<size_t>(index)]);
    return in;
  }
  // Blocks until the run is over. The hook left on the host refers to this call's worker and to
  // during, so a host given a hook serves one run only.
  void Run(RecordingHost& host, RunInputs in, const std::function<void(HarvestWorker&)>& during = {}) {
    HarvestWorker worker(host, std::move(in));
    // Set before Start, so that no step of the run can come before the hook.
    if (during) host.on_step = [&] { during(worker); };
    worker.Start();
    worker.WaitFor();
  }

  ScratchDir scratch_;
  TestSite site_;
};

TEST_F(WorkerTest, VisitsMunicipalitiesOutsideAndKindsInside) {
  // Empty count lists: no municipality has an entry, so no listing page is asked for.
  site_.SetPage("/phonebook/bank/13/", CategoryPage("bank", {}));
  site_.SetPage("/phonebook/clinic/13/", CategoryPage("clinic", {}));
  RecordingHost host({"13101,東京都千代田区", "13102,東京都中央区", "13103,東京都港区"});
  Run(host, Inputs({4, 5}));
  // Three municipalities times two kinds.
  ASSERT_GE(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0], "BuildWorkList");
  EXPECT_EQ(host.calls[1], "ResetProgress 6");
  // One category page per (prefecture, kind): the later municipalities reuse it.
  EXPECT_EQ(site_.Requests(), (std::vector<std::string>{"/phonebook/bank/13/", "/phonebook/clinic/13/"}));
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "StepProgress"), 6);
  // The names in the tree begin with a space, yet the line shows single spaces around the dash and
  // the ">".
  EXPECT_EQ(host.calls[3], "Status 東京都千代田区 - 生活 > 銀行 : 0/0件 取得中...");
  EXPECT_EQ(host.ends, 1);
  EXPECT_EQ(host.calls.back(), "NotifyRunEnd");
  // Every count was 0: the header alone, nothing found.
  EXPECT_EQ(host.report.outcome, RunOutcome::NothingFound);
  EXPECT_EQ(ReadBytes(scratch_ / "out.csv"), ResultFile::HeaderLine() + "\r\n");
  EXPECT_EQ(FileNames(scratch_.path()), std::vector<std::string>{"out.csv"});
}

TEST_F(WorkerTest, WritesRowsAndEndsWithTheMarkerSet) {
  // The count of 2 agrees with the two links of the listing page and comes back in the status line
  // below as 掲載2件.
  site_.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", 2}}));
  site_.SetPage("/phonebook/ramen/13101/1.html", ListingPage({"spot/1/", "spot/2/"}));
  site_.SetPage("/spot/1/", DetailPage("一"));
  site_.SetPage("/spot/2/", DetailPage("二"));
  RecordingHost host({"13101,東京都千代田区"});
  Run(host, Inputs({1}));
  EXPECT_EQ(host.report.outcome, RunOutcome::Completed);
  EXPECT_FALSE(host.report.file_error);
  // The file is in CP932 and the literals here are UTF-8, so it is converted before the search.
  const std::string csv = Cp932ToUtf8(ReadBytes(scratch_ / "out.csv"));
  EXPECT_NE(csv.find("\"一\",\"\""), std::string::npos);
  EXPECT_NE(csv.find("\"二\",\"\""), std::string::npos);
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "Status 東京都千代田区 - 飲食 > ラーメン : 2件目 取得中（掲載2件・1ページ目のみ）..."),
            host.calls.end());
}

TEST_F(WorkerTest, AStopDuringAListingEndsAfterTheCurrentEntry) {
  // The second municipality has entries too, so a worker that went on after the stop would ask for
  // its listing and change the last request.
  site_.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", 3}, {"13102", 3}}));
  site_.SetPage("/phonebook/ramen/13101/1.html", ListingPage({"spot/1/", "spot/2/", "spot/3/"}));
  site_.SetPage("/spot/1/", DetailPage("一"));
  site_.SetPage("/spot/2/", DetailPage("二"));
  site_.SetPage("/spot/3/", DetailPage("三"));
  RecordingHost host({"13101,東京都千代田区", "13102,東京都中央区"});
  // Filled by the host's hook and read by the site's callback, which may run on different threads;
  // null until the first step.
  std::atomic<HarvestWorker*> worker{nullptr};
  site_.OnRequest("/spot/2/", [&] {
    if (worker) worker.load()->Terminate();
  });
  Run(host, Inputs({1}), [&](HarvestWorker& w) { worker = &w; });
  EXPECT_EQ(host.ends, 1);
  EXPECT_TRUE(host.report.stopped);
  EXPECT_EQ(host.report.outcome, RunOutcome::Cancelled);
  const auto requests = site_.Requests();
  EXPECT_EQ(requests.back(), "/spot/2/");  // nothing after the stop
  const std::string csv = ReadBytes(scratch_ / "out.csv");
  // The header and the first row; the second entry's download may be cut short
  // by the stop, but whatever was written ends as a complete row.
  const auto lines = std::count(csv.begin(), csv.end(), '\n');
  EXPECT_TRUE(lines == 2 || lines == 3) << csv;
  // The last four bytes of a complete row: closing quote, trailing comma, CR, LF.
  EXPECT_EQ(csv.substr(csv.size() - 4), "\",\r\n");
  EXPECT_EQ(FileNames(scratch_.path()), std::vector<std::string>{"out.csv"});  // nothing of the cut download
}

TEST_F(WorkerTest, AnUnreachableSiteEndsWithMarkerNine) {
  RecordingHost host({"13101,東京都千代田区"});
  RunInputs in = Inputs({1});
  // Relies on nothing listening on port 1 of this machine, so the very first request, the category
  // page, gets no answer.
  in.site_root = "http://127.0.0.1:1/";
  Run(host, in);
  EXPECT_EQ(host.report.outcome, RunOutcome::Unreachable);
  // Not a failed page: a resume fetches it once the site is there.
  EXPECT_EQ(host.report.failed_pages, 0);
  EXPECT_EQ(host.report.unreachable_address, "http://127.0.0.1:1/phonebook/ramen/13/");
}

TEST_F(WorkerTest, AnUnwritableResultFileEndsAtOnceAndSaysWhy) {
  RecordingHost host({"13101,東京都千代田区"});
  RunInputs in = Inputs({1});
  // The parent folder does not exist, so the file cannot be created there.
  in.csv_path = scratch_ / "no-such-folder" / "out.csv";
  Run(host, in);
  ASSERT_TRUE(host.report.file_error);
  EXPECT_EQ(host.report.outcome, RunOutcome::FileError);
  // Not even BuildWorkList was called: the result file is tried before the work list is built or a
  // page requested.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"NotifyRunEnd"}));
  EXPECT_TRUE(site_.Requests().empty());
}

}  // namespace
}  // namespace korvel
