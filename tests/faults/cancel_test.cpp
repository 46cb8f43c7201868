// The stop request at random moments of a run: whatever the moment, the file
// holds complete rows only, nothing stray is left beside it and the run ends once.
#include <gtest/gtest.h>

#include <random>

#include "folder_files.h"
#include "harvest/harvest_test_support.h"
#include "local_site.h"
#include "tests/faults/fault_test_support.h"

namespace korvel {
namespace {

using korvel::testing::CompleteRows;
using korvel::testing::DemoRunInputs;
using korvel::testing::DemoSite;
using korvel::testing::DemoWorkList;
using korvel::testing::FileNames;
using korvel::testing::ReadBytes;
using korvel::testing::RecordingHost;
using korvel::testing::RunToEnd;
using korvel::testing::ScratchDir;

TEST(CancelTorture, StopAtARandomMomentLeavesCompleteRows) {
  const DemoSite site;
  const std::string root = site.Root();
  ScratchDir dir;

  // How long a whole run takes here, so that the moments spread over it.
  const auto started = std::chrono::steady_clock::now();
  RecordingHost whole(DemoWorkList());
  const int all_rows = RunToEnd(whole, DemoRunInputs(root, dir.path())).rows_written;
  const auto run_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_GT(all_rows, 10);

  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  std::uniform_int_distribution<long> moment(0, run_us.count());
  int stopped_early = 0;
  for (int round = 0; round < 100; ++round) {
    const std::chrono::microseconds at(moment(random));
    RecordingHost host(DemoWorkList());
    const RunReport report = RunToEnd(host, DemoRunInputs(root, dir.path()), [&](HarvestWorker& worker) {
      std::this_thread::sleep_for(at);
      worker.Terminate();
    });
    SCOPED_TRACE("stop after " + std::to_string(at.count()) + " us");
    EXPECT_EQ(host.ends, 1);
    const int rows = CompleteRows(ReadBytes(dir / "out.csv"));
    EXPECT_EQ(rows, report.rows_written);
    EXPECT_LE(rows, all_rows);
    EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"out.csv"});
    if (rows < all_rows) ++stopped_early;
  }
  EXPECT_GT(stopped_early, 0);
}

}  // namespace
}  // namespace korvel
