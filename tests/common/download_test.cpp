#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "common/download.h"
#include "common/page_lines.h"
#include "local_site.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using korvel::testing::UnusedPort;

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>\r\nok\r\n", "text/html");
    });
    server_.Get("/ua", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mu_);
      agents_.push_back(req.get_header_value("User-Agent"));
      res.set_content("x", "text/plain");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/page"); });
    server_.Get("/hop", [this](const httplib::Request& req, httplib::Response& res) {
      const int left = std::stoi(req.get_param_value("n"));
      if (left > 0) {
        res.set_redirect("/hop?n=" + std::to_string(left - 1));
      } else {
        res.set_content("<html>\r\narrived\r\n", "text/html");
      }
      std::lock_guard lock(mu_);
      hops_.push_back(std::chrono::steady_clock::now());
    });
    // Answers after 200 ms.
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      res.set_content("<html>\r\nslow\r\n", "text/html");
    });
    server_.Get("/to-other-port", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://127.0.0.1:" + std::to_string(other_port_) + "/page");
    });
    server_.Get("/to-other-host", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://localhost:" + std::to_string(port_) + "/page");
    });
    server_.Get("/to-https", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("https://127.0.0.1:" + std::to_string(port_) + "/page");
    });
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server_.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("ftp://127.0.0.1/x");
    });
    server_.Get("/zero", [](const httplib::Request&, httplib::Response& res) {
      std::string body(500, 'a');
      body += '\0';
      body += std::string(499, 'b');
      body += std::string(500, 'c');
      res.set_content(body, "application/octet-stream");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    // 2 MiB of zeros in a few kilobytes of gzip, answered only to a request that asks for gzip.
    server_.Get("/gzip", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mu_);
        accept_encoding_ = req.get_header_value("Accept-Encoding");
      }
      if (accept_encoding_.find("gzip") == std::string::npos) return;
      res.set_header("Content-Encoding", "gzip");
      res.set_content(Gzip(std::string(2u << 20, '\0')), "application/octet-stream");
    });
    server_.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      res.set_content("late", "text/plain");
    });
    server_.Get("/dribble", [](const httplib::Request&, httplib::Response& res) {
      // Two bytes every half second: never a stall, but never done either.
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset > 400) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return sink.write("ab", 2);
      });
    });
    server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.status == 404) res.set_content("<html>not here</html>", "text/html");
    });
    other_port_ = UnusedPort();
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    downloader_.reset();  // the server need not wait out the kept-alive connection
    server_.stop();
    thread_.join();
  }
  static std::string Gzip(const std::string& plain) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
  }
  DownloadResult Get(const std::string& url, std::string& body, const std::atomic<bool>* stop = nullptr) {
    return downloader_->Get(url, body, stop);
  }
  // The fixture's downloader, made again with one limit changed.
  template <typename Member, typename Value>
  void Limit(Member DownloadLimits::*member, Value value) {
    DownloadLimits limits;
    limits.*member = static_cast<Member>(value);
    downloader_ = std::make_unique<Downloader>(limits);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  int other_port_ = 0;
  std::unique_ptr<Downloader> downloader_ = std::make_unique<Downloader>();
  std::mutex mu_;
  std::vector<std::string> agents_;
  std::string accept_encoding_;
  std::vector<std::chrono::steady_clock::time_point> hops_;
};

TEST_F(DownloadTest, TheFirstTenUserAgentsFollowTheFixedSequence) {
  std::string body;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(Get(Url("/ua"), body).ok());
  const int expected[] = {0, 0, 4, 1, 1, 3, 1, 0, 1, 2};
  ASSERT_EQ(agents_.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(agents_[i], UserAgentAt(expected[i])) << "download " << i;
  EXPECT_NE(std::string(UserAgentAt(0)).find("Windows NT 6.2"), std::string::npos);
}

TEST_F(DownloadTest, KeepsThePageAndFollowsRedirectsOnTheSite) {
  std::string body;
  auto r = Get(Url("/moved"), body);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.http_status, 200);
  EXPECT_EQ(r.requests, 2);
  EXPECT_EQ(body, "<html>\r\nok\r\n");
}

TEST_F(DownloadTest, AnErrorStatusIsKeptLikeAPage) {
  std::string body;
  auto r = Get(Url("/missing"), body);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.http_status, 404);
  EXPECT_EQ(body, "<html>not here</html>");
}

// A zero byte is damage the reader counts; the download keeps every byte.
TEST_F(DownloadTest, AZeroByteIsKeptWithEveryOtherByte) {
  std::string body;
  ASSERT_TRUE(Get(Url("/zero"), body).ok());
  EXPECT_EQ(body, std::string(500, 'a') + '\0' + std::string(499, 'b') + std::string(500, 'c'));
}

// A page asked for compressed is kept decoded, and the size cap holds for the
// decoded page however small its compressed form.
TEST_F(DownloadTest, ACompressedPageIsKeptDecodedAndCappedDecoded) {
  if ((curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_LIBZ) == 0)
    GTEST_SKIP() << "this libcurl cannot decode compressed pages, so it never asks for them";
  std::string body;
  ASSERT_TRUE(Get(Url("/gzip"), body).ok());
  EXPECT_NE(accept_encoding_.find("gzip"), std::string::npos);
  EXPECT_NE(accept_encoding_.find("deflate"), std::string::npos);
  EXPECT_EQ(body, std::string(2u << 20, '\0'));
  Limit(&DownloadLimits::max_bytes, 1u << 20);
  const DownloadResult capped = Get(Url("/gzip"), body);
  EXPECT_EQ(capped.error, DownloadError::TooLarge);
  EXPECT_TRUE(body.empty());
}

TEST_F(DownloadTest, FailuresLeaveNoPageAndSayWhy) {
  struct Case { std::string url; DownloadError error; bool transport; };
  const int dead_port = UnusedPort();
  Limit(&DownloadLimits::max_bytes, 1000);
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(dead_port) + "/page", DownloadError::Refused, true},
      {"http://name.invalid/", DownloadError::Dns, true},
      {Url("/loop"), DownloadError::BadRedirect, false},
      {Url("/to-ftp"), DownloadError::BadRedirect, false},
      {Url("/to-other-port"), DownloadError::BadRedirect, false},
      {Url("/to-other-host"), DownloadError::BadRedirect, false},
      {Url("/to-https"), DownloadError::BadRedirect, false},
      {Url("/big"), DownloadError::TooLarge, false},
      {"http://127.0.0.1:99999999/page", DownloadError::BadAddress, false},
      {"ftp://127.0.0.1/page", DownloadError::BadAddress, false},
  };
  for (const auto& c : cases) {
    std::string body = "an earlier page";
    const auto r = Get(c.url, body);
    EXPECT_EQ(r.error, c.error) << c.url << ": " << r.message;
    EXPECT_EQ(r.transport_failure(), c.transport) << c.url;
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(body.empty()) << c.url;
  }
}

TEST_F(DownloadTest, TenRedirectsAreFollowedAndTheEleventhIsRefused) {
  std::string body;
  auto r = Get(Url("/hop?n=10"), body);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.requests, 11);
  EXPECT_EQ(body, "<html>\r\narrived\r\n");
  r = Get(Url("/hop?n=11"), body);
  EXPECT_EQ(r.error, DownloadError::BadRedirect) << r.message;
  EXPECT_EQ(r.requests, 11);  // the eleventh redirect is never requested
}

TEST_F(DownloadTest, EveryRedirectHopWaitsTheGap) {
  downloader_->SetMinimumGap(std::chrono::milliseconds(150));
  std::string body;
  ASSERT_TRUE(Get(Url("/hop?n=3"), body).ok());
  ASSERT_EQ(hops_.size(), 4u);
  for (size_t i = 1; i < hops_.size(); ++i)
    EXPECT_GE(hops_[i] - hops_[i - 1], std::chrono::milliseconds(150)) << "hop " << i;
}

// The gap follows the previous answer by default; counted from starts, a
// request may start while the answer's time is still part of the gap.
TEST_F(DownloadTest, TheGapCountsFromTheAnswerOrFromTheStart) {
  // Timed on our side, where the waits are kept: the server's clock may see
  // two requests closer together on a loaded machine.
  using Clock = std::chrono::steady_clock;
  for (const bool from_start : {false, true}) {
    downloader_->SetMinimumGap(std::chrono::milliseconds(300), from_start);
    std::string body;
    const auto first = Clock::now();
    ASSERT_TRUE(Get(Url("/slow"), body).ok());
    const auto second = Clock::now();
    ASSERT_TRUE(Get(Url("/slow"), body).ok());
    const auto end = Clock::now();
    if (from_start) {
      EXPECT_GE(end - first, std::chrono::milliseconds(300 + 200));  // the second began 300 ms after the first
    } else {
      EXPECT_GE(end - second, std::chrono::milliseconds(300 + 200));  // the gap, then the answer's time
    }
  }
}

TEST_F(DownloadTest, AStalledServerIsAbandonedAtTheStallTimeOut) {
  Limit(&DownloadLimits::stall_timeout_s, 1);
  std::string body;
  const auto start = std::chrono::steady_clock::now();
  const auto r = Get(Url("/stall"), body);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.error, DownloadError::Timeout) << r.message;
  EXPECT_LT(waited, std::chrono::milliseconds(2900));  // gave up before the answer came
  EXPECT_TRUE(body.empty());
}

TEST_F(DownloadTest, ADribblingServerIsAbandonedAtTheDeadline) {
  Limit(&DownloadLimits::deadline_s, 1);
  std::string body;
  const auto r = Get(Url("/dribble"), body);
  EXPECT_EQ(r.error, DownloadError::Timeout) << r.message;
  EXPECT_TRUE(r.transport_failure());
}

TEST_F(DownloadTest, TheStopRequestAbortsATransfer) {
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  std::string body;
  const auto r = Get(Url("/stall"), body, &stop);
  stopper.join();
  EXPECT_EQ(r.error, DownloadError::Cancelled);
}

}  // namespace
}  // namespace korvel
