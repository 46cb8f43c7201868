#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace korvel::platform {

FileLock::~FileLock() { Release(); }

std::optional<std::string> FileLock::Acquire(const std::filesystem::path& path, Open open) {
  Release();
  const int flags = O_RDONLY | O_CLOEXEC | (open == Open::CreateIfMissing ? O_CREAT : 0);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return "cannot open " + path.string() + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return "another run is writing " + path.string();
    return "cannot lock " + path.string() + ": " + std::strerror(err);
  }
  struct stat st {};
  ::fstat(fd, &st);
  handle_ = fd;
  path_ = path;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return std::nullopt;
}

bool FileLock::HeldElsewhere(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

void FileLock::Release() {
  if (handle_ < 0) return;
  ::close(handle_);  // drops the lock
  handle_ = -1;
}

std::optional<std::string> FileLock::CheckStillInPlace() const {
  if (handle_ < 0) return std::nullopt;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return "the file " + path_.string() + " was deleted during the run";
  if (st.st_dev != device_ || st.st_ino != inode_)
    return "the file " + path_.string() + " was replaced by another file during the run";
  return std::nullopt;
}

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace korvel::platform
