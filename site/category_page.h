// A prefecture's category page of one kind read into the counts of its
// municipalities.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/page_lines.h"

namespace korvel {

struct ListingCountScan {
  int count = 0;
  bool approximate = false;  // taken from numbered rows
};

// Counts by municipality code.
using CountsByCity = std::map<std::string, ListingCountScan, std::less<>>;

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

}  // namespace korvel
