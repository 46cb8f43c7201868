/*
 * Fills a grid of business counts, one row per municipality and one cell per kind, and sums it by
 * column or by row. ReadMarketCounts first registers the municipalities in ctx, so that a category
 * page fetched by GetListingCount is read for its whole prefecture. Both totals merge cells
 * through Add, which carries the approximate and failed flags along.
 */
#include "harvest/market_counts.h"

#include <set>
#include <utility>

#include "common/text.h"
#include "harvest/listing_scan.h"

namespace korvel {

namespace {

void Add(MarketCount& total, const MarketCount& cell) {
  total.count += cell.count;
  total.approximate = total.approximate || cell.approximate;
  total.failed = total.failed || cell.failed;
}

}  // namespace

MarketCount MarketCounts::KindTotal(size_t kind) const {
  MarketCount total;
  std::set<std::string> prefectures_taken;  // of approximate counts
  for (size_t m = 0; m < municipalities.size(); ++m) {
    const MarketCount& cell = cells[m][kind];
    // Two municipalities of prefecture 13 with an approximate 40 each add 40, not 80; exact counts
    // skip the set and are all added.
    if (cell.approximate && !prefectures_taken.insert(municipalities[m].municipality_code.substr(0, 2)).second) continue;
    Add(total, cell);
  }
  return total;
}

MarketCount MarketCounts::MunicipalityTotal(size_t municipality) const {
  MarketCount total;
  for (const MarketCount& cell : cells[municipality]) Add(total, cell);
  return total;
}

MarketCounts ReadMarketCounts(RunContext& ctx, const std::vector<WorkItem>& work_list,
                              const std::vector<CategoryNode>& kinds) {
  MarketCounts counts;
  counts.kinds = kinds;
  std::set<std::pair<std::string, std::string>> failed_pages;  // (prefecture, kind code)
  // One category page serves every municipality of its prefecture in the list.
  for (const WorkItem& item : work_list) ctx.config.run_city_ids.push_back(item.municipality_code);
  for (const WorkItem& item : work_list) {
    if (ctx.StopRequested()) break;
    // Grows together with cells, so both have equal length even after a stop.
    counts.municipalities.push_back(item);
    std::vector<MarketCount>& row = counts.cells.emplace_back(kinds.size());
    const std::string prefecture = item.municipality_code.substr(0, 2);
    for (size_t k = 0; k < kinds.size() && !ctx.StopRequested(); ++k) {
      const std::string code = Trim(kinds[k].code);
      if (failed_pages.count({prefecture, code})) {
        row[k].failed = true;
        continue;
      }
      // GetListingCount returns 0 for a failed page too; only a change in this counter tells that
      // from a real 0.
      const int failed_before = ctx.counters.failed_downloads;
      row[k].count = GetListingCount(ctx, item.municipality_code, code);
      row[k].approximate = ctx.pair.count_is_approximate;
      if (ctx.counters.failed_downloads != failed_before || ctx.StopRequested()) {
        row[k] = MarketCount{0, false, true};
        if (!ctx.StopRequested()) failed_pages.insert({prefecture, code});
      }
    }
  }
  return counts;
}

}  // namespace korvel
