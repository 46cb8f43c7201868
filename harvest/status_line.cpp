#include "harvest/status_line.h"

#include "common/encoding.h"

namespace korvel {

namespace {
// The cut as the line was always measured: in cp932 bytes.
constexpr size_t kStatusCut = 76;
constexpr std::string_view kApprox = "約";
constexpr std::string_view kTail = "件 取得中...";
}  // namespace

std::string FormatListingStatus(const std::string& status_text, int entries_done, int listing_count,
                                bool count_is_approximate, bool first_page_only) {
  std::string line = status_text;
  if (Cp932Width(line) > kStatusCut) line = std::string(CutToCp932Width(line, kStatusCut)) + "...";
  if (first_page_only && listing_count > 0) {
    // "x/44" would promise 44 rows where only the first page's are fetched.
    line += " : " + std::to_string(entries_done) + "件目 取得中（掲載";
    if (count_is_approximate) line += kApprox;
    return line + std::to_string(listing_count) + "件・1ページ目のみ）...";
  }
  line += " : " + std::to_string(entries_done) + "/";
  if (count_is_approximate) line += kApprox;
  line += std::to_string(listing_count);
  line += kTail;
  return line;
}

}  // namespace korvel
