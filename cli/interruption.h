// Ctrl-C and SIGTERM for every command. Outside an InterruptionScope a stop
// request ends the program at once with exit 130 (nothing is being written
// then); inside one it only sets the flag the command's work checks, so the
// command ends cleanly, its files whole, and exits 130 itself.
#pragma once

#include <atomic>
#include <functional>

namespace korvel::cli {

// Once, at start, before any thread.
void WatchForInterruption();

// Set once a stop request came.
const std::atomic<bool>& InterruptionFlag();
bool Interrupted();

class InterruptionScope {
 public:
  // also: called once on the first stop request (on a thread of its own), for
  // work that does not read the flag, such as a harvest worker's Terminate.
  explicit InterruptionScope(std::function<void()> also = {});
  ~InterruptionScope();
  InterruptionScope(const InterruptionScope&) = delete;
  InterruptionScope& operator=(const InterruptionScope&) = delete;
};

}  // namespace korvel::cli
