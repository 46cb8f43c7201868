#include "harvest/counts_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/xml_text.h"

namespace korvel {

namespace {

// A4 portrait is 210 mm wide: 760 units across print at about 0.27 mm each,
// so 13-unit text is about 9 pt.
constexpr double kWidth = 760;
constexpr double kMargin = 24;
constexpr double kFontSize = 13;
constexpr double kTitleSize = 18;
constexpr double kBarHeight = 16;
constexpr double kBarGap = 6;
constexpr double kSwatch = 12;
constexpr const char* kFonts =
    "'Yu Gothic UI', 'Yu Gothic', Meiryo, 'MS Gothic', 'Hiragino Sans', 'Hiragino Kaku Gothic ProN', "
    "'Noto Sans CJK JP', 'Noto Sans JP', 'IPAexGothic', 'IPAGothic', 'TakaoGothic', 'VL Gothic', sans-serif";

// Colours told apart by most eyes and on grey print, then a lighter round.
constexpr const char* kColours[] = {
    "#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac",
    "#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf", "#393b79",
};

// Width of UTF-8 text at a font size: full-width characters take one em,
// ASCII about half.
double TextWidth(std::string_view utf8, double size) {
  double em = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      em += 0.6;
    } else if (c >= 0xC0) {
      em += 1.0;  // a lead byte: one character
    }
  }
  return em * size;
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// A step of 1, 2 or 5 times a power of ten that cuts the axis into about five.
int TickStep(int max) {
  if (max <= 5) return 1;
  const double rough = max / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * power >= rough) return static_cast<int>(f * power);
  return static_cast<int>(10 * power);
}

std::string Text(double x, double y, const std::string& utf8, const std::string& attributes = "") {
  return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"" + attributes + ">" + XmlText(utf8) + "</text>\n";
}

std::string Rect(double x, double y, double w, double h, const std::string& attributes) {
  return "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(w) + "\" height=\"" + Number(h) +
         "\"" + attributes;
}

std::string CountText(const MarketCount& count) {
  if (count.failed) return "?";
  return (count.approximate ? "約" : "") + std::to_string(count.count);
}

// The chart's layout so far: the text above the bars goes down the page.
struct ChartBody {
  std::string svg;
  double y = kMargin + kTitleSize;
};

void AddHeading(ChartBody& body, std::size_t municipalities, std::size_t kinds) {
  body.svg += Text(kMargin, body.y, "市区町村別・業種別の件数",
                   " font-size=\"" + Number(kTitleSize) + "\" font-weight=\"bold\"");
  body.y += kFontSize + 8;
  body.svg += Text(kMargin, body.y,
                   std::to_string(municipalities) + " 市区町村、" + std::to_string(kinds) +
                       " 業種。件数の多い順。薄い色は都道府県全体の概数（約）、? は読めなかった件数。",
                   " fill=\"#555\"");
}

// A swatch and a name per kind, flowing over lines.
void AddLegend(ChartBody& body, const std::vector<std::string>& kind_names) {
  body.y += 12;
  double x = kMargin;
  for (size_t k = 0; k < kind_names.size(); ++k) {
    const double item = kSwatch + 4 + TextWidth(kind_names[k], kFontSize) + 14;
    if (x + item > kWidth - kMargin && x > kMargin) {
      x = kMargin;
      body.y += kFontSize + 6;
    }
    body.svg += Rect(x, body.y, kSwatch, kSwatch, " fill=\"" + std::string(kColours[k % std::size(kColours)]) + "\"/>\n");
    body.svg += Text(x + kSwatch + 4, body.y + kSwatch - 1, kind_names[k]);
    x += item;
  }
  body.y += kSwatch + 18;
}

// Where the bars go: their left end past the labels, and the width of one entry.
struct BarScale {
  double left = 0;
  double per_entry = 0;
};

BarScale ScaleFor(const std::vector<std::string>& labels, int max_total) {
  double label_width = 0;
  for (const std::string& label : labels) label_width = std::max(label_width, TextWidth(label, kFontSize));
  BarScale scale;
  scale.left = kMargin + std::min(label_width, kWidth / 3) + 8;
  const double bar_room = kWidth - kMargin - scale.left - TextWidth("約00000", kFontSize) - 6;
  scale.per_entry = bar_room / max_total;
  return scale;
}

// Ticks and light grid lines over every bar, from chart_top to chart_bottom.
void AddAxis(ChartBody& body, const BarScale& scale, int max_total, double chart_top, double chart_bottom) {
  const int step = TickStep(max_total);
  for (int t = 0; t <= max_total; t += step) {
    const double tx = scale.left + t * scale.per_entry;
    body.svg += "<line x1=\"" + Number(tx) + "\" y1=\"" + Number(chart_top - 4) + "\" x2=\"" + Number(tx) + "\" y2=\"" +
                Number(chart_bottom) + "\" stroke=\"#ddd\"/>\n";
    body.svg += Text(tx, body.y + 2, std::to_string(t), " text-anchor=\"middle\" fill=\"#555\"");
  }
}

// One municipality's bar: its label to the left, a part per kind, its total to the right.
void AddBar(ChartBody& body, const BarScale& scale, const std::string& label, const std::vector<MarketCount>& cells,
            const std::vector<std::string>& kind_names, const MarketCount& total) {
  body.svg += Text(scale.left - 8, body.y + kBarHeight - 3, label, " text-anchor=\"end\"");
  double bx = scale.left;
  for (size_t k = 0; k < kind_names.size(); ++k) {
    const MarketCount& cell = cells[k];
    if (cell.failed || cell.count <= 0) continue;
    const double w = cell.count * scale.per_entry;
    body.svg += Rect(bx, body.y, w, kBarHeight,
                     " fill=\"" + std::string(kColours[k % std::size(kColours)]) + "\"" +
                         (cell.approximate ? " fill-opacity=\"0.45\"" : "") + "><title>" +
                         XmlText(label + " " + kind_names[k] + ": " + CountText(cell)) + "</title></rect>\n");
    bx += w;
  }
  body.svg += Text(bx + 4, body.y + kBarHeight - 3, CountText(total), " fill=\"#333\"");
  body.y += kBarHeight + kBarGap;
}

std::string SvgDocument(const std::string& body, double height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         Number(kWidth) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(kWidth) + " " +
         Number(height) + "\" font-family=\"" + XmlText(kFonts) + "\" font-size=\"" + Number(kFontSize) + "\">\n" +
         Rect(0, 0, kWidth, height, " fill=\"#fff\"/>\n") + body + "</svg>\n";
}

}  // namespace

std::string CountsChartSvg(const MarketCounts& counts) {
  std::vector<std::string> kind_names, labels;
  for (const CategoryNode& kind : counts.kinds) kind_names.push_back(Trim(kind.text));
  for (const WorkItem& item : counts.municipalities) labels.push_back(item.label);

  // Municipalities by their total, the largest on top; equal ones in list order.
  std::vector<size_t> order(counts.municipalities.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::vector<MarketCount> totals;
  for (size_t m = 0; m < order.size(); ++m) totals.push_back(counts.MunicipalityTotal(m));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return totals[a].count > totals[b].count; });
  int max_total = 1;
  for (const MarketCount& total : totals) max_total = std::max(max_total, total.count);

  ChartBody body;
  AddHeading(body, counts.municipalities.size(), counts.kinds.size());
  AddLegend(body, kind_names);
  const BarScale scale = ScaleFor(labels, max_total);
  const double chart_top = body.y + kFontSize;
  const double chart_bottom = chart_top + static_cast<double>(order.size()) * (kBarHeight + kBarGap);
  AddAxis(body, scale, max_total, chart_top, chart_bottom);
  body.y = chart_top;
  for (size_t m : order) AddBar(body, scale, labels[m], counts.cells[m], kind_names, totals[m]);
  return SvgDocument(body.svg, body.y + kMargin);
}

}  // namespace korvel
