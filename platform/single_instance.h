// The single-instance rule: a named lock held by the process from start to end.
// It is an advisory lock on a file, so it goes away with the process however it ends.
#pragma once

#include <filesystem>
#include <string>

namespace korvel::platform {

// Where the lock for name lives: the user's runtime folder ($XDG_RUNTIME_DIR),
// else a per-user file in /tmp.
std::filesystem::path LockFilePath(const std::string& name);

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
  bool Held() const { return fd_ >= 0; }

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace korvel::platform
