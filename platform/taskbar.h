// The taskbar's progress indicator. The desktops we run on offer no common
// interface for it, so the window is told it cannot be used.
#pragma once

#include <cstdint>

namespace korvel::platform {

enum class TaskbarProgressState { None, Indeterminate, Normal, Error, Paused };

// True when the indicator can be driven; the window then calls the two below.
bool InitializeTaskbarAPI();
void SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total);
void SetTaskbarProgressState(TaskbarProgressState state);

}  // namespace korvel::platform
