// Bringing another program's window to the front.
#pragma once

#include <string>

namespace korvel::platform {

// Restores and brings to the front the top-level window titled title (UTF-8)
// of a running program; false when there is none, or where the system gives
// no way (Linux: the window uses its own local socket instead).
bool BringWindowTitledToFront(const std::string& title);

}  // namespace korvel::platform
