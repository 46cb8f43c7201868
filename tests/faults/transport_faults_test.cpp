// Each way a site can misbehave on the wire, as a single download meets it:
// the kind of failure, and nothing of an earlier answer left to be read as the page.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "common/download.h"
#include "harvest/detail_scan.h"
#include "harvest/harvest_test_support.h"
#include "harvest/page_fetch.h"
#include "tests/faults/fault_test_support.h"

namespace korvel {
namespace {

using korvel::testing::CompleteRows;
using korvel::testing::LocalServer;
using korvel::testing::ReadBytes;
using korvel::testing::ScratchDir;

// A listening socket on 127.0.0.1 that answers each connection with `answer`
// (given the socket), one connection at a time. Without an answer it never
// accepts: the connection is made by the kernel and then nothing comes.
class RawServer {
 public:
  explicit RawServer(std::function<void(int fd)> answer = {}) : answer_(std::move(answer)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (answer_) thread_ = std::thread([this] { Loop(); });
  }
  ~RawServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/page"; }

 private:
  void Loop() {
    while (!stopping_) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      char request[4096];
      (void)::recv(client, request, sizeof request, 0);
      answer_(client);
      ::close(client);
    }
  }
  std::function<void(int)> answer_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

void Send(int fd, const std::string& bytes) { (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

const std::string kHalfAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10000\r\n\r\n" +
                                std::string(5000, 'x');

// An httplib server with one route per fault.
class FaultSite {
 public:
  FaultSite() {
    server_.routes().Get("/forever", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/html", [](size_t, httplib::DataSink& sink) {
        static const std::string block(64 * 1024, 'y');
        return sink.write(block.data(), block.size());
      });
    });
    server_.routes().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server_.routes().Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("ftp://127.0.0.1/page");
    });
    server_.routes().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    server_.routes().Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/html"); });
    // Most lines damaged: a page in another encoding.
    server_.routes().Get("/bad-utf8", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>\n<h1>\xE3\x81</h1>\n<th>\xFF\xFE\xC0\x80</th>\n<td>\xED\xA0\x80</td>\n\x80\x80\x80\n</html>\n",
                      "text/html");
    });
    // One damaged byte and one zero byte, each in a value of its own.
    server_.routes().Get("/damaged-values", [](const httplib::Request&, httplib::Response& res) {
      // Whole otherwise: a position, an address and a map code.
      res.set_content(std::string("<html>\n<h1>\xE5\x90\x8D\xFF\xE5\xBA\x97</h1>\n<p>\xE3\x81\x8B") + '\0' +
                          "\xE3\x81\xAA</p>\n<div>\n<img src=\"/m/?marker=spot|139.7,35.6&amp;z=1\">\n" +
                          "<th>住所</th>\n<td>町</td>\n<th>マップコード</th>\n<td>1 234 567*89</td>\n</html>\n",
                      "text/html");
    });
    server_.Start();
  }
  std::string Root() const { return server_.Root(); }

 private:
  LocalServer server_;  // last: stops before the state its handlers use
};

class TransportFaultTest : public ::testing::Test {
 protected:
  TransportFaultTest() {
    limits_.stall_timeout_s = 1;
    limits_.max_bytes = 1u << 20;
    ctx_.config.download_limits = limits_;
    ctx_.config.pause_ms = 0;
    ctx_.config.retry_base_ms = 1;
    ctx_.config.site_wait_base_ms = 50;
  }

  // Downloads over an earlier page, which must not survive a failure.
  DownloadResult Download(const std::string& address) {
    std::string body = "<h1>an earlier page</h1>\n";
    const DownloadResult result = Downloader(limits_).Get(address, body);
    if (!result.ok()) {
      EXPECT_TRUE(body.empty()) << result.message;
    }
    return result;
  }

  DownloadLimits limits_;
  ScratchDir dir_;
  FaultSite site_;  // outlives the run context, whose connection so closes before the server stops
  RunContext ctx_;
};

TEST_F(TransportFaultTest, AServerThatNeverAnswersIsAbandonedAtTheStallTimeOut) {
  RawServer silent;
  EXPECT_EQ(Download(silent.Address()).error, DownloadError::Timeout);
}

TEST_F(TransportFaultTest, AResetMidBodyIsACutShortPage) {
  RawServer server([](int fd) {
    Send(fd, kHalfAnswer);
    const linger hard{1, 0};  // close with a reset
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  });
  EXPECT_EQ(Download(server.Address()).error, DownloadError::Truncated);
}

TEST_F(TransportFaultTest, FewerBytesThanAnnouncedIsACutShortPage) {
  RawServer server([](int fd) { Send(fd, kHalfAnswer); });
  EXPECT_EQ(Download(server.Address()).error, DownloadError::Truncated);
}

TEST_F(TransportFaultTest, ABodyWithoutEndStopsAtTheSizeCap) {
  EXPECT_EQ(Download(site_.Root() + "forever").error, DownloadError::TooLarge);
}

TEST_F(TransportFaultTest, RedirectsInALoopOrToOtherSchemesAreRefused) {
  for (const char* path : {"loop", "to-ftp", "to-file"}) {
    EXPECT_EQ(Download(site_.Root() + path).error, DownloadError::BadRedirect) << path;
  }
}

// A page that fails on the wire is tried again, then counted; the run goes on.
TEST_F(TransportFaultTest, APageCutShortEveryTimeFailsForGoodAndIsNotScanned) {
  std::atomic<int> answers{0};
  RawServer server([&](int fd) {
    ++answers;
    Send(fd, kHalfAnswer);
  });
  // A page came before, and still comes when asked: the site is there, the page is bad.
  EXPECT_EQ(FetchPage(ctx_, site_.Root() + "damaged-values", PageKind::Detail).size(), 10u);
  EXPECT_TRUE(FetchPage(ctx_, server.Address(), PageKind::Detail).empty());
  EXPECT_EQ(answers, 3);
  ASSERT_EQ(ctx_.counters.failed_pages.size(), 1u);
  EXPECT_EQ(ctx_.counters.failed_pages[0].address, server.Address());
  EXPECT_FALSE(ctx_.counters.site_unreachable);
  EXPECT_EQ(FetchPage(ctx_, site_.Root() + "damaged-values", PageKind::Detail).size(), 10u);  // the next page is read
}

// Answers that cannot be a page write no row and are named as failed pages:
// an empty body after three tries, a page in another encoding at once.
TEST_F(TransportFaultTest, AnswersThatAreNoPageAreFailedPagesWithoutARow) {
  ResultFile file;
  ASSERT_EQ(file.Open(dir_ / "out.csv"), std::nullopt);
  ctx_.config.result_file = &file;
  ctx_.config.site_root = site_.Root();
  HarvestDetail(ctx_, "empty");
  EXPECT_EQ(ctx_.counters.requests, 3);
  HarvestDetail(ctx_, "bad-utf8");
  EXPECT_EQ(ctx_.counters.requests, 4);
  ASSERT_EQ(file.Close(), std::nullopt);
  EXPECT_EQ(CompleteRows(ReadBytes(dir_ / "out.csv")), 0);
  ASSERT_EQ(ctx_.counters.failed_pages.size(), 2u);
  EXPECT_EQ(ctx_.counters.failed_pages[0].failure.kind, PageFailureKind::NotAPage);
  EXPECT_EQ(ctx_.counters.failed_pages[0].failure.problem, PageProblem::Empty);
  EXPECT_EQ(ctx_.counters.failed_pages[1].failure.kind, PageFailureKind::NotAPage);
  EXPECT_EQ(ctx_.counters.failed_pages[1].failure.problem, PageProblem::OtherEncoding);
  EXPECT_FALSE(ctx_.counters.site_unreachable);
}

// A damaged byte or a zero byte costs only itself: the value keeps the rest,
// and the run counts it.
TEST_F(TransportFaultTest, DamagedValuesKeepWhatCanBeRead) {
  ResultFile file;
  ASSERT_EQ(file.Open(dir_ / "out.csv"), std::nullopt);
  ctx_.config.result_file = &file;
  ctx_.config.site_root = site_.Root();
  HarvestDetail(ctx_, "damaged-values");
  ASSERT_EQ(file.Close(), std::nullopt);
  const std::string bytes = ReadBytes(dir_ / "out.csv");
  EXPECT_EQ(CompleteRows(bytes), 1);
  EXPECT_NE(bytes.find("\"" + Utf8ToCp932("名店") + "\",\"" + Utf8ToCp932("かな") + "\","), std::string::npos);
  EXPECT_EQ(ctx_.counters.damaged_values, 2);
  EXPECT_EQ(ctx_.counters.damaged_addresses, (std::vector<std::string>{site_.Root() + "damaged-values"}));
}

// A certificate the client does not trust: refused, and the site counts as unreachable.
TEST_F(TransportFaultTest, AnUntrustedCertificateIsRefusedAsUnreachable) {
  const auto cert = dir_ / "cert.pem";
  const auto key = dir_ / "key.pem";
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
                           key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a test certificate";
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  ASSERT_TRUE(tls.is_valid());
  tls.Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content("<h1>x</h1>\n", "text/html"); });
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  const std::string address = "https://127.0.0.1:" + std::to_string(port) + "/page";
  EXPECT_EQ(Download(address).error, DownloadError::Tls);
  EXPECT_TRUE(FetchPage(ctx_, address, PageKind::Category).empty());
  EXPECT_TRUE(ctx_.counters.site_unreachable);
  while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ctx_.downloader.reset();  // the server need not wait out the kept-alive connection
  tls.stop();
  serving.join();
}

}  // namespace
}  // namespace korvel
