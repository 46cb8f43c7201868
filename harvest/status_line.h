// The status line shown while a listing is walked, as parts: the window fits
// each part to its room, the command line prints them as one line.
#pragma once

#include <string>

namespace korvel {

// The pair being read.
struct PairNames {
  std::string place;  // the municipality's label
  std::string genre;  // the kind's genre; empty when the kind is a genre itself
  std::string kind;
};

struct ListingStatus {
  PairNames pair;
  int entries_done = 0;
  int listing_count = 0;
  bool count_is_approximate = false;
  bool first_page_only = false;  // only the first listing page is read
};

// "<place> - [<genre> > ]<kind>".
std::string PairNamesText(const PairNames& pair);

// " : done/[約]count件 取得中...". When only the first listing page is read
// and the listing names businesses, the count is said for what it is:
// " : done件目 取得中（掲載[約]count件・1ページ目のみ）...".
std::string ListingCountsText(const ListingStatus& status);

// The pair's names cut at 76 bytes of cp932 (never leaving half a
// double-byte character) with "..." after a cut, then the counts. UTF-8; the
// cut is measured in cp932 bytes, as the line always was.
std::string FormatListingStatus(const ListingStatus& status);

}  // namespace korvel
