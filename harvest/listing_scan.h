// A pair's hit count from the prefecture's category page, and the walk over
// the pair's first listing page.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "harvest/run_context.h"

namespace korvel {

struct ListingCountScan {
  int count = 0;
  bool approximate = false;  // taken from numbered rows
};

// What a line of a prefecture's category page is to the count scan.
enum class CountLineKind {
  Municipality,  // "li " line with list-3": a municipality's own count
  NumberedRow,   // "<td" line with table-num-bg"
  End,           // "h2 " heading holding the popular-spots title
  Other,         // anything else: no scan acts on it
};
CountLineKind ClassifyCountLine(const std::string& raw_line);

// The "/" + category code + "/" + municipality code + "/" of a pair.
std::string PairMarker(const std::string& city_id, const std::string& cat_code);

// Reads the count from the raw (UTF-8) lines of a category page. pair_marker is
// cp932. stop, when set, ends the scan after the current line.
ListingCountScan ScanListingCount(const std::vector<std::string>& lines, const std::string& pair_marker,
                                  const std::atomic<bool>* stop = nullptr);

// Walks the raw lines of a listing page, calling on_entry with the link of each
// entry (a site path without its leading "/"). Ends at the table's end, once
// listing_count entries were handed on, or when stop_requested() holds after a
// line. Returns the number of entries handed on.
int WalkListingPage(const std::vector<std::string>& lines, int listing_count,
                    const std::function<void(const std::string& link)>& on_entry,
                    const std::function<bool()>& stop_requested);

// Downloads the prefecture's category page and returns the pair's count;
// sets ctx.count_is_approximate.
int GetListingCount(RunContext& ctx, const std::string& city_id, const std::string& cat_code);

// Sets ctx.listing_count and ctx.entries_done, and hands every entry of the
// pair's first listing page to HarvestDetail, asking for the status line after
// each (once when there is nothing to walk).
void HarvestListing(RunContext& ctx, const std::string& city_id, const std::string& cat_code);

}  // namespace korvel
