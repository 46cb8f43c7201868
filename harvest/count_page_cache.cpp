/*
 * Holds counts for one prefecture at a time, by category and then municipality; a lookup succeeds
 * only when all three codes match.
 */
#include "harvest/count_page_cache.h"

namespace korvel {

std::optional<ListingCountScan> CountPageCache::Find(const std::string& prefecture, const std::string& cat_code,
                                                     const std::string& city_id) const {
  if (prefecture != prefecture_) return std::nullopt;
  const auto page = pages_.find(cat_code);
  if (page == pages_.end()) return std::nullopt;
  const auto count = page->second.find(city_id);
  if (count == page->second.end()) return std::nullopt;
  return count->second;
}

void CountPageCache::Store(const std::string& prefecture, const std::string& cat_code, CountsByCity counts) {
  if (prefecture != prefecture_) {
    pages_.clear();
    prefecture_ = prefecture;
  }
  CountsByCity& kept = pages_[cat_code];
  // Merges into what the category already holds: a municipality read again takes the new count,
  // the others stay.
  for (auto& [city, count] : counts) kept[city] = count;
  last_category_ = cat_code;
  ++stores_;
}

}  // namespace korvel
