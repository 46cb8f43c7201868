// What the directory site's pages look like: the marker lines the scans read
// and what makes a page a category, listing or detail page at all. A notice,
// a login wall or an access-limit page is none of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/page_lines.h"
#include "site/page_kind.h"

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
// The note a category page shows in place of its list when the prefecture has
// no business of the kind.
bool IsNoResultNote(std::string_view trimmed);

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

// Address page: a marker line ("<sp" with class="rb") and, on the next line,
// the link naming one municipality. Lines as read (UTF-8).
bool IsCityMarkerLine(std::string_view line);
bool IsCityLinkLine(std::string_view line);
// Category index: a heading line per genre. Genre page: a list line per kind
// of business ("li " at bytes 2 to 4, naming the class "list-3").
bool IsGenreLine(std::string_view trimmed);
bool IsKindLine(std::string_view line, std::string_view trimmed);
// The first line of the category index and of a genre page is never an entry.
inline constexpr size_t kCategoryEntriesFrom = 1;

// The municipality code, the municipality name, the genre or kind code and
// its name cut from the trimmed text of a link line; any may come out empty.
std::string CutCityCode(const std::string& trimmed);
std::string CutCityName(const std::string& trimmed);
std::string CutCategoryCode(const std::string& trimmed);
std::string CutCategoryName(const std::string& trimmed);
// A name the address page gives to an empty slot of its table.
bool IsEmptySlotName(std::string_view name);

// Whether lines are the page the refresh asked for, judged by the lines its
// reading relies on: an address page has a marker line with its link line
// below, the category index a genre heading, a genre page a kind line. Each
// stops at the first proof.
bool IsAddressPage(const PageLines& lines);
bool IsCategoryIndexPage(const PageLines& lines);
bool IsGenrePage(const PageLines& lines);

}  // namespace korvel
