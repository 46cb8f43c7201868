// The market counts as a picture: a horizontal bar per municipality, longest
// first, split into one colour per kind of business, as an SVG file that
// prints readably on A4.
#pragma once

#include <string>

#include "harvest/market_counts.h"

namespace korvel {

// The chart as UTF-8 SVG text. Labels are Japanese: the font list names the
// Japanese fonts of Windows, macOS and Linux.
std::string CountsChartSvg(const MarketCounts& counts);

}  // namespace korvel
