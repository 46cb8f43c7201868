// The status line shown while a listing is walked.
#pragma once

#include <string>

namespace korvel {

// StatusText cut at 76 bytes of cp932 (never leaving half a double-byte character) with
// "..." after a cut, then " : done/[約]count件 取得中...". When only the first
// listing page is read and the listing names businesses, the count is said
// for what it is: " : done件目 取得中（掲載[約]count件・1ページ目のみ）...".
// UTF-8; the cut is measured in cp932 bytes, as the line always was.
std::string FormatListingStatus(const std::string& status_text, int entries_done, int listing_count,
                                bool count_is_approximate, bool first_page_only = false);

}  // namespace korvel
