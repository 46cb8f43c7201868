// A pair's hit count from the prefecture's category page, and the walk over
// the pair's listing pages.
#pragma once

#include <string>

#include "harvest/run_context.h"
#include "site/category_page.h"
#include "site/listing_page.h"

namespace korvel {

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
