#include "harvest/page_fetch.h"

#include <algorithm>
#include <chrono>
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

}  // namespace

std::string FailureReason(const DownloadResult& result) {
  if (!result.ok()) return result.message.empty() ? DownloadErrorName(result.error) : result.message;
  return "HTTP " + std::to_string(result.http_status);
}

namespace {

void RecordFailedPage(RunContext& ctx, const std::string& address) {
  ++ctx.failed_downloads;
  if (ctx.failed_address_set.insert(address).second) ctx.failed_addresses.push_back(address);
  if (ctx.first_failure_reason.empty()) ctx.first_failure_reason = FailureReason(ctx.last_download);
  if (!ctx.last_download.transport_failure()) return;
  // The site cannot be reached: say so now rather than after every page of the run.
  ++ctx.transport_failures_in_a_row;
  if (!ctx.site_answered || ctx.transport_failures_in_a_row >= kUnreachableAfterPages) {
    ctx.site_unreachable = true;
  }
}

}  // namespace

bool IsTransient(const DownloadResult& result) {
  if (!result.ok()) return result.transport_failure();  // the site's answer or our side: another try would not help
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

PageLines FetchPage(RunContext& ctx, const std::string& address, ErrorStatus error_status) {
  if (!ctx.downloader) ctx.downloader = std::make_unique<Downloader>();
  ctx.downloader->SetMinimumGap(std::chrono::milliseconds(std::max(ctx.pause_ms, 0)));
  std::string body;
  for (int try_number = 1;; ++try_number) {
    ctx.last_download = ctx.downloader->Get(address, body, ctx.stop);
    ctx.requests += ctx.last_download.requests;
    if (ctx.last_download.error == DownloadError::Cancelled) return {};
    if (ctx.last_download.ok()) {
      ctx.site_answered = true;
      ctx.transport_failures_in_a_row = 0;
    }
    if (!IsTransient(ctx.last_download) || try_number == kMaxTries) break;
    const int wait_ms = RetryWaitMs(ctx.last_download, try_number + 1, ctx.retry_base_ms, ctx.pause_ms, NextJitter());
    if (ctx.on_wait) {
      WaitNotice notice;
      notice.reason = ctx.last_download.retry_after_s > 0 ? WaitReason::RetryAfter : WaitReason::Retry;
      notice.seconds_left = (wait_ms + 999) / 1000;
      notice.try_number = try_number + 1;
      ctx.on_wait(notice);
    }
    PauseFor(wait_ms, ctx.stop);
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
  return PageLines(std::move(body));
}

}  // namespace korvel
