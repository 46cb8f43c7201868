// The one way the scans fetch a page: download into the page file, pause, read back.
#pragma once

#include <string>
#include <vector>

#include "harvest/run_context.h"

namespace korvel {

// Downloads address into ctx.page_file, pauses ctx.pause_ms (cut short by a
// stop request) and returns the page's raw lines. A failed download gives no
// lines and is recorded in ctx.
std::vector<std::string> FetchPage(RunContext& ctx, const std::string& address);

}  // namespace korvel
