#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUserAgentSequence();
    CurrentDownloadLimits() = DownloadLimits{};
    target_ = fs::temp_directory_path() / ("korvel_dl_" + std::to_string(::getpid()) + ".dat");
    fs::remove(target_);
    server_.Get("/page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>\r\nok\r\n", "text/html");
    });
    server_.Get("/ua", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mu_);
      agents_.push_back(req.get_header_value("User-Agent"));
      res.set_content("x", "text/plain");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/page"); });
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
    server_.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      res.set_content("late", "text/plain");
    });
    server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.status == 404) res.set_content("<html>not here</html>", "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    korvel::ReleaseIdleConnections();  // the server need not wait out kept-alive connections
    server_.stop();
    thread_.join();
    fs::remove(target_);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  fs::path target_;
  std::mutex mu_;
  std::vector<std::string> agents_;
};

TEST_F(DownloadTest, TheFirstTenUserAgentsFollowTheFixedSequence) {
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(DownloadToFile(Url("/ua"), target_).ok());
  const int expected[] = {0, 0, 4, 1, 1, 3, 1, 0, 1, 2};
  ASSERT_EQ(agents_.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(agents_[i], UserAgentAt(expected[i])) << "download " << i;
  EXPECT_NE(std::string(UserAgentAt(0)).find("Windows NT 6.2"), std::string::npos);
}

TEST_F(DownloadTest, SavesThePageAndFollowsRedirects) {
  auto r = DownloadToFile(Url("/moved"), target_);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.http_status, 200);
  EXPECT_EQ(ReadFile(target_), "<html>\r\nok\r\n");
  EXPECT_FALSE(fs::exists(fs::path(target_.string() + ".part")));
}

TEST_F(DownloadTest, AnErrorStatusIsSavedLikeAPage) {
  auto r = DownloadToFile(Url("/missing"), target_);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.http_status, 404);
  EXPECT_EQ(ReadFile(target_), "<html>not here</html>");
}

TEST_F(DownloadTest, AZeroByteDropsTheRestOfItsBlockOnly) {
  ASSERT_TRUE(DownloadToFile(Url("/zero"), target_).ok());
  EXPECT_EQ(ReadFile(target_), std::string(500, 'a') + std::string(500, 'c'));
}

TEST_F(DownloadTest, FailuresLeaveNoPageEvenWhenAnEarlierOneWasThere) {
  struct Case { std::string url; DownloadError error; };
  const int dead_port = UnusedPort();
  CurrentDownloadLimits().max_bytes = 1000;
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(dead_port) + "/page", DownloadError::Refused},
      {Url("/loop"), DownloadError::BadRedirect},
      {Url("/to-ftp"), DownloadError::BadRedirect},
      {Url("/big"), DownloadError::TooLarge},
      {"http://name.invalid/", DownloadError::Dns},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(DownloadToFile(Url("/page"), target_).ok());
    ASSERT_TRUE(fs::exists(target_));
    const auto r = DownloadToFile(c.url, target_);
    EXPECT_EQ(r.error, c.error) << c.url << ": " << r.message;
    EXPECT_FALSE(r.message.empty());
    EXPECT_FALSE(fs::exists(target_)) << c.url;
    EXPECT_TRUE(ReadPageLines(target_).empty());
  }
}

TEST_F(DownloadTest, AStalledServerIsAbandonedAtTheStallTimeOut) {
  CurrentDownloadLimits().stall_timeout_s = 1;
  const auto start = std::chrono::steady_clock::now();
  const auto r = DownloadToFile(Url("/stall"), target_);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.error, DownloadError::Timeout) << r.message;
  EXPECT_LT(waited, std::chrono::milliseconds(2900));  // gave up before the answer came
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(DownloadTest, TheStopRequestAbortsATransfer) {
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  const auto r = DownloadToFile(Url("/stall"), target_, &stop);
  stopper.join();
  EXPECT_EQ(r.error, DownloadError::Cancelled);
}

}  // namespace
}  // namespace korvel
