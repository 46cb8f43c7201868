// An HTTP server of a test's own on 127.0.0.1, the base of the test sites.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>


namespace korvel::testing {

// Routes are added to routes() first; Start() binds a free port and serves on a thread of its
// own until the server is destroyed. Declare it as its owner's last member, so that it stops
// before the state its handlers use goes away.
class LocalServer {
 public:
  LocalServer() = default;
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;
  ~LocalServer() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }

  httplib::Server& routes() { return server_; }
  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int port() const { return port_; }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace korvel::testing
