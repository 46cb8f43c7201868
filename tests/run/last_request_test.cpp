// A run waits its pause before each request, never after its last answer: a
// run whose only request is its last ends as soon as the site's log shows the
// answer given, although its pause is an hour, with either pace.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "common/encoding.h"
#include "harvest/worker.h"
#include "harvest/harvest_test_support.h"
#include "local_site.h"
#include "run/run_test_support.h"

namespace korvel {
namespace {

using testing::ScratchDir;

class EndWatchingHost : public RecordingHost {
 public:
  using RecordingHost::RecordingHost;
  void NotifyRunEnd(const RunReport& report) override {
    RecordingHost::NotifyRunEnd(report);
    ended.set_value();
  }
  std::promise<void> ended;
};

int LinesIn(const std::filesystem::path& log) {
  std::ifstream in(log);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

TEST(LastRequestTest, ARunEndsWithoutAPauseAfterItsLastAnswer) {
  // Bounds of the test, not of the run: a pause after the last answer would
  // hold the run for an hour, and ending within a minute of the answer is none.
  constexpr auto kHour = std::chrono::hours(1);
  constexpr auto kBound = std::chrono::minutes(1);
  for (const Pace pace : {Pace::AfterAnswer, Pace::FromStart}) {
    ScratchDir scratch;
    demo::ServerOptions options;
    options.log_file = scratch / "site.log";
    // 千代田区 lists no ramen shop on the category page: the run's one request is that page.
    options.listing_faults.count_less["ramen/13101"] = 1000000;
    testing::DemoSite site(options);
    RunInputs in;
    in.csv_path = scratch / "out.csv";
    in.site_root = site.Root();
    in.pause_ms = static_cast<int>(std::chrono::milliseconds(kHour).count());
    in.options.pace = pace;
    in.kinds.push_back({1, Utf8ToCp932(" 飲食"), Utf8ToCp932(" ラーメン"), "ramen"});
    EndWatchingHost host({"13101,東京都千代田区"});
    std::future<void> ended = host.ended.get_future();
    HarvestWorker worker(host, std::move(in));
    worker.Start();
    const auto waited_from = std::chrono::steady_clock::now();
    while (LinesIn(options.log_file) == 0 && std::chrono::steady_clock::now() - waited_from < kBound)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool ended_after_answer = ended.wait_for(kBound) == std::future_status::ready;
    if (!ended_after_answer) worker.Terminate();
    worker.WaitFor();
    const char* name = pace == Pace::AfterAnswer ? "after answers" : "from starts";
    EXPECT_TRUE(ended_after_answer) << name << ": the run waited after its last answer";
    EXPECT_EQ(LinesIn(options.log_file), 1) << name;
    EXPECT_EQ(host.report.requests, 1) << name;
    EXPECT_EQ(host.report.outcome, RunOutcome::NothingFound) << name;
  }
}

}  // namespace
}  // namespace korvel
