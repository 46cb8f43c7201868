#include "app/worker_threads.h"

#include <condition_variable>
#include <mutex>

namespace korvel::app {
namespace {

struct Workers {
  std::mutex mutex;
  std::condition_variable ended;
  int alive = 0;
};

// Never destroyed: a worker's thread may end after static destruction has begun.
Workers& State() {
  static auto* workers = new Workers;
  return *workers;
}

// Destroyed when the thread that created it ends, after its function returned.
struct ThreadEndNotice {
  ~ThreadEndNotice() {
    Workers& workers = State();
    std::lock_guard lock(workers.mutex);
    --workers.alive;
    workers.ended.notify_all();
  }
};

}  // namespace

void NoteWorkerStarted() {
  Workers& workers = State();
  std::lock_guard lock(workers.mutex);
  ++workers.alive;
}

void NoteCurrentThreadIsWorker() {
  thread_local ThreadEndNotice notice;
  (void)notice;
}

bool WaitForWorkersToEnd(std::chrono::milliseconds timeout) {
  Workers& workers = State();
  std::unique_lock lock(workers.mutex);
  return workers.ended.wait_for(lock, timeout, [&] { return workers.alive <= 0; });
}

}  // namespace korvel::app
