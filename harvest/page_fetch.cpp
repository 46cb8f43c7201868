#include "harvest/page_fetch.h"

#include "common/build_settings.h"
#include "common/page_lines.h"

namespace korvel {

std::vector<std::string> FetchPage(RunContext& ctx, const std::string& address) {
  ctx.last_download = DownloadToFile(address, ctx.page_file, ctx.stop);
  const bool ok = ctx.last_download.ok();
  if (!ok && ctx.last_download.error != DownloadError::Cancelled) ++ctx.failed_downloads;
  PauseFor(ctx.pause_ms, ctx.stop);
  if (!ok) return {};
  return ReadPageLines(ctx.page_file);
}

}  // namespace korvel
