// A business's detail page turned into one row of the result file.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "common/page_lines.h"

#include "harvest/result_file.h"
#include "harvest/run_context.h"

namespace korvel {

// Reads the thirteen values from the raw (UTF-8) lines of a detail page.
// Column 13 is page_address. stop, when set, ends a genre or station list early.
// A value with bytes that are not UTF-8 or zero bytes keeps what can be read
// and is counted in *damaged_values, when given.
ResultRow ScanDetailPage(const PageLines& lines, const std::string& page_address,
                         const std::atomic<bool>* stop = nullptr, int* damaged_values = nullptr);

// Downloads ctx.config.site_root + link, and when the page has lines appends its row to
// ctx.config.result_file and counts it in ctx.counters.rows_written. A failed write sets
// ctx.counters.write_failed and ctx.counters.write_error instead. A row is whole or absent: once
// the stop is requested no row is written, and the entry is fetched again on resume.
// A page answering 404 or 410 is a business removed since it was listed
// (ctx.counters.removed_pages), another error status a failed page. Each entry handed
// on is counted in ctx.pair.tally by what became of it.
void HarvestDetail(RunContext& ctx, const std::string& link);

}  // namespace korvel
