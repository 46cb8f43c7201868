#include "platform/taskbar.h"

namespace korvel::platform {

bool InitializeTaskbarAPI() { return false; }

void SetTaskbarProgressValue(std::uint64_t, std::uint64_t) {}

void SetTaskbarProgressState(TaskbarProgressState) {}

}  // namespace korvel::platform
