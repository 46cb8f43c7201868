// What the directory site's pages look like: the marker lines the scans read
// and what makes a page a category, listing or detail page at all. A notice,
// a login wall or an access-limit page is none of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/encoding.h"
#include "common/page_lines.h"
#include "harvest/run_host.h"

namespace korvel {

// The site's words, in cp932 like the converted lines they are compared with.
struct SiteWords {
  std::string genre = Utf8ToCp932("ジャンル");
  std::string address = Utf8ToCp932("住所");
  std::string station = Utf8ToCp932("最寄り駅");
  std::string reading = Utf8ToCp932("よみがな");
  std::string phone = Utf8ToCp932("電話番号");
  std::string distance = Utf8ToCp932("最寄り駅からの距離");
  std::string elevation = Utf8ToCp932("標高");
  std::string map_code = Utf8ToCp932("マップコード");
  std::string wide_space = Utf8ToCp932("　");
  std::string list_separator = Utf8ToCp932("、");
  std::string postal_mark = Utf8ToCp932("〒");
  std::string route_link = Utf8ToCp932("この場所への行き方を見る");
  std::string open_bracket = Utf8ToCp932("（");
  std::string close_bracket = Utf8ToCp932("）");
  std::string popular_spots_heading = Utf8ToCp932("人気スポット<");
};
const SiteWords& Words();

// Category page of a prefecture: what a line is to the count scans.
enum class CountLineKind {
  Municipality,  // "li " line with list-3": a municipality's own count
  NumberedRow,   // "<td" line with table-num-bg"
  End,           // "h2 " heading holding the popular-spots title
  Other,         // anything else: no scan acts on it
};
CountLineKind ClassifyCountLine(std::string_view line, std::string_view trimmed);

// Listing page: an entry row (its link two lines below it) and the form line
// that ends the entry table. A category page's numbered rows look the same.
bool IsNumberedRow(std::string_view line, std::string_view trimmed);
bool IsTableEnd(std::string_view trimmed);
constexpr size_t kEntryLinkBelow = 2;
// The entry's link on its line: after the first "/", up to the next double
// quote, as a site path without its leading "/".
std::optional<std::string> EntryLink(std::string_view raw_line);

// The entries a listing page shows when more follow: a page with fewer is the
// listing's last.
constexpr int kListingPageEntries = 20;

// Detail page: the title heading, a list label ("<dt") and a table header
// ("<th") whose cleaned text names the row.
bool IsTitleHeading(std::string_view trimmed);
bool IsListLabel(std::string_view trimmed);
bool IsTableHeader(std::string_view trimmed);

// Whether lines are a page of the kind, judged by the structures its scan
// relies on: a category page has municipality lines, numbered rows or its
// closing heading; a listing page has entry rows with their links or the form
// that ends an empty table; a detail page has its title heading with its
// address or map-code row. Each stops at the first proof.
bool IsCategoryPage(const PageLines& lines);
bool IsListingPage(const PageLines& lines);
bool IsDetailPage(const PageLines& lines);
bool IsPageOfKind(const PageLines& lines, PageKind kind);

}  // namespace korvel
