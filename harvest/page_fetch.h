// The one way the scans fetch a page: download into memory, pause, cut into lines.
#pragma once

#include <string>

#include "common/page_lines.h"
#include "harvest/run_context.h"

namespace korvel {

// What a final HTTP error status (400 and above) makes of a page that is not
// retried: listing pages read the error page like any other page; a detail
// page would turn it into a row of empty values, so it counts as failed.
enum class ErrorStatus { ReadAsPage, Failed };

// Downloads address with the run's downloader and returns the page's raw lines.
// A transport failure or a transient status (408, 429, 500, 502, 503, 504) is
// tried again, at most three tries in all, after the wait of RetryWaitMs; a
// refused redirect, a page over the size cap or an unusable address is not.
// Every try is followed by at least ctx.pause_ms (cut short by a stop request),
// and every request waits at least ctx.pause_ms after the previous one. A page
// that fails for good gives no lines and is recorded in ctx (failed pages, the
// first failure's reason); a transport failure of the first page of a run, or
// of three pages in a row, marks the site unreachable, which ends the run.
PageLines FetchPage(RunContext& ctx, const std::string& address, ErrorStatus error_status = ErrorStatus::ReadAsPage);

constexpr int kMaxTries = 3;
constexpr long long kMaxRetryAfterS = 60;
// Pages failing in transport one after another before the site counts as unreachable.
constexpr int kUnreachableAfterPages = 3;

// Why a download gave no page: the transport error or "HTTP N".
std::string FailureReason(const DownloadResult& result);

// Whether a download's outcome is worth another try.
bool IsTransient(const DownloadResult& result);

// The wait before try number try_number (2 or 3): the longer of the answer's
// Retry-After (capped at 60 s) and base_ms doubled per earlier retry with
// +-25 % jitter, and never less than pause_ms. jitter is in [0, 1).
int RetryWaitMs(const DownloadResult& result, int try_number, int base_ms, int pause_ms, double jitter);

}  // namespace korvel
