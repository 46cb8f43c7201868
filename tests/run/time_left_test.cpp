// The time left of a run against the demo site, on a clock that moves one
// second with every request: from the first minute (or 5% of the work) on, the
// estimate stays within 30% of the time the run then really took.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <mutex>

#include "common/encoding.h"
#include "harvest/work_left.h"
#include "harvest/worker.h"
#include "harvest/harvest_test_support.h"
#include "local_site.h"
#include "run/run_test_support.h"

namespace korvel {
namespace {

class WorkLeftHost : public testing::RecordingHost {
 public:
  using RecordingHost::RecordingHost;
  void ShowWorkLeft(const WorkLeftNotice& notice) override {
    std::lock_guard lock(mutex);
    notices.push_back(notice);
  }
  std::mutex mutex;
  std::vector<WorkLeftNotice> notices;
};

struct Estimate {
  long long at = 0;       // seconds into the run
  long long shown = 0;    // the seconds left it said
  long long truth = 0;    // the seconds the run then took
};

std::vector<Estimate> RunAndEstimate(const testing::DemoSite& site, const std::vector<WorkItem>& work_list,
                                     bool all_pages, const testing::ScratchDir& scratch) {
  RunInputs in;
  in.csv_path = scratch / (all_pages ? "all.csv" : "first.csv");
  in.site_root = site.Root();
  in.pause_ms = 0;
  in.retry_base_ms = RetryBaseMs();  // the tests' short waits (test_environment.cpp)
  in.site_wait_base_ms = SiteWaitBaseMs();
  in.options.all_pages = all_pages;
  for (const char* kind : {"ramen", "sushi", "izakaya", "cafe", "konbini", "shika"})
    in.kinds.push_back({1, Utf8ToCp932(" 業種"), Utf8ToCp932(std::string(" ") + kind), kind});
  WorkLeftHost host(work_list);
  HarvestWorker worker(host, std::move(in));
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(host.report.outcome, RunOutcome::Completed);
  // The controllable clock: one second a request.
  const long long total = host.report.requests;
  std::vector<Estimate> shown;
  for (const WorkLeftNotice& notice : host.notices) {
    const auto seconds = SecondsLeft(static_cast<double>(notice.requests_done), notice);
    if (seconds) shown.push_back({notice.requests_done, *seconds, total - notice.requests_done});
  }
  return shown;
}

TEST(TimeLeftTest, StaysWithinAThirdOfTheTruthOfADemoRun) {
  testing::DemoSite site;
  testing::ScratchDir scratch;
  // Fourteen wards of Tokyo: pairs from a handful of businesses to over a hundred.
  std::vector<WorkItem> work_list;
  for (const char* code : {"13101", "13102", "13103", "13104", "13105", "13106", "13107", "13108", "13109", "13110",
                           "13111", "13112", "13113", "13120"})
    work_list.push_back({code, Utf8ToCp932("東京都") + code});
  for (bool all_pages : {false, true}) {
    const std::vector<Estimate> shown = RunAndEstimate(site, work_list, all_pages, scratch);
    ASSERT_FALSE(shown.empty());
    const long long total = shown.front().at + shown.front().truth;
    std::printf("%s, %lld requests:", all_pages ? "every page" : "first pages", total);
    for (const double share : {0.10, 0.25, 0.50, 0.75}) {
      for (const Estimate& e : shown) {
        if (e.at < share * static_cast<double>(total)) continue;
        std::printf(" %.0f%%: %llds left, said %llds;", share * 100, e.truth, e.shown);
        break;
      }
    }
    std::printf("\n");
    for (const Estimate& e : shown) {
      // Under a minute the window says only that less than a minute is left.
      if (e.truth < 60) continue;
      EXPECT_LE(std::abs(static_cast<double>(e.shown - e.truth)), 0.3 * static_cast<double>(e.truth))
          << (all_pages ? "every page" : "first pages") << " at " << e.at << " s of " << total;
    }
  }
}

TEST(TimeLeftTest, SaysNothingBeforeAMinuteOrASettledShareOfTheWork) {
  struct Case {
    double seconds;
    WorkLeftNotice work;
    std::optional<long long> said;
  } cases[] = {
      {30, {10, 1000, true}, std::nullopt},  // half a minute, 1% done
      {30, {60, 1000, true}, 500},           // 6% done
      {30, {60, 1000, false}, std::nullopt}, // 6% done, but a kind has no count yet
      {61, {10, 1000, false}, 6100},         // past the first minute
      {100, {0, 1000, true}, std::nullopt},
      {100, {10, std::nullopt, false}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsLeft(c.seconds, c.work), c.said) << c.seconds << " " << c.work.requests_done;
}

}  // namespace
}  // namespace korvel
