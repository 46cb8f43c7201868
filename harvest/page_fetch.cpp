#include "harvest/page_fetch.h"

#include "common/build_settings.h"
#include "common/page_lines.h"

namespace korvel {

std::vector<std::string> FetchPage(RunContext& ctx, const std::string& address) {
  ctx.last_download = DownloadToFile(address, ctx.page_file, ctx.stop);
  ++ctx.requests;
  const bool ok = ctx.last_download.ok();
  if (!ok && ctx.last_download.error != DownloadError::Cancelled) {
    ++ctx.failed_downloads;
    // The site could not be reached; a row written later sets the marker to 1 again.
    if (ctx.last_download.transport_failure()) ctx.found_marker = 9;
  }
  PauseFor(ctx.pause_ms, ctx.stop);
  if (!ok) return {};
  return ReadPageLines(ctx.page_file);
}

}  // namespace korvel
