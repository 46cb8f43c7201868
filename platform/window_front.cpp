#include "platform/window_front.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/path_text.h"
#endif

namespace korvel::platform {

#ifdef _WIN32

bool BringWindowTitledToFront(const std::string& title) {
  // The program just started by the user may hand the foreground on.
  HWND window = FindWindowW(nullptr, PathFromUtf8(title).c_str());
  if (window == nullptr) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
  return true;
}

#else

bool BringWindowTitledToFront(const std::string&) { return false; }

#endif

}  // namespace korvel::platform
