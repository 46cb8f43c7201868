// Blocking calls from a worker onto a host thread that has no event loop of
// its own (the command line, tests): the worker posts a call and waits; the
// host thread runs posted calls in its loop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace korvel {

class HostCallQueue {
 public:
  // Worker side: runs call on the host thread and returns once it has returned.
  void Invoke(const std::function<void()>& call) {
    Pending pending{&call};
    std::unique_lock lock(mu_);
    queue_.push_back(&pending);
    cv_.notify_all();
    cv_.wait(lock, [&] { return pending.done; });
  }

  // Host side: runs posted calls until done() holds, calling on_idle at least
  // every tick while waiting.
  void RunUntil(const std::function<bool()>& done, std::chrono::milliseconds tick,
                const std::function<void()>& on_idle = {}) {
    std::unique_lock lock(mu_);
    while (!done()) {
      if (queue_.empty()) {
        cv_.wait_for(lock, tick);
        if (queue_.empty()) {
          lock.unlock();
          if (on_idle) on_idle();
          lock.lock();
        }
        continue;
      }
      Pending* p = queue_.front();
      queue_.pop_front();
      lock.unlock();
      (*p->call)();
      lock.lock();
      p->done = true;
      cv_.notify_all();
    }
  }

 private:
  struct Pending {
    const std::function<void()>* call;
    bool done = false;
  };
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Pending*> queue_;
};

}  // namespace korvel
