// A console program's stop request (Ctrl-C, SIGTERM on Linux; Ctrl-C, Ctrl-Break
// and closing the console on Windows), handed to an ordinary function.
#pragma once

#include <functional>

namespace korvel::platform {

// From now on the first stop request calls on_stop once, on a thread of its own
// (never inside a signal handler). Call early, before other threads start.
void CallOnStopRequest(std::function<void()> on_stop);

}  // namespace korvel::platform
