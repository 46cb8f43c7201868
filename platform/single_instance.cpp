#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace korvel::platform {

std::filesystem::path LockFilePath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0' && std::filesystem::is_directory(runtime)) {
    return std::filesystem::path(runtime) / (name + ".lock");
  }
  // A shared /tmp needs one file per user, like a per-session named mutex.
  return std::filesystem::path("/tmp") / (name + "-" + std::to_string(getuid()) + ".lock");
}

SingleInstanceLock::SingleInstanceLock(std::string name) : name_(std::move(name)) {}

SingleInstanceLock::~SingleInstanceLock() { Release(); }

bool SingleInstanceLock::Acquire() {
  if (Held()) return true;
  // O_CLOEXEC: programs we start (the shell's "open") must not inherit the lock.
  // O_NOFOLLOW: a planted symlink in /tmp must not redirect us.
  const std::string path = LockFilePath(name_).string();
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void SingleInstanceLock::Release() {
  if (!Held()) return;
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

}  // namespace korvel::platform
