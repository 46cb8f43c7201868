// A business's detail page fetched and written as one row of the result file.
#pragma once

#include <string>

#include "harvest/result_file.h"
#include "harvest/run_context.h"
#include "site/detail_page.h"

namespace korvel {

// Downloads ctx.config.site_root + link, and when the page has lines appends its row to
// ctx.config.result_file and counts it in ctx.counters.rows_written. A failed write sets
// ctx.counters.write_failed and ctx.counters.write_error instead. A row is whole or absent: once
// the stop is requested no row is written, and the entry is fetched again on resume.
// A page answering 404 or 410 is a business removed since it was listed
// (ctx.counters.removed_pages), another error status a failed page. Each entry handed
// on is counted in ctx.pair.tally by what became of it.
void HarvestDetail(RunContext& ctx, const std::string& link);

// Judges the pair's detail pages that answered 404 or 410 before any detail
// page of the run answered whole: removed when the known detail page answers
// whole now and they still answer 404 or 410; failed pages otherwise.
void JudgeUnjudgedNotFound(RunContext& ctx);

}  // namespace korvel
