#include "harvest/detail_scan.h"

#include <algorithm>
#include <string_view>

#include "common/text.h"
#include "harvest/page_fetch.h"

namespace korvel {

namespace {

bool IsRemovedStatus(int status) { return status == 404 || status == 410; }

void RecordRemoved(RunContext& ctx, const std::string& address, const PageFailure& failure) {
  ++ctx.pair.tally.removed;
  const auto same = [&address](const FailedPage& page) { return page.address == address; };
  if (std::none_of(ctx.counters.removed_pages.begin(), ctx.counters.removed_pages.end(), same))
    ctx.counters.removed_pages.push_back({address, PageKind::Detail, ctx.pair.pair_label, failure});
}

void RecordFailed(RunContext& ctx, const std::string& address, const PageFailure& failure) {
  RecordFailedPage(ctx, address, PageKind::Detail, failure);
  ++ctx.pair.tally.failed;
}

// Judges a detail page that answered 404 or 410: removed when the site's known
// detail page answers whole and the page, asked again after it, still answers
// 404 or 410; else a failed page, which a resume fetches (a burst of 404s is
// the site failing, not businesses closing).
void JudgeNotFound(RunContext& ctx, const std::string& address, const PageFailure& failure) {
  if (!DetailPagesAnswer(ctx, address) || ctx.StopRequested()) {
    if (!ctx.StopRequested()) RecordFailed(ctx, address, failure);
    return;
  }
  const int failed_before = ctx.counters.failed_downloads;
  FetchPage(ctx, address, PageKind::Detail, ErrorStatus::ReadAsPage);
  if (ctx.StopRequested()) return;
  if (ctx.counters.failed_downloads != failed_before) {
    ++ctx.pair.tally.failed;
  } else if (IsRemovedStatus(ctx.last_download.http_status)) {
    RecordRemoved(ctx, address, PageFailure::Of(ctx.last_download));
  } else {
    // It answers now: fetched in its place by a resume.
    RecordFailed(ctx, address, failure);
  }
}

// A detail page that answered with an error status: 404 and 410 are judged
// (JudgeNotFound), at the pair's end when no detail page answered whole yet;
// any other status is a failed page.
void JudgeErrorPage(RunContext& ctx, const std::string& address) {
  const PageFailure failure = PageFailure::Of(ctx.last_download);
  if (!IsRemovedStatus(ctx.last_download.http_status))
    RecordFailed(ctx, address, failure);
  else if (ctx.good_detail_address.empty())
    ctx.pair.not_found_unjudged.emplace_back(address, ctx.last_download.http_status);
  else
    JudgeNotFound(ctx, address, failure);
}

// Whether the entry is passed over before its page is fetched: a row of this
// pair written before an interruption, a duplicate, or a known business.
bool PassedOver(RunContext& ctx, const std::string& address) {
  if (ctx.pair.skip_entry && ctx.pair.skip_entry(address)) {
    ++ctx.pair.tally.rows;
    return true;
  }
  if (ctx.config.options.no_duplicates && ctx.written_addresses.count(address)) {
    ++ctx.pair.tally.left_out;
    return true;
  }
  if (ctx.config.known != nullptr && ctx.config.known->Contains(address)) {
    ++ctx.counters.skipped_known;
    ++ctx.pair.tally.left_out;
    ctx.pair.known_listed.push_back(address);
    return true;
  }
  return false;
}

}  // namespace

void JudgeUnjudgedNotFound(RunContext& ctx) {
  const std::vector<std::pair<std::string, long>> pages = std::move(ctx.pair.not_found_unjudged);
  ctx.pair.not_found_unjudged.clear();
  for (const auto& [address, status] : pages) {
    if (ctx.StopRequested()) return;
    PageFailure failure;
    failure.kind = PageFailureKind::HttpStatus;
    failure.http_status = status;
    JudgeNotFound(ctx, address, failure);
  }
}

void HarvestDetail(RunContext& ctx, const std::string& link) {
  // The address as column 13 and the journal hold it: without control characters.
  const std::string address = RemoveControls(ctx.config.site_root + link);
  if (PassedOver(ctx, address)) return;
  // An error page would give a row of empty values: it is judged by its status.
  const int failed_before = ctx.counters.failed_downloads;
  const PageLines lines = FetchPage(ctx, address, PageKind::Detail, ErrorStatus::ReadAsPage);
  // A stop during the download, its pause or the extraction leaves the row out
  // whole: the entry is fetched again on resume.
  if (ctx.StopRequested()) return;
  if (ctx.counters.failed_downloads != failed_before) {
    ++ctx.pair.tally.failed;
    return;
  }
  if (ctx.last_download.http_status >= 400) {
    JudgeErrorPage(ctx, address);
    return;
  }
  if (lines.empty()) return;
  int damaged = 0;
  ResultRow row = ScanDetailPage(lines, address, ctx.config.stop, &damaged);
  if (ctx.StopRequested()) return;
  if (ctx.config.options.csv_guard) GuardFormulas(row);
  if (ctx.config.result_file == nullptr) {
    ctx.counters.write_failed = true;
    ctx.counters.write_error = platform::FileFailure{platform::FileFailureKind::NotOpen, {}, {}};
    return;
  }
  if (auto err = ctx.config.result_file->AppendRow(row)) {
    ctx.counters.write_failed = true;
    ctx.counters.write_error = err;
    return;
  }
  ++ctx.counters.rows_written;
  ++ctx.pair.tally.rows;
  if (damaged > 0) {
    ctx.counters.damaged_values += damaged;
    ctx.counters.damaged_addresses.push_back(address);
  }
  if (ctx.config.options.no_duplicates) ctx.written_addresses.insert(address);
  if (ctx.hooks.on_row_written) ctx.hooks.on_row_written(address);
}

}  // namespace korvel
