// The fault options: each kind of fault as a client sees it on the wire, the
// choice of failing requests, and the request log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "demo_test_support.h"
#include "harvest/listing_scan.h"

namespace korvel::testing {
namespace {

using demo::FailKind;

// An HTTP/1.1 exchange read straight off the socket, so that cut-off and reset
// answers show as they are.
struct RawAnswer {
  enum class End { Closed, Reset, TimedOut } end = End::Closed;
  std::string bytes;
  int status() const { return bytes.size() > 12 ? std::stoi(bytes.substr(9, 3)) : 0; }
  std::string header(const std::string& name) const {
    const size_t at = bytes.find("\r\n" + name + ": ");
    if (at == std::string::npos || at > bytes.find("\r\n\r\n")) return {};
    const size_t start = at + name.size() + 4;
    return bytes.substr(start, bytes.find("\r\n", start) - start);
  }
  std::string body() const {
    const size_t end = bytes.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : bytes.substr(end + 4);
  }
};

RawAnswer RawGet(int port, const std::string& path, int timeout_ms = 5000) {
  RawAnswer answer;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    answer.end = RawAnswer::End::Reset;
    return answer;
  }
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  const std::string request = "GET /" + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: korvel-test\r\nConnection: close\r\n\r\n";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  char buf[4096];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      answer.bytes.append(buf, size_t(n));
      continue;
    }
    if (n == 0)
      answer.end = RawAnswer::End::Closed;
    else if (errno == EAGAIN || errno == EWOULDBLOCK)
      answer.end = RawAnswer::End::TimedOut;
    else
      answer.end = RawAnswer::End::Reset;
    break;
  }
  close(fd);
  return answer;
}

demo::ServerOptions Failing(FailKind kind, double rate = 1.0) {
  demo::ServerOptions options;
  options.fail_rate = rate;
  options.fail_kind = kind;
  return options;
}

struct StatusCase {
  FailKind kind;
  int status;
  std::string retry_after;
};

class StatusFaultTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusFaultTest, AnswersWithTheStatusAndAnErrorPage) {
  DemoSite site(Failing(GetParam().kind));
  const RawAnswer answer = RawGet(site.port(), "phonebook/");
  EXPECT_EQ(answer.status(), GetParam().status);
  EXPECT_EQ(answer.header("Retry-After"), GetParam().retry_after);
  EXPECT_NE(answer.body().find("<html"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StatusFaultTest,
                         ::testing::Values(StatusCase{FailKind::Status500, 500, ""},
                                           StatusCase{FailKind::Status503, 503, "1"},
                                           StatusCase{FailKind::Status429, 429, "1"}),
                         [](const auto& info) { return "Status" + std::to_string(info.param.status); });

TEST(DemoFaultTest, ResetCutsTheConnectionBeforeAnyByte) {
  DemoSite site(Failing(FailKind::Reset));
  const RawAnswer answer = RawGet(site.port(), "phonebook/");
  EXPECT_EQ(answer.bytes, "");
  EXPECT_EQ(answer.end, RawAnswer::End::Reset);
}

TEST(DemoFaultTest, TruncateClosesAfterHalfTheAnnouncedBody) {
  DemoSite site(Failing(FailKind::Truncate));
  const RawAnswer answer = RawGet(site.port(), "phonebook/");
  EXPECT_EQ(answer.status(), 200);
  const size_t announced = std::stoul(answer.header("Content-Length"));
  EXPECT_EQ(answer.body().size(), announced / 2);
  EXPECT_EQ(answer.end, RawAnswer::End::Closed);
}

TEST(DemoFaultTest, StallSendsHalfTheBodyAndThenNothing) {
  DemoSite site(Failing(FailKind::Stall));
  const RawAnswer answer = RawGet(site.port(), "phonebook/", 500);
  EXPECT_EQ(answer.status(), 200);
  EXPECT_EQ(answer.body().size(), std::stoul(answer.header("Content-Length")) / 2);
  EXPECT_EQ(answer.end, RawAnswer::End::TimedOut);
}

// Which requests fail follows from the seed, the path and how often the path was asked.
TEST(DemoFaultTest, FailingRequestsFollowSeedPathAndAttempt) {
  demo::ServerOptions options = Failing(FailKind::Status503, 0.5);
  options.seed = 7;
  DemoSite site(options);
  int failed = 0, passed = 0;
  for (int n = 0; n < 30; ++n) {
    const std::string path = "address/" + std::string(n < 9 ? "0" : "") + std::to_string(n + 1) + "/";
    for (uint64_t attempt = 1; attempt <= 2; ++attempt) {
      const bool fails = demo::FaultPlan::Fails(7, 0.5, "/" + path, attempt);
      EXPECT_EQ(site.Get(path).status, fails ? 503 : 200) << path << " attempt " << attempt;
      (fails ? failed : passed) += 1;
    }
  }
  EXPECT_GT(failed, 10);
  EXPECT_GT(passed, 10);
}

std::vector<std::vector<std::string>> LogLines(const std::filesystem::path& file) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    lines.push_back(std::move(fields));
  }
  return lines;
}

TEST(DemoFaultTest, LogHasOneLinePerRequestWithItsAnswerTimeAndArrival) {
  const auto log = std::filesystem::temp_directory_path() / ("korvel-demo-log-" + std::to_string(getpid()) + ".tsv");
  std::filesystem::remove(log);
  {
    demo::ServerOptions options = Failing(FailKind::Reset, 0.5);
    options.latency_ms = 20;
    options.log_file = log;
    DemoSite site(options);
    for (const char* path : {"phonebook/", "address/13/", "address/14/", "address/15/", "no/such/page"})
      RawGet(site.port(), path);
  }
  const auto lines = LogLines(log);
  ASSERT_EQ(lines.size(), 5u);
  int resets = 0;
  double previous_arrival = 0;
  for (const auto& fields : lines) {
    ASSERT_EQ(fields.size(), 6u);
    const double arrival = std::stod(fields[5]);
    EXPECT_GE(arrival, previous_arrival) << "requests come one after another";
    previous_arrival = arrival;
    const bool reset = demo::FaultPlan::Fails(1, 0.5, fields[0], 1);
    const std::string expected_status = reset ? "0" : fields[0] == "/no/such/page" ? "404" : "200";
    EXPECT_EQ(fields[1], expected_status) << fields[0];
    EXPECT_EQ(fields[2], "korvel-test");
    EXPECT_GE(std::stoll(fields[3]), 20000) << "the delay is part of the answer time";
    EXPECT_EQ(fields[4], reset ? "reset" : "-");
    resets += reset;
  }
  EXPECT_GT(resets, 0);
  EXPECT_LT(resets, 5);
  std::filesystem::remove(log);
}

// The lying listings as the scans read them: a lowered or vanished count, a
// page showing 5 of its 20 entries, a chosen page answering an error status.
TEST(DemoFaultTest, ListingFaultsChangeOnlyTheChosenPages) {
  const DemoSite healthy;
  const demo::SiteData& data = healthy.data();
  const int area = data.FindArea(13), kind = data.FindKind("ramen");
  int city = -1;
  for (int c : data.areas[area].cities)
    if (city < 0 && healthy.model().Count(c, kind) > 40) city = c;
  ASSERT_GE(city, 0);
  const std::string code = data.cities[city].code, pair = "ramen/" + code;
  const int count = healthy.model().Count(city, kind);
  const auto entries = [](const DemoSite& site, const std::string& path) {
    return WalkListingPage(PageLines(site.Get(path).body), 1000, [](const std::string&) { return true; }, {});
  };
  const auto count_of = [&](const DemoSite& site) {
    return ScanListingCount(PageLines(site.Get("phonebook/ramen/13/").body), code, "ramen").count;
  };
  ASSERT_EQ(count_of(healthy), count);

  demo::ServerOptions options;
  options.listing_faults.count_less[pair] = 7;
  options.listing_faults.cut_pages["/phonebook/" + pair + "/2.html"] = 5;
  options.listing_faults.status_paths["/phonebook/" + pair + "/1.html"] = 403;
  const DemoSite lying(options);
  EXPECT_EQ(count_of(lying), count - 7);
  EXPECT_EQ(entries(lying, "phonebook/" + pair + "/2.html"), 5);
  EXPECT_EQ(entries(healthy, "phonebook/" + pair + "/2.html"), 20);
  EXPECT_EQ(lying.Get("phonebook/" + pair + "/1.html").status, 403);

  demo::ServerOptions zero;
  zero.listing_faults.count_less[pair] = 1000;
  EXPECT_EQ(count_of(DemoSite(zero)), 0);
  EXPECT_EQ(demo::ParseTextNumber("/a/b=12"), std::make_pair(std::string("/a/b"), 12));
  EXPECT_EQ(demo::ParseTextNumber("/a/b=x"), std::nullopt);
}

}  // namespace
}  // namespace korvel::testing
