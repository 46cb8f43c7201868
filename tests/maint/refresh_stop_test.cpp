// A stop request ends a rebuild while the site holds a page back: the run's
// stop flag is heard inside the download, and the table stays as it was.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "maint_test_support.h"
#include "local_server.h"
#include "refresh/area_refresh.h"
#include "refresh/category_refresh.h"

namespace korvel::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A site whose every page answers only after 30 s, or once the test is over.
class StallingSite {
 public:
  StallingSite() {
    server_.routes().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      asked_ = true;
      released_.wait_for(lock, std::chrono::seconds(30), [this] { return release_; });
      res.set_content("<html>\n<h2><a href=\"/phonebook/g1/\">G1</a></h2>\n", "text/html; charset=UTF-8");
    });
    server_.Start();
  }
  ~StallingSite() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }
  std::string Root() const { return server_.Root(); }
  // Waits (at most 10 s) until a page is being held back.
  bool WaitUntilAsked() {
    const auto end = Clock::now() + std::chrono::seconds(10);
    for (; Clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
      std::lock_guard lock(mutex_);
      if (asked_) return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool asked_ = false;
  bool release_ = false;
  LocalServer server_;  // last: stops before the state its handler uses
};

// Far below the page's 30 s, far above the second the stop takes.
constexpr auto kStopBound = std::chrono::seconds(5);

struct StopCase {
  const char* name;
  RefreshResult (*command)(RefreshContext&);
  const char* cli_command;
  const char* rows;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class RefreshStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(RefreshStop, TheFlagEndsAPageInFlightAndRollsBack) {
  ScratchDb scratch;
  StallingSite site;
  const std::vector<std::string> before = Rows(scratch.db_file(), GetParam().rows);
  RefreshHarness harness(scratch.db_file(), site.Root());
  std::atomic<bool> stop{false};
  harness.context().stop = &stop;

  std::thread stopper([&] {
    if (site.WaitUntilAsked()) stop = true;
  });
  const Clock::time_point started = Clock::now();
  const RefreshResult result = harness.Run(GetParam().command);
  const auto took = Clock::now() - started;
  stopper.join();

  EXPECT_TRUE(result.cancelled);
  EXPECT_FALSE(result.committed);
  EXPECT_EQ(result.pages_fetched, 0);
  EXPECT_TRUE(result.failed_page.empty());
  EXPECT_LT(took, kStopBound);
  EXPECT_EQ(Rows(scratch.db_file(), GetParam().rows), before);
}

// Ctrl-C on the command line: exit 130 while the page is still held back.
TEST_P(RefreshStop, CtrlCEndsTheCommandWhileAPageIsInFlight) {
  ScratchDb scratch;
  StallingSite site;
  const std::vector<std::string> before = Rows(scratch.db_file(), GetParam().rows);
  const fs::path out = scratch.dir() / "cli.out";
  ChildProcess cli({(kBinDir / "korvel-cli").string(), "refresh", GetParam().cli_command, "--db",
                    scratch.db_file().string(), "--pause", "0", "--site", site.Root()},
                   ChildOutput::ToFile(out), ChildOutput::ToFile(scratch.dir() / "cli.err"));
  ASSERT_TRUE(site.WaitUntilAsked());

  cli.Signal(SIGINT);
  const Clock::time_point signalled = Clock::now();
  std::optional<int> exit_code;
  while (!(exit_code = cli.Ended()) && Clock::now() - signalled < kStopBound)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!exit_code) {
    ADD_FAILURE() << "still running " << kStopBound.count() << " s after Ctrl-C";
    cli.Signal(SIGKILL);
    exit_code = cli.Wait();
  }

  EXPECT_EQ(*exit_code, 130);
  std::ifstream in(scratch.dir() / "cli.err");
  const std::string err{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(err.find("interrupted; the rebuild was rolled back"), std::string::npos) << err;
  EXPECT_EQ(Rows(scratch.db_file(), GetParam().rows), before);
}

INSTANTIATE_TEST_SUITE_P(Commands, RefreshStop,
                         ::testing::Values(StopCase{"Categories", RefreshCategories, "categories", kCategoryRows},
                                           StopCase{"Areas", RefreshAreas, "areas", kCityRows}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel::testing
