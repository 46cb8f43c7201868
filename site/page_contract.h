// What a whole page of each kind holds. A page the site cut short, or whose
// markup moved what Korvel reads, misses one of these parts; it is then no
// page to read values, counts or links from.
#pragma once

#include <optional>

#include "common/page_lines.h"
#include "site/page_kind.h"

namespace korvel {

enum class PagePart {
  // Detail page: what every business page shows, where the scan reads it.
  Name,      // the business's name on the title heading
  Position,  // longitude and latitude on the third line below the heading
  Address,   // the address on the line below its label
  MapCode,   // the map code on the line below its label
  // Category page: its municipality list, in the form read, to its end.
  MunicipalityList,   // municipality lines (or numbered rows, or the no-result note) before the ranking heading
  MunicipalityCount,  // a municipality line's count between full-width brackets at its end
  ListEnd,            // the ranking heading that ends the list
  // Listing page: the entry table, ended as the site ends it.
  TableEnd,  // the form that follows the table
};

// The first part a page of kind lacks; nothing for a whole page. A page that
// is not of the kind at all is told by IsPageOfKind (site_pages.h) first.
std::optional<PagePart> MissingFromPage(const PageLines& lines, PageKind kind);

std::optional<PagePart> MissingFromDetailPage(const PageLines& lines);
std::optional<PagePart> MissingFromCategoryPage(const PageLines& lines);
std::optional<PagePart> MissingFromListingPage(const PageLines& lines);

}  // namespace korvel
