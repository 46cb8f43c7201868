#include "harvest/page_fetch.h"

#include <algorithm>
#include <random>

#include "common/page_lines.h"
#include "common/pause.h"

namespace korvel {

namespace {

double NextJitter() {
  thread_local std::minstd_rand generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

bool IsErrorStatus(const DownloadResult& result) { return result.ok() && result.http_status >= 400; }

void RecordFailedPage(RunContext& ctx, const std::string& address) {
  ++ctx.failed_downloads;
  ctx.failed_addresses.push_back(address);
  // The site could not be reached; a row written later sets the marker to 1 again.
  if (ctx.last_download.transport_failure()) ctx.found_marker = 9;
}

}  // namespace

bool IsTransient(const DownloadResult& result) {
  switch (result.error) {
    case DownloadError::None: break;
    case DownloadError::Cancelled:
    case DownloadError::FileError: return false;  // our side: another try would not help
    default: return true;
  }
  switch (result.http_status) {
    case 408: case 429: case 500: case 502: case 503: case 504: return true;
    default: return false;
  }
}

int RetryWaitMs(const DownloadResult& result, int try_number, int base_ms, int pause_ms, double jitter) {
  const long long backoff = static_cast<long long>(base_ms) << std::clamp(try_number - 2, 0, 20);
  long long wait = static_cast<long long>(backoff * (0.75 + 0.5 * jitter));
  if (result.retry_after_s > 0) wait = std::max(wait, std::min(result.retry_after_s, kMaxRetryAfterS) * 1000);
  return static_cast<int>(std::clamp<long long>(wait, pause_ms, kMaxRetryAfterS * 1000 * 2));
}

std::vector<std::string> FetchPage(RunContext& ctx, const std::string& address, ErrorStatus error_status) {
  for (int try_number = 1;; ++try_number) {
    ctx.last_download = DownloadToFile(address, ctx.page_file, ctx.stop);
    ++ctx.requests;
    if (ctx.last_download.error == DownloadError::Cancelled) return {};
    if (!IsTransient(ctx.last_download) || try_number == kMaxTries) break;
    if (ctx.on_retry) ctx.on_retry(try_number + 1);
    PauseFor(RetryWaitMs(ctx.last_download, try_number + 1, ctx.retry_base_ms, ctx.pause_ms, NextJitter()),
             ctx.stop);
    if (ctx.StopRequested()) return {};  // ended while waiting: stopped, not failed
  }
  PauseFor(ctx.pause_ms, ctx.stop);

  const DownloadResult& result = ctx.last_download;
  // A transient status that persists is no page; a final error status is one
  // only where the caller reads error pages.
  const bool failed = !result.ok() || IsTransient(result) ||
                      (error_status == ErrorStatus::Failed && IsErrorStatus(result));
  if (failed) {
    RecordFailedPage(ctx, address);
    return {};
  }
  return ReadPageLines(ctx.page_file);
}

}  // namespace korvel
