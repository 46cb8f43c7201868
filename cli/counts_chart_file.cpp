#include "cli/counts_chart_file.h"

#include "harvest/counts_chart.h"
#include "platform/path_text.h"
#include "platform/stdio_file.h"

namespace korvel::cli {

std::optional<std::string> WriteCountsChart(const std::string& path, const MarketCounts& counts) {
  if (auto why = platform::WriteWholeFile(platform::PathFromUtf8(path), CountsChartSvg(counts)))
    return "cannot write " + path + ": " + *why;
  return std::nullopt;
}

}  // namespace korvel::cli
