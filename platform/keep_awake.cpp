/*
 * Asks the system to stay awake in the constructor and withdraws the request in the destructor, so
 * the object's lifetime is the length of the request. Windows sets a state on the calling thread;
 * elsewhere logind is called over D-Bus and answers with a descriptor whose closing ends the
 * inhibitor. A failure on either path leaves active_ false, throws nothing by itself and lets the
 * run go on.
 */
#include "platform/keep_awake.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace korvel::platform {

#ifdef _WIN32

KeepAwake::KeepAwake(const std::string&, const std::string&) {
  // ES_CONTINUOUS makes the state last until this thread's next such call; without it the idle
  // timer would be reset just once. Zero means the call failed.
  active_ = SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0;
}

KeepAwake::~KeepAwake() {
  if (active_) SetThreadExecutionState(ES_CONTINUOUS);
}

#else

namespace {

// The few calls of libsystemd's sd-bus we need, loaded when the library is
// there, so the program neither links nor needs it.
struct SdBus {
  using Open = int (*)(void**);
  using Call = int (*)(void*, const char*, const char*, const char*, const char*, void*, void**, const char*, ...);
  using Read = int (*)(void*, const char*, ...);
  using Unref = void* (*)(void*);
  using ErrorFree = void (*)(void*);
  Open open_system = nullptr;
  Call call_method = nullptr;
  Read read = nullptr;
  Unref message_unref = nullptr;
  Unref bus_unref = nullptr;
  ErrorFree error_free = nullptr;

  static const SdBus* Get() {
    // The initializer runs once even when several threads arrive together, and a failed load is
    // remembered as null, so later objects do not try again.
    static const SdBus* loaded = [] () -> const SdBus* {
      void* lib = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
      if (lib == nullptr) return nullptr;
      static SdBus bus;
      bus.open_system = reinterpret_cast<Open>(dlsym(lib, "sd_bus_open_system"));
      bus.call_method = reinterpret_cast<Call>(dlsym(lib, "sd_bus_call_method"));
      bus.read = reinterpret_cast<Read>(dlsym(lib, "sd_bus_message_read"));
      bus.message_unref = reinterpret_cast<Unref>(dlsym(lib, "sd_bus_message_unref"));
      bus.bus_unref = reinterpret_cast<Unref>(dlsym(lib, "sd_bus_unref"));
      bus.error_free = reinterpret_cast<ErrorFree>(dlsym(lib, "sd_bus_error_free"));
      // All six or none: the constructor calls through these pointers without checking them one by
      // one.
      if (!bus.open_system || !bus.call_method || !bus.read || !bus.message_unref || !bus.bus_unref ||
          !bus.error_free)
        return nullptr;
      return &bus;
    }();
    return loaded;
  }
};

// sd_bus_error's layout: name, message, a flag.
struct BusError {
  const char* name = nullptr;
  const char* message = nullptr;
  int need_free = 0;
};

}  // namespace

KeepAwake::KeepAwake(const std::string& who, const std::string& why) {
  const SdBus* sd = SdBus::Get();
  if (sd == nullptr) return;
  void* bus = nullptr;
  if (sd->open_system(&bus) < 0 || bus == nullptr) return;
  BusError error;
  void* reply = nullptr;
  const int called = sd->call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss", "sleep",
                                     who.c_str(), why.c_str(), "block");
  int fd = -1;
  if (called >= 0 && reply != nullptr && sd->read(reply, "h", &fd) >= 0 && fd >= 0) {
    // The reply owns its descriptor; the inhibitor lasts while our copy is open.
    inhibitor_fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    active_ = inhibitor_fd_ >= 0;
  }
  // Released only after the descriptor was duplicated, because dropping the reply closes the
  // reply's own one.
  if (reply != nullptr) sd->message_unref(reply);
  sd->error_free(&error);
  sd->bus_unref(bus);
}

KeepAwake::~KeepAwake() {
  if (inhibitor_fd_ >= 0) close(inhibitor_fd_);
}

#endif

}  // namespace korvel::platform
