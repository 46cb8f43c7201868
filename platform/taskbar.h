// The taskbar button's progress indicator. Windows has one (ITaskbarList3);
// the Linux desktops we run on offer no common interface, so there the
// window is told it cannot be used.
#pragma once

#include <cstdint>

namespace korvel::platform {

enum class TaskbarProgressState { None, Indeterminate, Normal, Error, Paused };

// True when the indicator can be driven; the window then calls the two below
// from its own thread. They act on that thread's visible top-level window.
bool InitializeTaskbarAPI();
void SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total);
void SetTaskbarProgressState(TaskbarProgressState state);

}  // namespace korvel::platform
