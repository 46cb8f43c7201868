// Market counts: how many businesses of each kind the site lists per
// municipality, read from one category page per prefecture and kind and
// nothing else (no listing or detail page).
#pragma once

#include <string>
#include <vector>

#include "harvest/run_context.h"
#include "harvest/run_host.h"

namespace korvel {

struct MarketCount {
  int count = 0;
  bool approximate = false;  // the page gives only numbered rows: the prefecture's count
  bool failed = false;       // the category page could not be read
};

struct MarketCounts {
  std::vector<WorkItem> municipalities;  // work-list order
  std::vector<CategoryNode> kinds;
  std::vector<std::vector<MarketCount>> cells;  // [municipality][kind]

  // Totals over the municipalities of a kind, and over the kinds of a
  // municipality. An approximate count is the prefecture's own, shared by all
  // its municipalities, so a kind's total takes it once per prefecture.
  MarketCount KindTotal(size_t kind) const;
  MarketCount MunicipalityTotal(size_t municipality) const;
};

// Reads the count of every work-list entry and kind
// through ctx (pause, retries, stop request, request and failure counts). A
// category page that failed is not asked for again for the prefecture's other
// municipalities; their counts are marked failed.
MarketCounts ReadMarketCounts(RunContext& ctx, const std::vector<WorkItem>& work_list,
                              const std::vector<CategoryNode>& kinds);

}  // namespace korvel
