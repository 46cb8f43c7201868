// A business's detail page read into the values of one row.
#pragma once

#include <atomic>
#include <string>

#include "common/page_lines.h"
#include "site/detail_row.h"

namespace korvel {

// Reads the thirteen values from the raw (UTF-8) lines of a detail page.
// Column 13 is page_address. stop, when set, ends a genre or station list early.
// A value with bytes that are not UTF-8 or zero bytes keeps what can be read
// and is counted in *damaged_values, when given.
ResultRow ScanDetailPage(const PageLines& lines, const std::string& page_address,
                         const std::atomic<bool>* stop = nullptr, int* damaged_values = nullptr);

}  // namespace korvel
