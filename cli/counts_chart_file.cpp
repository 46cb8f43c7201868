#include "cli/counts_chart_file.h"

#include <fstream>

#include "harvest/counts_chart.h"
#include "platform/path_text.h"

namespace korvel::cli {

std::optional<std::string> WriteCountsChart(const std::string& path, const MarketCounts& counts) {
  std::ofstream out(platform::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out << CountsChartSvg(counts);
  out.close();
  if (!out) return "cannot write " + path;
  return std::nullopt;
}

}  // namespace korvel::cli
