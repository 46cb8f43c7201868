#include "platform/connection_socket.h"

#ifndef _WIN32
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#endif

#include <chrono>
#include <thread>

namespace korvel::platform {

#ifdef _WIN32

// cpp-httplib gives a handler no way to its socket; on Windows the faults that
// need it (reset, stall until hang-up) fall back to what they can do without.
int FindConnectionSocket(int, int) { return -1; }

void ResetConnection(int) {}

void WaitWhileConnected(int, int ms, const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stop && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

#else

namespace {

int PortOf(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return -1;
}

}  // namespace

int FindConnectionSocket(int local_port, int remote_port) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (...) {
      continue;
    }
    sockaddr_storage local{}, peer{};
    socklen_t local_len = sizeof local, peer_len = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) continue;
    if (PortOf(local) == local_port && PortOf(peer) == remote_port) return fd;
  }
  return -1;
}

void ResetConnection(int fd) {
  linger hard{1, 0};  // close with RST instead of FIN
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  int placeholder = socket(AF_INET, SOCK_STREAM, 0);
  if (placeholder < 0) {
    shutdown(fd, SHUT_RDWR);
    return;
  }
  dup2(placeholder, fd);  // drops the last reference to the connection: the reset goes out
  close(placeholder);
}

void WaitWhileConnected(int fd, int ms, const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stop && std::chrono::steady_clock::now() < until) {
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    pollfd p{fd, POLLRDHUP, 0};
    if (poll(&p, 1, 50) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return;
  }
}

#endif

}  // namespace korvel::platform
