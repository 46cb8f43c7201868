#include "cli/interruption.h"

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <utility>

#include "cli/exit_code.h"
#include "platform/stop_request.h"

namespace korvel::cli {
namespace {

std::atomic<bool> g_interrupted{false};
std::mutex g_mutex;  // guards the scope: a stop request may come while it ends
std::optional<std::function<void()>> g_scope_action;  // absent: no scope

void OnStopRequest() {
  std::lock_guard lock(g_mutex);
  g_interrupted = true;
  if (!g_scope_action) {
    std::cerr << "korvel-cli: interrupted\n" << std::flush;
    std::_Exit(static_cast<int>(ExitCode::Interrupted));
  }
  if (*g_scope_action) (*g_scope_action)();
}

}  // namespace

void WatchForInterruption() { platform::CallOnStopRequest(OnStopRequest); }

const std::atomic<bool>& InterruptionFlag() { return g_interrupted; }

bool Interrupted() { return g_interrupted.load(); }

InterruptionScope::InterruptionScope(std::function<void()> also) {
  std::lock_guard lock(g_mutex);
  // A request that came just before still reaches the work.
  if (g_interrupted && also) also();
  g_scope_action = std::move(also);
}

InterruptionScope::~InterruptionScope() {
  std::lock_guard lock(g_mutex);
  g_scope_action.reset();
}

}  // namespace korvel::cli
