#include "harvest/page_fetch.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "common/page_lines.h"
#include "common/pause.h"
#include "site/page_check.h"
#include "site/page_contract.h"
#include "site/site_links.h"
#include "site/site_pages.h"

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
    if (ctx.hooks.on_wait) ctx.hooks.on_wait(notice);
    if (left > 0) PauseFor(static_cast<int>(std::min<long long>(left, 1000)), ctx.config.stop);
  }
}

// What one download gave.
enum class TryResult {
  Page,          // a page to read
  Transient,     // another try may give the page
  Unrecognised,  // a page, but not of the kind asked for: tried again like a transient failure
  Final,         // no page, and another try would not help
  Stopped,
};

struct Try {
  TryResult result = TryResult::Final;
  PageFailure failure;  // for a failed try
};

Try Failed(TryResult result, PageFailureKind kind) {
  Try attempt{result, {}};
  attempt.failure.kind = kind;
  return attempt;
}

Try NotAPage(TryResult result, PageProblem problem) {
  Try attempt = Failed(result, PageFailureKind::NotAPage);
  attempt.failure.problem = problem;
  return attempt;
}

bool Retried(TryResult result) { return result == TryResult::Transient || result == TryResult::Unrecognised; }

// Judges a downloaded 2xx body: a page of the kind asked for, at the address asked for.
Try JudgePage(const DownloadResult& result, const std::string& address, PageKind kind, std::string& body,
              PageLines& page) {
  if (const PageProblem problem = CheckFrame(body); problem != PageProblem::None)
    return NotAPage(TryResult::Transient, problem);
  page = PageLines(std::move(body));
  const bool of_kind = IsPageOfKind(page, kind);
  // A detail page's labels and a listing's links are read only when in UTF-8;
  // a category page's counts stand between full-width brackets its markers do
  // not need, so its text is always checked.
  if ((!of_kind || kind == PageKind::Category) && IsInOtherEncoding(page.bytes()))
    return NotAPage(TryResult::Final, PageProblem::OtherEncoding);
  if (!of_kind) {
    Try attempt = Failed(TryResult::Unrecognised, PageFailureKind::NotOfKind);
    attempt.failure.expected = kind;
    return attempt;
  }
  // A page of its kind that the site cut short or whose markup moved a part
  // the scans read: another try may give it whole.
  if (const std::optional<PagePart> missing = MissingFromPage(page, kind)) {
    Try attempt = Failed(TryResult::Unrecognised, PageFailureKind::NotWhole);
    attempt.failure.expected = kind;
    attempt.failure.missing = *missing;
    return attempt;
  }
  // A detail or listing page answered from another address is another business's, pair's or page's.
  if (kind != PageKind::Category && !SamePage(address, result.final_address)) {
    Try attempt = Failed(TryResult::Final, PageFailureKind::RedirectedElsewhere);
    attempt.failure.other_address = result.final_address;
    return attempt;
  }
  return {TryResult::Page, {}};
}

Try DownloadOnce(RunContext& ctx, const std::string& address, PageKind kind, ErrorStatus error_status,
                 PageLines& page) {
  std::string body;
  ctx.last_download = ctx.downloader->Get(address, body, ctx.config.stop);
  ctx.counters.requests += ctx.last_download.requests;
  if (ctx.hooks.on_request) ctx.hooks.on_request();
  const DownloadResult& result = ctx.last_download;
  if (result.error == DownloadError::Cancelled) return {TryResult::Stopped, {}};
  if (IsTransient(result)) return {TryResult::Transient, PageFailure::Of(result)};
  if (!result.ok() || (error_status == ErrorStatus::Failed && IsErrorStatus(result)))
    return {TryResult::Final, PageFailure::Of(result)};
  if (IsErrorStatus(result)) {
    // Read as a page, unjudged, by a caller that wants it.
    page = PageLines(std::move(body));
    return {TryResult::Page, {}};
  }
  return JudgePage(result, address, kind, body, page);
}

void RememberGoodPage(RunContext& ctx, const std::string& address, PageKind kind) {
  ctx.counters.site_answered = true;
  auto& good = ctx.good_addresses;
  good.erase(std::remove_if(good.begin(), good.end(), [&](const auto& page) { return page.address == address; }),
             good.end());
  good.insert(good.begin(), {address, kind});
  if (kind == PageKind::Detail) ctx.good_detail_address = address;
  if (good.size() > 2) good.pop_back();
}

void MarkUnreachable(RunContext& ctx, const std::string& address, const PageFailure& failure) {
  ctx.counters.site_unreachable = true;
  ctx.counters.last_failure = failure;
  ctx.counters.unreachable_address = address;
  // The site is not to blame when the way to it failed.
  const DownloadError error = ctx.last_download.error;
  if (error == DownloadError::ProxyUnreachable || error == DownloadError::ProxyAuth)
    ctx.counters.unreachable_reason = UnreachableReason::ProxyFailed;
}

// The tries of one page, up to kMaxTries within kPageDeadlineS.
Try TryPage(RunContext& ctx, const std::string& address, PageKind kind, ErrorStatus error_status, PageLines& page) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kPageDeadlineS);
  const Clock::time_point started = Clock::now();
  Try attempt;
  for (int try_number = 1;; ++try_number) {
    attempt = DownloadOnce(ctx, address, kind, error_status, page);
    if (!Retried(attempt.result) || try_number == kMaxTries) return attempt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return attempt;
    const int wait_ms = static_cast<int>(std::min<long long>(
        left, RetryWaitMs(ctx.last_download, try_number + 1, ctx.config.retry_base_ms, ctx.config.pause_ms, NextJitter())));
    WaitNotice notice;
    notice.reason = ctx.last_download.retry_after_s > 0 ? WaitReason::RetryAfter : WaitReason::Retry;
    notice.try_number = try_number + 1;
    WaitTelling(ctx, wait_ms, notice, started);
    if (ctx.StopRequested()) return {TryResult::Stopped, {}};  // ended while waiting: stopped, not failed
  }
}

// Whether a page that answered before answers now as the page it was: the
// site is there. A probe that gets a page of another kind (a notice, a wall)
// finds the site away with pages Korvel does not know.
bool SiteAnswers(RunContext& ctx, const std::string& failing_address) {
  for (const RunContext::GoodPage& good : ctx.good_addresses) {
    if (good.address == failing_address) continue;
    PageLines page;
    const Try probe = DownloadOnce(ctx, good.address, good.kind, ErrorStatus::Failed, page);
    ctx.counters.unreachable_reason =
        probe.result == TryResult::Unrecognised ? UnreachableReason::PagesNotKnown : UnreachableReason::NoAnswer;
    return probe.result == TryResult::Page;
  }
  return true;  // nothing else to ask: the failing page alone cannot tell
}

// After the tries of a page that never came: whether the site is away. A site
// that never gave a page of its own is away at its first transport failure or
// its first page that is none of its kinds.
bool SiteAway(RunContext& ctx, const std::string& address, const Try& attempt) {
  if (ctx.counters.site_answered) return !SiteAnswers(ctx, address);
  const bool unknown = attempt.result == TryResult::Unrecognised;
  ctx.counters.unreachable_reason = unknown ? UnreachableReason::PagesNotKnown : UnreachableReason::NoAnswer;
  if (attempt.failure.kind == PageFailureKind::NotWhole) ctx.counters.unreachable_reason = UnreachableReason::LayoutChanged;
  return unknown || ctx.last_download.transport_failure();
}

bool FailsContract(const PageFailure& failure) {
  return failure.kind == PageFailureKind::NotOfKind || failure.kind == PageFailureKind::NotWhole;
}

// A page that failed its contract while the site still answered whole: after
// kLayoutChangedAfter of one kind in a row the site's layout changed, and the
// run ends with its journal kept rather than failing every page after.
void CountContractFailure(RunContext& ctx, PageKind kind, const PageFailure& failure) {
  int& in_a_row = ctx.counters.not_whole_in_a_row[static_cast<size_t>(kind)];
  if (!FailsContract(failure)) return;
  if (++in_a_row < kLayoutChangedAfter) return;
  ctx.counters.site_unreachable = true;
  ctx.counters.unreachable_reason = UnreachableReason::LayoutChanged;
}

}  // namespace

void RecordFailedPage(RunContext& ctx, const std::string& address, PageKind kind, const PageFailure& failure) {
  ++ctx.counters.failed_downloads;
  ctx.counters.last_failure = failure;
  if (!ctx.counters.failed_address_set.insert(address).second) return;
  ctx.counters.failed_pages.push_back({address, kind, ctx.pair.pair_label, failure});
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

bool DetailPagesAnswer(RunContext& ctx, const std::string& failing_address) {
  const std::string good = ctx.good_detail_address;
  if (good.empty() || good == failing_address) return false;
  PageLines page;
  // The downloader's gap before each request is the pause: none is waited after the probe.
  return DownloadOnce(ctx, good, PageKind::Detail, ErrorStatus::Failed, page).result == TryResult::Page;
}

bool WaitForSite(RunContext& ctx, const std::string& failing_address) {
  const int base_ms = std::max(ctx.config.site_wait_base_ms, 1);
  // The limit scales with the first wait (a minute is six first waits of 10 s),
  // so a test that shortens the waits shortens the limit alike.
  const long long limit_ms = static_cast<long long>(ctx.config.options.wait_for_site_minutes) * 6 * base_ms;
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
  ctx.counters.seconds_waited_for_site += SecondsSince(since);
  return back;
}

PageLines FetchPage(RunContext& ctx, const std::string& address, PageKind kind, ErrorStatus error_status) {
  if (!ctx.downloader) ctx.downloader = std::make_unique<Downloader>(ctx.config.download_limits, ctx.config.proxy);
  // The pause is waited before the next request, never after the last one.
  const bool from_start = ctx.config.options.pace == Pace::FromStart;
  ctx.downloader->SetMinimumGap(std::chrono::milliseconds(std::max(ctx.config.pause_ms, 0)), from_start);
  for (;;) {
    PageLines page;
    const Try attempt = TryPage(ctx, address, kind, error_status, page);
    if (attempt.result == TryResult::Stopped || ctx.StopRequested()) return {};
    if (attempt.result == TryResult::Page) {
      // An error page read at the caller's wish proves nothing about the site.
      if (!IsErrorStatus(ctx.last_download)) {
        RememberGoodPage(ctx, address, kind);
        ctx.counters.not_whole_in_a_row[static_cast<size_t>(kind)] = 0;
      }
      return page;
    }
    // A page that never came, or never as the page asked for: the page is
    // bad, or the site is away (a page that answered before does not answer
    // now as itself).
    if (Retried(attempt.result) && SiteAway(ctx, address, attempt)) {
      if (ctx.counters.site_answered && WaitForSite(ctx, address)) continue;  // back: the page's tries afresh
      // Never there, or the wait's limit passed: the run ends, its journal kept.
      if (!ctx.StopRequested()) MarkUnreachable(ctx, address, attempt.failure);
      return {};
    }
    RecordFailedPage(ctx, address, kind, attempt.failure);
    CountContractFailure(ctx, kind, attempt.failure);
    if (ctx.counters.site_unreachable) ctx.counters.unreachable_address = address;
    return {};
  }
}

}  // namespace korvel
