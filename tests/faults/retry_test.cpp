// Pages that fail for a moment are tried again; pages that keep failing are
// counted and give nothing to scan.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "harvest/detail_scan.h"
#include "harvest/harvest_test_support.h"
#include "harvest/page_fetch.h"
#include "common/download.h"

namespace korvel {
namespace {

using korvel::testing::LocalServer;
using korvel::testing::ReadBytes;
using korvel::testing::ScratchDir;

// A whole detail page, line by line.
const std::vector<std::string> kWholePage = {
    "<html>",   "<h1>line one</h1>", "<p></p>",           "<div>", "<img src=\"/m/?marker=spot|139.7,35.6&amp;z=1\">",
    "<th>住所</th>", "<td>町</td>",          "<th>マップコード</th>", "<td>1 234 567*89</td>", "</html>"};

std::string WholePageText() {
  std::string text;
  for (const std::string& line : kWholePage) text += line + "\n";
  return text;
}

// Answers /page with `status` for the first `failures` requests, then 200.
class FlakySite {
 public:
  FlakySite(int status, int failures, const char* retry_after = nullptr) {
    server_.routes().Get("/page", [=, this](const httplib::Request&, httplib::Response& res) {
      if (++requests_ <= failures) {
        res.status = status;
        if (retry_after) res.set_header("Retry-After", retry_after);
        res.set_content("<h1>error</h1>\n", "text/html");
        return;
      }
      res.set_content(WholePageText(), "text/html");
    });
    server_.Start();
  }
  std::string Address() const { return server_.Root() + "page"; }
  int requests() const { return requests_; }

 private:
  std::atomic<int> requests_{0};
  LocalServer server_;  // last: stops before the state its handlers use
};

class RetryTest : public ::testing::Test {
 protected:
  RetryTest() {
    ctx_.config.pause_ms = 0;
    ctx_.config.retry_base_ms = 1;
    ctx_.config.site_wait_base_ms = 50;
  }
  // The site outlives the run context, whose connection so closes before the server stops.
  template <typename... Args>
  FlakySite& Site(Args... args) {
    return site_.emplace(args...);
  }

  std::optional<FlakySite> site_;
  ScratchDir dir_;
  RunContext ctx_;
};

struct RetryCase {
  const char* name;
  int status;
  int failures;
  int expected_requests;
  bool page_read;
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class RetryStatusTest : public RetryTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryStatusTest, TriesAtMostThreeTimes) {
  const RetryCase& c = GetParam();
  FlakySite& site = Site(c.status, c.failures);
  std::vector<int> retries;  // what the host is told before each new try
  ctx_.hooks.on_wait = [&retries](const WaitNotice& wait) { retries.push_back(wait.try_number); };
  const auto lines = FetchPage(ctx_, site.Address(), PageKind::Detail);
  EXPECT_EQ(site.requests(), c.expected_requests);
  std::vector<int> expected_retries;
  for (int try_number = 2; try_number <= c.expected_requests; ++try_number) expected_retries.push_back(try_number);
  EXPECT_EQ(retries, expected_retries);
  EXPECT_EQ(ctx_.counters.requests, c.expected_requests);
  if (c.page_read) {
    EXPECT_EQ(lines, kWholePage);
    EXPECT_EQ(ctx_.counters.failed_downloads, 0);
    EXPECT_TRUE(ctx_.counters.failed_pages.empty());
  } else {
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(ctx_.counters.failed_downloads, 1);
    ASSERT_EQ(ctx_.counters.failed_pages.size(), 1u);
    EXPECT_EQ(ctx_.counters.failed_pages[0].address, site.Address());
    EXPECT_FALSE(ctx_.counters.site_unreachable);  // the site answered
  }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, RetryStatusTest,
    ::testing::Values(RetryCase{"Once503", 503, 1, 2, true}, RetryCase{"Twice429", 429, 2, 3, true},
                      RetryCase{"Twice408", 408, 2, 3, true}, RetryCase{"Once502", 502, 1, 2, true},
                      RetryCase{"Once504", 504, 1, 2, true}, RetryCase{"Always500", 500, 99, 3, false},
                      RetryCase{"NotFoundIsFinal", 404, 99, 1, false}, RetryCase{"ForbiddenIsFinal", 403, 99, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A listing page past the last answers with an error page that lists nothing.
TEST_F(RetryTest, LaterListingPagesReadAFinalErrorPage) {
  FlakySite& site = Site(404, 99);
  EXPECT_EQ(FetchPage(ctx_, site.Address(), PageKind::Listing, ErrorStatus::ReadAsPage),
            (std::vector<std::string>{"<h1>error</h1>"}));
  EXPECT_EQ(site.requests(), 1);
  EXPECT_EQ(ctx_.counters.failed_downloads, 0);
}

TEST_F(RetryTest, ATransientStatusThatPersistsIsNoPageEvenForAListing) {
  FlakySite& site = Site(503, 99);
  EXPECT_TRUE(FetchPage(ctx_, site.Address(), PageKind::Listing, ErrorStatus::ReadAsPage).empty());
  EXPECT_EQ(ctx_.counters.failed_downloads, 1);
}

TEST_F(RetryTest, AnUnreachableSiteIsTriedThreeTimesAndMarked) {
  const auto lines = FetchPage(ctx_, "http://127.0.0.1:1/page", PageKind::Category);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(ctx_.counters.requests, 3);
  EXPECT_EQ(ctx_.counters.failed_downloads, 0);  // not a failed page: the run ends and a resume fetches it
  EXPECT_TRUE(ctx_.counters.site_unreachable);
  EXPECT_EQ(ctx_.counters.unreachable_address, "http://127.0.0.1:1/page");
}

TEST_F(RetryTest, AStopDuringTheWaitEndsWithoutCountingAFailure) {
  std::atomic<bool> stop{false};
  ctx_.config.stop = &stop;
  ctx_.config.retry_base_ms = 60'000;
  FlakySite& site = Site(503, 99);
  std::thread stopper([&] {
    while (site.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
  });
  EXPECT_TRUE(FetchPage(ctx_, site.Address(), PageKind::Detail).empty());
  stopper.join();
  EXPECT_EQ(site.requests(), 1);
  EXPECT_EQ(ctx_.counters.failed_downloads, 0);
}

TEST(RetryWait, TakesTheLongerOfBackoffRetryAfterAndPause) {
  DownloadResult r;
  r.http_status = 503;
  EXPECT_EQ(RetryWaitMs(r, 2, 2000, 500, 0.5), 2000);
  EXPECT_EQ(RetryWaitMs(r, 3, 2000, 500, 0.5), 4000);
  EXPECT_EQ(RetryWaitMs(r, 2, 2000, 500, 0.0), 1500);  // jitter stays within a quarter
  EXPECT_EQ(RetryWaitMs(r, 2, 2000, 500, 0.999), 2499);
  EXPECT_EQ(RetryWaitMs(r, 2, 10, 500, 0.5), 500);  // never below the pause
  r.retry_after_s = 7;
  EXPECT_EQ(RetryWaitMs(r, 2, 2000, 500, 0.5), 7000);
  r.retry_after_s = 3600;
  EXPECT_EQ(RetryWaitMs(r, 2, 2000, 500, 0.5), 60'000);  // capped
}

// An error answer to a detail page must not become a row of empty values.
TEST_F(RetryTest, AFailedDetailPageWritesNoRow) {
  FlakySite& site = Site(500, 99);
  ResultFile file;
  ASSERT_EQ(file.Open(dir_ / "out.csv"), std::nullopt);
  ctx_.config.result_file = &file;
  ctx_.config.site_root = site.Address().substr(0, site.Address().size() - 4);
  HarvestDetail(ctx_, "page");
  ASSERT_EQ(file.Close(), std::nullopt);
  EXPECT_EQ(ReadBytes(dir_ / "out.csv"), ResultFile::HeaderLine() + "\r\n");
  EXPECT_EQ(ctx_.counters.rows_written, 0);
  EXPECT_EQ(ctx_.counters.failed_downloads, 1);
}

}  // namespace
}  // namespace korvel
