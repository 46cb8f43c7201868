// Run threads that have not ended yet. A worker frees itself after its last
// call to the window returns, so the program waits for its thread to end
// before it returns from main.
#pragma once

#include <chrono>

namespace korvel::app {

// On the window's thread, once a worker's thread has been started.
void NoteWorkerStarted();

// On a worker's thread, from any call it makes to the window: the thread's end,
// after everything it runs, counts the worker as ended.
void NoteCurrentThreadIsWorker();

// True when every started worker's thread has ended within timeout.
bool WaitForWorkersToEnd(std::chrono::milliseconds timeout);

}  // namespace korvel::app
