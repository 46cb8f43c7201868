// Local test servers and ports on 127.0.0.1, shared by the engine and window tests.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/download.h"
#include "local_server.h"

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
    server_.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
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
    server_.Start();
  }

  std::string Root() const { return server_.Root(); }
  void SetPage(const std::string& path, const std::string& body, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = {status, body};
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::pair<int, std::string>> pages_;
  std::vector<std::string> requests_;
  LocalServer server_;  // last: stops before the state its handlers use
};

}  // namespace korvel::testing
