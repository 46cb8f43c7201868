/*
 * Judges whether a page is whole with the same detail scan and line tests that read its values,
 * and reports the first part that did not come out. MissingFromPage chooses the check by kind; the
 * category one is defined in category_page.cpp, next to the count scans.
 */
#include "site/page_contract.h"

#include <string_view>

#include "common/text.h"
#include "site/detail_page.h"
#include "site/site_pages.h"

namespace korvel {

namespace {

// A coordinate as the site writes it: a decimal number, maybe signed.
bool IsCoordinate(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  // Without a digit, "", "-" and "." are refused; "-35.6" passes.
  bool digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != '.') return false;
  }
  return digit;
}

}  // namespace

std::optional<PagePart> MissingFromDetailPage(const PageLines& lines) {
  // The address given here only fills kPageUrl, which is not tested below, so an empty one will
  // do.
  const ResultRow row = ScanDetailPage(lines, std::string());
  if (row[column::kName].empty()) return PagePart::Name;
  if (!IsCoordinate(row[column::kLongitude]) || !IsCoordinate(row[column::kLatitude])) return PagePart::Position;
  if (row[column::kAddress].empty()) return PagePart::Address;
  if (row[column::kMapCode].empty()) return PagePart::MapCode;
  return std::nullopt;
}

std::optional<PagePart> MissingFromListingPage(const PageLines& lines) {
  std::string_view before;  // the last line that was not blank
  for (const std::string_view line : lines) {
    const std::string_view trimmed = TrimmedView(line);
    // A table end counts only when the nearest non-blank line above it begins with "</table";
    // otherwise the walk goes on.
    if (IsTableEnd(trimmed) && StartsWith(before, "</table")) return std::nullopt;
    if (!trimmed.empty()) before = trimmed;
  }
  return PagePart::TableEnd;
}

std::optional<PagePart> MissingFromPage(const PageLines& lines, PageKind kind) {
  switch (kind) {
    case PageKind::Category: return MissingFromCategoryPage(lines);
    case PageKind::Listing: return MissingFromListingPage(lines);
    case PageKind::Detail: return MissingFromDetailPage(lines);
  }
  return std::nullopt;
}

}  // namespace korvel
