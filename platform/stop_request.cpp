#include "platform/stop_request.h"

#ifdef _WIN32
#include <windows.h>

#include <mutex>
#else
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <thread>
#endif

#include <utility>

namespace korvel::platform {

#ifdef _WIN32

namespace {
std::function<void()> g_on_stop;
std::once_flag g_stopped;

BOOL WINAPI OnConsoleEvent(DWORD) {
  std::call_once(g_stopped, [] { g_on_stop(); });
  return TRUE;  // handled: the program ends on its own once stopped
}
}  // namespace

void CallOnStopRequest(std::function<void()> on_stop) {
  g_on_stop = std::move(on_stop);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);  // Windows calls it on a thread of its own
}

#else

void CallOnStopRequest(std::function<void()> on_stop) {
  // The signals are taken by one thread; every thread started later blocks them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a peer that hangs up mid-write must not end the program
  // It lives until the process ends, like the signals it waits for.
  std::thread([on_stop = std::move(on_stop), signals] {
    int received = 0;
    sigwait(&signals, &received);
    on_stop();
  }).detach();
}

#endif

}  // namespace korvel::platform
