#include "harvest/page_fetch.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "common/page_lines.h"
#include "common/pause.h"
#include "harvest/page_check.h"

namespace korvel {

namespace {

using Clock = std::chrono::steady_clock;

double NextJitter() {
  thread_local std::minstd_rand generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

bool IsErrorStatus(const DownloadResult& result) { return result.ok() && result.http_status >= 400; }

int SecondsSince(Clock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since).count());
}

// Waits ms, telling on_wait how much is left at its start and about once a second.
void WaitTelling(RunContext& ctx, int ms, WaitNotice notice, Clock::time_point since) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  for (bool first = true;; first = false) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (!first && (left <= 0 || ctx.StopRequested())) return;
    notice.seconds_left = static_cast<int>((std::max<long long>(left, 0) + 999) / 1000);
    notice.seconds_waited = SecondsSince(since);
    if (ctx.on_wait) ctx.on_wait(notice);
    if (left > 0) PauseFor(static_cast<int>(std::min<long long>(left, 1000)), ctx.stop);
  }
}

// What one download gave.
enum class TryResult {
  Page,       // a page to read
  Transient,  // another try may give the page
  Final,      // no page, and another try would not help
  Stopped,
};

struct Try {
  TryResult result = TryResult::Final;
  std::string reason;  // for a failed try
};

Try DownloadOnce(RunContext& ctx, const std::string& address, ErrorStatus error_status, std::string& body) {
  ctx.last_download = ctx.downloader->Get(address, body, ctx.stop);
  ctx.requests += ctx.last_download.requests;
  const DownloadResult& result = ctx.last_download;
  if (result.error == DownloadError::Cancelled) return {TryResult::Stopped, ""};
  if (IsTransient(result)) return {TryResult::Transient, FailureReason(result)};
  if (!result.ok() || (error_status == ErrorStatus::Failed && IsErrorStatus(result)))
    return {TryResult::Final, FailureReason(result)};
  if (IsErrorStatus(result)) return {TryResult::Page, ""};  // read as a page by a caller that wants it
  switch (const PageProblem problem = CheckPage(body)) {
    case PageProblem::None: return {TryResult::Page, ""};
    case PageProblem::OtherEncoding: return {TryResult::Final, PageProblemText(problem)};
    default: return {TryResult::Transient, PageProblemText(problem)};
  }
}

void RememberGoodPage(RunContext& ctx, const std::string& address) {
  ctx.site_answered = true;
  auto& good = ctx.good_addresses;
  good.erase(std::remove(good.begin(), good.end(), address), good.end());
  good.insert(good.begin(), address);
  if (good.size() > 2) good.pop_back();
}

void MarkUnreachable(RunContext& ctx, const std::string& address, const std::string& reason) {
  ctx.site_unreachable = true;
  ctx.last_failure_reason = reason;
  ctx.unreachable_address = address;
}

// The tries of one page, up to kMaxTries within kPageDeadlineS.
Try TryPage(RunContext& ctx, const std::string& address, ErrorStatus error_status, std::string& body) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kPageDeadlineS);
  const Clock::time_point started = Clock::now();
  Try attempt;
  for (int try_number = 1;; ++try_number) {
    attempt = DownloadOnce(ctx, address, error_status, body);
    if (attempt.result != TryResult::Transient || try_number == kMaxTries) return attempt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return attempt;
    const int wait_ms = static_cast<int>(std::min<long long>(
        left, RetryWaitMs(ctx.last_download, try_number + 1, ctx.retry_base_ms, ctx.pause_ms, NextJitter())));
    WaitNotice notice;
    notice.reason = ctx.last_download.retry_after_s > 0 ? WaitReason::RetryAfter : WaitReason::Retry;
    notice.try_number = try_number + 1;
    WaitTelling(ctx, wait_ms, notice, started);
    if (ctx.StopRequested()) return {TryResult::Stopped, ""};  // ended while waiting: stopped, not failed
  }
}

// Whether a page that answered before answers now: the site is there.
bool SiteAnswers(RunContext& ctx, const std::string& failing_address) {
  for (const std::string& good : ctx.good_addresses) {
    if (good == failing_address) continue;
    std::string body;
    const Try probe = DownloadOnce(ctx, good, ErrorStatus::Failed, body);
    PauseFor(ctx.options.pace == Pace::FromStart ? 0 : ctx.pause_ms, ctx.stop);
    return probe.result == TryResult::Page;
  }
  return true;  // nothing else to ask: the failing page alone cannot tell
}

}  // namespace

void RecordFailedPage(RunContext& ctx, const std::string& address, PageKind kind, const std::string& reason) {
  ++ctx.failed_downloads;
  ctx.last_failure_reason = reason;
  if (!ctx.failed_address_set.insert(address).second) return;
  ctx.failed_pages.push_back({address, kind, ctx.pair_label, reason});
}

std::string FailureReason(const DownloadResult& result) {
  if (!result.ok()) return result.message.empty() ? DownloadErrorName(result.error) : result.message;
  return "HTTP " + std::to_string(result.http_status);
}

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

bool WaitForSite(RunContext& ctx, const std::string& failing_address) {
  const int base_ms = std::max(ctx.site_wait_base_ms, 1);
  // The limit scales with the first wait (a minute is six first waits of 10 s),
  // so a test that shortens the waits shortens the limit alike.
  const long long limit_ms = static_cast<long long>(ctx.options.wait_for_site_minutes) * 6 * base_ms;
  const Clock::time_point since = Clock::now();
  long long wait_ms = base_ms;
  bool back = false;
  while (!back && !ctx.StopRequested()) {
    const long long waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    if (waited >= limit_ms) break;
    WaitNotice notice;
    notice.reason = WaitReason::SiteAway;
    WaitTelling(ctx, static_cast<int>(std::min(wait_ms, limit_ms - waited)), notice, since);
    if (ctx.StopRequested()) break;
    back = SiteAnswers(ctx, failing_address);
    wait_ms = std::min<long long>(wait_ms * 2, static_cast<long long>(base_ms) * kSiteWaitGrowth);
  }
  ctx.seconds_waited_for_site += SecondsSince(since);
  return back;
}

PageLines FetchPage(RunContext& ctx, const std::string& address, PageKind kind, ErrorStatus error_status) {
  if (!ctx.downloader) ctx.downloader = std::make_unique<Downloader>(ctx.download_limits, ctx.proxy);
  const bool from_start = ctx.options.pace == Pace::FromStart;
  ctx.downloader->SetMinimumGap(std::chrono::milliseconds(std::max(ctx.pause_ms, 0)), from_start);
  std::string body;
  for (;;) {
    const Try attempt = TryPage(ctx, address, error_status, body);
    if (attempt.result == TryResult::Stopped || ctx.StopRequested()) return {};
    if (!from_start) PauseFor(ctx.pause_ms, ctx.stop);
    if (attempt.result == TryResult::Page) {
      // An error page read as a page says nothing of whether the site is there.
      if (!IsErrorStatus(ctx.last_download)) RememberGoodPage(ctx, address);
      return PageLines(std::move(body));
    }
    // A page that never came: the page is bad, or the site is away (nothing
    // answered yet, or a page that answered before does not answer now).
    if (attempt.result == TryResult::Transient) {
      const bool away = ctx.site_answered ? !SiteAnswers(ctx, address) : ctx.last_download.transport_failure();
      if (away && ctx.site_answered && WaitForSite(ctx, address)) continue;  // back: the page's tries afresh
      if (away) {
        // Never there, or the wait's limit passed: the run ends, its journal kept.
        if (!ctx.StopRequested()) MarkUnreachable(ctx, address, attempt.reason);
        return {};
      }
    }
    RecordFailedPage(ctx, address, kind, attempt.reason);
    return {};
  }
}

}  // namespace korvel
