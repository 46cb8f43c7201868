// What the directory site's pages look like: the marker lines the scans read
// and what makes a page a category, listing or detail page at all. A notice,
// a login wall or an access-limit page is none of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/page_lines.h"
#include "harvest/run_host.h"

namespace korvel {

// The site's words, compared with the page lines as they come (UTF-8).
struct SiteWords {
  std::string_view genre = "ジャンル";
  std::string_view address = "住所";
  std::string_view station = "最寄り駅";
  std::string_view reading = "よみがな";
  std::string_view phone = "電話番号";
  std::string_view distance = "最寄り駅からの距離";
  std::string_view elevation = "標高";
  std::string_view map_code = "マップコード";
  std::string_view wide_space = "　";
  std::string_view list_separator = "、";
  std::string_view postal_mark = "〒";
  std::string_view route_link = "この場所への行き方を見る";
  std::string_view open_bracket = "（";
  std::string_view close_bracket = "）";
  std::string_view popular_spots_heading = "人気スポット<";
};
inline constexpr SiteWords kSiteWords{};
constexpr const SiteWords& Words() { return kSiteWords; }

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

// "not a category page", "not a listing page", "not a detail page".
const char* NotPageOfKindText(PageKind kind);

}  // namespace korvel
