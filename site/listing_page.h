// A listing page read into the links of its entries.
#pragma once

#include <functional>
#include <string>

#include "common/page_lines.h"

namespace korvel {

// Walks the raw lines of a listing page, calling on_entry with the link of each
// entry (a site path without its leading "/"); on_entry says whether it took
// the entry (false: named already). Ends at the table's end, once
// listing_count entries were taken, or when stop_requested() holds after a
// line. Returns the number of entries taken.
int WalkListingPage(const PageLines& lines, int listing_count,
                    const std::function<bool(const std::string& link)>& on_entry,
                    const std::function<bool()>& stop_requested);

}  // namespace korvel
