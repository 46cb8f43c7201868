/*
 * Drives the progress indicator on the taskbar button through one shared COM object.
 * InitializeTaskbarAPI must succeed first; until then the two setters do nothing. Each setter
 * looks up the calling thread's window anew, so no window handle is kept. Off Windows,
 * initialization reports false and the setters are empty.
 */
#include "platform/taskbar.h"

#ifdef _WIN32
#include <windows.h>
#include <shobjidl.h>
#endif

namespace korvel::platform {

#ifdef _WIN32

namespace {

// Set only after HrInit has succeeded, so a non-null pointer means the object is ready for use.
ITaskbarList3* g_taskbar = nullptr;

// The window that owns the taskbar button: the calling thread's visible,
// unowned top-level window.
HWND ButtonWindow() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM out) -> BOOL {
        // TRUE goes on to the next window, and FALSE below stops at the first match. Owned
        // windows, such as dialogs, are passed over.
        if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

bool InitializeTaskbarAPI() {
  if (g_taskbar) return true;
  // The window's thread has COM set up already (Qt does it); this is harmless if so.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)init;
  ITaskbarList3* taskbar = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(&taskbar))))
    return false;
  // ITaskbarList needs HrInit before its other methods are called.
  if (FAILED(taskbar->HrInit())) {
    taskbar->Release();
    return false;
  }
  g_taskbar = taskbar;
  return true;
}

void SetTaskbarProgressValue(std::uint64_t completed, std::uint64_t total) {
  if (!g_taskbar) return;
  // The bar shows the ratio of the two values: 25 of 100 fills a quarter. Without a matching
  // window the call is dropped.
  if (HWND window = ButtonWindow()) g_taskbar->SetProgressValue(window, completed, total);
}

void SetTaskbarProgressState(TaskbarProgressState state) {
  if (!g_taskbar) return;
  TBPFLAG flag = TBPF_NOPROGRESS;
  switch (state) {
    case TaskbarProgressState::None: flag = TBPF_NOPROGRESS; break;
    case TaskbarProgressState::Indeterminate: flag = TBPF_INDETERMINATE; break;
    case TaskbarProgressState::Normal: flag = TBPF_NORMAL; break;
    case TaskbarProgressState::Error: flag = TBPF_ERROR; break;
    case TaskbarProgressState::Paused: flag = TBPF_PAUSED; break;
  }
  if (HWND window = ButtonWindow()) g_taskbar->SetProgressState(window, flag);
}

#else

bool InitializeTaskbarAPI() { return false; }

void SetTaskbarProgressValue(std::uint64_t, std::uint64_t) {}

void SetTaskbarProgressState(TaskbarProgressState) {}

#endif

}  // namespace korvel::platform
