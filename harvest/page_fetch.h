// The one way the scans fetch a page: download into memory, pause, cut into lines.
#pragma once

#include <string>

#include "common/page_lines.h"
#include "harvest/run_context.h"

namespace korvel {

// What a final HTTP error status (400 and above) makes of a page that is not
// retried: returned unjudged (ctx.last_download says the status) to a caller
// that judges it (a later listing page, a detail page), or counted as failed.
enum class ErrorStatus { ReadAsPage, Failed };

// Downloads address with the run's downloader and returns the page's raw lines.
//
// A try fails when the transport fails, the site answers 408, 429, 500, 502,
// 503 or 504, the answer cannot be a page (CheckPage: empty, zero bytes, no
// HTML frame), or a 2xx page is not a page of kind (site_pages.h: a notice, a
// login or access-limit wall, a changed layout) or not whole (page_contract.h). Such a try is repeated, at
// most kMaxTries in all, after the wait of RetryWaitMs, and no try starts once
// kPageDeadlineS have passed since the first. A refused redirect, a page over
// the size cap, an unusable address or a page in another encoding is not tried
// again, nor is a detail or listing page answered from another address than
// asked (a redirect elsewhere than the same path with or without its final "/").
// An error status read as a page (ErrorStatus::ReadAsPage) is not judged.
//
// When every try failed and the site gave a page earlier in this run, the run
// asks a page that answered before, which must come as a page of its own kind:
// if it does, the failing page is a failed page (not a page of its kind, ...) and
// the run goes on; if not, the site is away and the run waits for it
// (WaitForSite), then tries the page afresh. A site that never gave a page is
// unreachable at its first transport failure or its first page of no known
// kind; ctx.counters.unreachable_reason tells which.
//
// Every request starts at least ctx.config.pause_ms after the previous answer
// (or, with the pace from request starts, after the previous start): the run's
// downloader waits before it sends, cut short by a stop request, so nothing
// waits after a run's last request. A page that fails for good gives
// no lines and is recorded in ctx with kind and ctx.pair.pair_label.
PageLines FetchPage(RunContext& ctx, const std::string& address, PageKind kind,
                    ErrorStatus error_status = ErrorStatus::Failed);

// Counts a page that failed for good and lists it once, with its kind, the
// current pair and why.
void RecordFailedPage(RunContext& ctx, const std::string& address, PageKind kind, const PageFailure& failure);

// Pages of one kind that fail their contract (not of the kind, or not whole)
// in a row, each while a page that answered before still came whole, before
// the run ends as a changed layout.
constexpr int kLayoutChangedAfter = 3;

constexpr int kMaxTries = 3;
constexpr long long kMaxRetryAfterS = 60;
// The tries of one page together, waits included, start within this time.
constexpr int kPageDeadlineS = 180;
// The wait for a site that is away doubles from SiteWaitBaseMs up to this many
// times it (60 s), so a site back is noticed within a minute.
constexpr int kSiteWaitGrowth = 6;

// Whether a download's outcome is worth another try.
bool IsTransient(const DownloadResult& result);

// The wait before try number try_number (2 or 3): the longer of the answer's
// Retry-After (capped at 60 s) and base_ms doubled per earlier retry with
// +-25 % jitter, and never less than pause_ms. jitter is in [0, 1).
int RetryWaitMs(const DownloadResult& result, int try_number, int base_ms, int pause_ms, double jitter);

// Whether the run's last detail page that answered whole (not failing_address)
// answers whole again now, asked once: only then is a detail page's 404 or
// 410 the site's word that the business was removed. False when no detail
// page answered yet.
bool DetailPagesAnswer(RunContext& ctx, const std::string& failing_address);

// Waits for a site that stopped answering: probes a page that answered before
// (back only when it comes as a page of its kind) after waits that double
// from ctx.config.site_wait_base_ms (10 s) up to kSiteWaitGrowth times it,
// telling ctx.hooks.on_wait each second. True once the site answers; false when the
// run's limit (options.wait_for_site_minutes, counted in sixes of the first
// wait) has passed or a stop was requested.
bool WaitForSite(RunContext& ctx, const std::string& failing_address);

}  // namespace korvel
