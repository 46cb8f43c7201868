// The single-instance rule: a named lock held by the process from start to end.
// On Windows a named mutex of the session; elsewhere an advisory lock on a file.
// Either goes away with the process however it ends; the lock file is removed
// when the lock is released.
#pragma once

#include <filesystem>
#include <string>

namespace korvel::platform {

#ifndef _WIN32
// Where the lock for name lives: the user's runtime folder ($XDG_RUNTIME_DIR),
// else a per-user file in /tmp.
std::filesystem::path LockFilePath(const std::string& name);
#endif

class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(std::string name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // True when this object now holds the lock; false when another holder has it
  // or the lock file cannot be opened.
  bool Acquire();
  void Release();
  bool Held() const;

 private:
  std::string name_;
#ifdef _WIN32
  void* mutex_ = nullptr;
#else
  int fd_ = -1;
  std::string path_;  // the lock file, removed on release
#endif
};

}  // namespace korvel::platform
