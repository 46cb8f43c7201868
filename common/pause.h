// Waiting between downloads that a stop request can cut short.
#pragma once

#include <atomic>

namespace korvel {

// Sleeps for ms milliseconds, waking early when *stop becomes true.
void PauseFor(int ms, const std::atomic<bool>* stop = nullptr);

}  // namespace korvel
