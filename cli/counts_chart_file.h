// korvel-cli counts --chart FILE.svg: the counts as a bar chart.
#pragma once

#include <optional>
#include <string>

#include "harvest/market_counts.h"

namespace korvel::cli {

// Writes the chart to path (UTF-8); an error text when it cannot.
std::optional<std::string> WriteCountsChart(const std::string& path, const MarketCounts& counts);

}  // namespace korvel::cli
