// A Debian proxy server (tinyproxy) of a test's own on 127.0.0.1, started on a
// free port with a configuration written for it (POSIX only).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "child_process.h"
#include "local_server.h"

namespace korvel::testing {

// A local port that nobody listens on.
inline int UnusedLoopbackPort() {
  LocalServer probe;
  probe.Start();
  return probe.port();
}

class ProxyServer {
 public:
  // The installed program, when there is one (scripts/deps installs it).
  static std::optional<std::string> Binary() {
    for (const char* path : {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"})
      if (::access(path, X_OK) == 0) return std::string(path);
    return std::nullopt;
  }

  // user and password, when given, are the credentials it demands (Basic).
  ProxyServer(const std::filesystem::path& dir, const std::string& user = {}, const std::string& password = {})
      : port_(UnusedLoopbackPort()) {
    const std::filesystem::path config = dir / ("tinyproxy-" + std::to_string(port_) + ".conf");
    std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                          << "Allow 127.0.0.1\nLogLevel Connect\nLogFile \"" << (dir / log_name()).string() << "\"\n"
                          << (user.empty() ? "" : "BasicAuth " + user + " " + password + "\n");
    child_ = std::make_unique<ChildProcess>(std::vector<std::string>{*Binary(), "-d", "-c", config.string()},
                                            ChildOutput::Discard(), ChildOutput::Discard());
    log_ = dir / log_name();
    WaitUntilListening();
  }

  int port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  // The requests it passed on or refused so far, from its log.
  int Requests() const {
    std::ifstream in(log_);
    int count = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find("Request (file descriptor") != std::string::npos) ++count;
    return count;
  }

 private:
  std::string log_name() const { return "tinyproxy-" + std::to_string(port_) + ".log"; }

  void WaitUntilListening() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port_));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (up) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("tinyproxy did not start on port " + std::to_string(port_));
  }

  int port_;
  std::filesystem::path log_;
  std::unique_ptr<ChildProcess> child_;
};

}  // namespace korvel::testing
