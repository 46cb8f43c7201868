// Local test servers and ports on 127.0.0.1, shared by the engine and window tests.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/download.h"

namespace korvel::testing {

// A local port that nobody listens on: bound once, then released.
inline int UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A site on 127.0.0.1 with fixed pages by path (and status); any other path
// answers 404 with an HTML body. Every request path is recorded.
class FixtureSite {
 public:
  FixtureSite() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req.path);
      const auto page = pages_.find(req.path);
      if (page == pages_.end()) {
        res.status = 404;
        res.set_content("<html>\n<h2><a href=\"/phonebook/nf/\">404</a></h2>\n</html>", "text/html");
        return;
      }
      res.status = page->second.first;
      res.set_content(page->second.second, "text/html; charset=UTF-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FixtureSite() {
    korvel::ReleaseIdleConnections();  // the server need not wait out kept-alive connections
    server_.stop();
    thread_.join();
  }

  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void SetPage(const std::string& path, const std::string& body, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = {status, body};
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::pair<int, std::string>> pages_;
  std::vector<std::string> requests_;
};

}  // namespace korvel::testing
