// How the command line words the engine's failures: each way a download fails
// as the system reported it (a reset told from a refusal), and a file failure
// with its path and the system's reason.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <string>
#include <thread>

#include "cli/failure_text.h"
#include "common/download.h"
#include "platform/system_error_text.h"

namespace korvel {
namespace {

// A listening socket on 127.0.0.1. With reset, each connection is read and
// then closed with SO_LINGER 0, which sends a reset instead of an end;
// without, connections are never accepted and nothing ever comes.
class RawListener {
 public:
  explicit RawListener(bool reset) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (reset) thread_ = std::thread([this] { ResetEach(); });
  }
  ~RawListener() {
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/page"; }

 private:
  void ResetEach() {
    for (;;) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      char request[4096];
      (void)::recv(client, request, sizeof request, 0);
      const linger abort{1, 0};
      ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      ::close(client);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A port nothing listens on: bound, then released.
std::string ClosedAddress() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/page";
}

TEST(FailureWordingTest, EachTransportFailureIsToldAsItHappened) {
  const RawListener resetting(true);
  const RawListener silent(false);
  DownloadLimits limits;
  limits.connect_timeout_s = 1;
  limits.stall_timeout_s = 1;
  limits.deadline_s = 5;
  struct Case {
    std::string address;
    DownloadError kind;
    std::string words;
  };
  const Case cases[] = {
      {ClosedAddress(), DownloadError::Refused, "connection refused"},
      {resetting.Address(), DownloadError::Reset, "connection reset"},
      {silent.Address(), DownloadError::Timeout, "time-out"},
      {"http://name.invalid/", DownloadError::Dns, "host not found"},
  };
  std::set<std::string> told;
  for (const Case& c : cases) {
    std::string body;
    const DownloadResult result = Downloader(limits, ProxyChoice{ProxyMode::None, ""}).Get(c.address, body);
    EXPECT_EQ(result.error, c.kind) << c.address << ": " << result.message;
    EXPECT_EQ(result.failure.kind, c.kind) << c.address;
    const std::string words = cli::PageFailureText(PageFailure::Of(result));
    EXPECT_EQ(words, c.words) << c.address;
    told.insert(words);
  }
  EXPECT_EQ(told.size(), std::size(cases));
  // The reset carries the system's own error beneath it.
  std::string body;
  const DownloadResult reset = Downloader(limits, ProxyChoice{ProxyMode::None, ""}).Get(resetting.Address(), body);
  EXPECT_EQ(reset.failure.system_error, platform::SystemError(ECONNRESET)) << reset.message;
}

TEST(FailureWordingTest, PagesAndFilesKeepTheirEnglishWording) {
  PageFailure status;
  status.kind = PageFailureKind::HttpStatus;
  status.http_status = 503;
  EXPECT_EQ(cli::PageFailureText(status), "HTTP 503");
  PageFailure cut;
  cut.kind = PageFailureKind::ListingCutShort;
  cut.entries_shown = 5;
  cut.entries_due = 20;
  EXPECT_EQ(cli::PageFailureText(cut), "cut short: 5 entries where 20 were due");
  const platform::FileFailure denied{platform::FileFailureKind::Write, "/ro/out.csv", platform::SystemError(EACCES)};
  EXPECT_EQ(cli::FileFailureText(denied), "cannot write /ro/out.csv: " + platform::SystemErrorText(denied.error));
  EXPECT_EQ(cli::FileFailureText({platform::FileFailureKind::HeldByAnotherRun, "out.csv", {}}),
            "another run is writing out.csv");
  // A refused resume: the option by its flag, the file's figures as before.
  ResumeRefusal option{ResumeRefusalKind::OptionDiffers, "out.csv.krvjob"};
  option.option = RunOption::PageCap;
  EXPECT_EQ(cli::ResumeRefusalText(option).rfind("--page-cap differs from the interrupted run's", 0), 0u)
      << cli::ResumeRefusalText(option);
  ResumeRefusal shorter{ResumeRefusalKind::FileShorter, "out.csv"};
  shorter.count = 0;
  shorter.expected = 38625;
  EXPECT_EQ(cli::RunFailureText({RunFailureKind::ResumeRefused, "out.csv.krvjob", {}, shorter}),
            "cannot resume: out.csv is shorter (0 bytes) than the journal records (38625 bytes)");
}

}  // namespace
}  // namespace korvel
