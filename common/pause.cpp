/*
 * Sleeps in slices of at most 50 ms up to a fixed steady-clock deadline, checking the stop flag
 * before each slice.
 */
#include "common/pause.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korvel {

void PauseFor(int ms, const std::atomic<bool>* stop) {
  using namespace std::chrono;
  const auto end = steady_clock::now() + milliseconds(ms);
  for (;;) {
    if (stop && stop->load()) return;
    const auto now = steady_clock::now();
    if (now >= end) return;
    std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, milliseconds(50)));
  }
}

}  // namespace korvel
