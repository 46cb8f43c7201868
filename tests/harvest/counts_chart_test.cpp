// The counts chart: municipalities by total, one colour per kind, labels kept.
#include <map>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "harvest/counts_chart.h"

namespace korvel {
namespace {

TEST(CountsChartTest, BarsGoByTotalWithOneColourPerKind) {
  MarketCounts counts;
  counts.kinds = {{1, " グルメ", " ラーメン", "ramen"},
                  {1, " グルメ", " 寿司&<鮨>", "sushi"}};
  counts.municipalities = {{"13101", "東京都千代田区"},
                           {"13102", "東京都中央区"},
                           {"13103", "東京都港区"}};
  counts.cells = {{{2, false, false}, {3, false, false}},
                  {{7, false, false}, {5, false, false}},
                  {{0, false, false}, {0, false, true}}};
  const std::string svg = CountsChartSvg(counts);

  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("Meiryo"), std::string::npos);
  EXPECT_NE(svg.find("Noto Sans CJK JP"), std::string::npos);
  // The largest total on top, the unreadable count shown as such.
  const size_t chuo = svg.find(">東京都中央区<"), chiyoda = svg.find(">東京都千代田区<"), minato = svg.find(">東京都港区<");
  ASSERT_NE(chuo, std::string::npos);
  EXPECT_LT(chuo, chiyoda);
  EXPECT_LT(chiyoda, minato);
  EXPECT_NE(svg.find(">12</text>"), std::string::npos);
  EXPECT_NE(svg.find(">?</text>"), std::string::npos);
  EXPECT_NE(svg.find("寿司&amp;&lt;鮨&gt;"), std::string::npos);
  EXPECT_EQ(svg.find("<鮨>"), std::string::npos);

  // Each segment's colour is its kind's, the same in every bar and the legend.
  std::map<std::string, std::set<std::string>> colours;  // kind -> fills
  const std::regex segment("fill=\"(#[0-9a-f]{6})\"><title>[^<]* ([^ <]+): ([0-9]+)</title>");
  int segments = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), segment); it != std::sregex_iterator(); ++it, ++segments)
    colours[(*it)[2]].insert((*it)[1]);
  EXPECT_EQ(segments, 4);  // no segment for a count of 0 or one that could not be read
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours["ラーメン"].size(), 1u);
  EXPECT_NE(*colours["ラーメン"].begin(), *colours["寿司&amp;&lt;鮨&gt;"].begin());
  EXPECT_NE(svg.find("fill=\"" + *colours["ラーメン"].begin() + "\"/>\n<text"), std::string::npos);  // its legend swatch
}

}  // namespace
}  // namespace korvel
