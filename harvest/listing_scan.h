// A pair's hit count from the prefecture's category page, and the walk over
// the pair's first listing page.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/page_lines.h"
#include "harvest/run_context.h"

namespace korvel {

// Reads the count of one municipality and kind from the raw (UTF-8) lines of a
// category page. stop, when set, ends the scan after the current line.
ListingCountScan ScanListingCount(const PageLines& lines, const std::string& city_id, const std::string& cat_code,
                                  const std::atomic<bool>* stop = nullptr);

// The counts of every municipality of city_ids for one kind, read in one pass
// over a category page: for each, what ScanListingCount gives with its pair
// marker. Nothing when stop ended the pass early.
std::optional<CountsByCity> ScanListingCounts(const PageLines& lines, const std::string& cat_code,
                                              const std::vector<std::string>& city_ids,
                                              const std::atomic<bool>* stop = nullptr);

// Walks the raw lines of a listing page, calling on_entry with the link of each
// entry (a site path without its leading "/"); on_entry says whether it took
// the entry (false: named already). Ends at the table's end, once
// listing_count entries were taken, or when stop_requested() holds after a
// line. Returns the number of entries taken.
int WalkListingPage(const PageLines& lines, int listing_count,
                    const std::function<bool(const std::string& link)>& on_entry,
                    const std::function<bool()>& stop_requested);

// The pair's count from the prefecture's category page, downloaded once per
// run and kind (read for ctx.config.run_city_ids and city_id); sets
// ctx.pair.count_is_approximate. A page that fails, answers with an error status or
// is empty is a failed page and gives 0; it is tried again when next needed.
int GetListingCount(RunContext& ctx, const std::string& city_id, const std::string& cat_code);

// Sets ctx.pair.listing_count and ctx.pair.entries_done, and hands every entry of the
// pair's first listing page (with --all-pages, of every page to the listing's
// end or the page cap) to HarvestDetail, asking for the status line after each
// (once when the count is 0). A link named again in the pair is not fetched
// again. A listing page that ends the walk while the count names more entries
// (not full, or an error status) is a failed page. Sets ctx.pair.tally and
// ctx.pair.listing_read_to_end. True when the pair was read whole: its count, every
// listing page walked and every detail page (no page failed, no stop).
bool HarvestListing(RunContext& ctx, const std::string& city_id, const std::string& cat_code);

}  // namespace korvel
