#include "harvest/run_context.h"

#include "common/build_settings.h"

namespace korvel {

RunContext NewRunContext(ResultFile& result_file, const std::atomic<bool>* stop) {
  RunContext ctx;
  ctx.result_file = &result_file;
  ctx.stop = stop;
  ctx.site_root = SiteRoot();
  ctx.pause_ms = PauseMs();
  ctx.download_limits.stall_timeout_s = StallTimeoutS();
  return ctx;
}

}  // namespace korvel
