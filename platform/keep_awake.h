// Keeps the computer from sleeping while a long run goes on.
#pragma once

#include <string>

namespace korvel::platform {

// While one lives, the system is asked not to sleep: on Windows through the
// thread's execution state (so create it on the thread that runs the work),
// on Linux through logind's sleep inhibitor when logind is there (nothing
// happens when it is not). Releasing it gives the usual behaviour back.
class KeepAwake {
 public:
  KeepAwake(const std::string& who, const std::string& why);
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  bool Active() const { return active_; }

 private:
  bool active_ = false;
  int inhibitor_fd_ = -1;  // Linux: the descriptor logind holds the inhibitor by
};

}  // namespace korvel::platform
