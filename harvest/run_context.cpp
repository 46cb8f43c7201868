/*
 * Builds the context a run starts from and, at the other end, carries its counters over into the
 * report.
 */
#include "harvest/run_context.h"

namespace korvel {

// The context keeps only the addresses of result_file and stop, so both must outlive it. Options,
// proxy, known businesses and hooks stay at their defaults for the caller to fill in.
RunContext NewRunContext(ResultFile& result_file, const std::atomic<bool>* stop, const SiteSettings& settings) {
  RunContext ctx;
  ctx.config.result_file = &result_file;
  ctx.config.stop = stop;
  ctx.config.site_root = settings.site_root;
  ctx.config.pause_ms = settings.pause_ms;
  ctx.config.retry_base_ms = settings.retry_base_ms;
  ctx.config.site_wait_base_ms = settings.site_wait_base_ms;
  ctx.config.download_limits.stall_timeout_s = settings.stall_timeout_s;
  return ctx;
}

// Overwrites just the fields below; the outcome, the entry tally and the rest of the report keep
// what they held. The lists are copied, so the counters stay usable.
void ReportCounters(const RunCounters& counters, RunReport& report) {
  report.requests = counters.requests;
  report.rows_written = counters.rows_written;
  report.failed_pages = static_cast<int>(counters.failed_pages.size());  // each page once
  report.failed_page_list = counters.failed_pages;
  report.removed_page_list = counters.removed_pages;
  report.last_failure = counters.last_failure;
  report.damaged_values = counters.damaged_values;
  report.damaged_addresses = counters.damaged_addresses;
  report.skipped_known = counters.skipped_known;
  report.repeated_links_skipped = counters.repeated_links_skipped;
  report.listing_loops_stopped = counters.listing_loops_stopped;
  report.site_answered = counters.site_answered;
  report.seconds_waited_for_site = counters.seconds_waited_for_site;
  report.unreachable_address = counters.unreachable_address;
  report.unreachable_reason = counters.unreachable_reason;
}

}  // namespace korvel
