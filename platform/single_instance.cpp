#include "platform/single_instance.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include <utility>

#include "platform/path_text.h"

namespace korvel::platform {

SingleInstanceLock::SingleInstanceLock(std::string name) : name_(std::move(name)) {}

SingleInstanceLock::~SingleInstanceLock() { Release(); }

#ifdef _WIN32

bool SingleInstanceLock::Held() const { return mutex_ != nullptr; }

bool SingleInstanceLock::Acquire() {
  if (Held()) return true;
  // A plain name lives in the session's namespace: one instance per logged-on user.
  const std::wstring name = PathFromUtf8(name_).wstring();
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  mutex_ = mutex;
  return true;
}

void SingleInstanceLock::Release() {
  if (!Held()) return;
  CloseHandle(mutex_);
  mutex_ = nullptr;
}

#else

std::filesystem::path LockFilePath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0' && std::filesystem::is_directory(runtime)) {
    return std::filesystem::path(runtime) / (name + ".lock");
  }
  // A shared /tmp needs one file per user, like a per-session named mutex.
  return std::filesystem::path("/tmp") / (name + "-" + std::to_string(getuid()) + ".lock");
}

bool SingleInstanceLock::Held() const { return fd_ >= 0; }

namespace {

bool SameFile(int fd, const std::string& path) {
  struct stat opened {}, named {};
  return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

bool SingleInstanceLock::Acquire() {
  if (Held()) return true;
  // O_CLOEXEC: programs we start (the shell's "open") must not inherit the lock.
  // O_NOFOLLOW: a planted symlink in /tmp must not redirect us.
  path_ = LockFilePath(name_).string();
  // The holder removes the file when it lets go, so a lock taken on a file that was removed
  // meanwhile is no lock at all: then the name is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return false;
    }
    if (SameFile(fd, path_)) {
      fd_ = fd;
      return true;
    }
    close(fd);
  }
  return false;
}

void SingleInstanceLock::Release() {
  if (!Held()) return;
  // Removed while still locked, so nothing stays behind in /tmp and no other process can take
  // this file between the removal and the unlock.
  unlink(path_.c_str());
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

#endif

}  // namespace korvel::platform
