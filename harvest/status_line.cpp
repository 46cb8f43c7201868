#include "harvest/status_line.h"

#include "common/encoding.h"

namespace korvel {

namespace {
// The cut as the line was always measured: in cp932 bytes.
constexpr size_t kStatusCut = 76;
constexpr std::string_view kApprox = "約";
constexpr std::string_view kTail = "件 取得中...";
}  // namespace

std::string PairNamesText(const PairNames& pair) {
  std::string text = pair.place + " - ";
  if (!pair.genre.empty()) text += pair.genre + " > ";
  return text + pair.kind;
}

std::string ListingCountsText(const ListingStatus& status) {
  std::string line;
  if (status.first_page_only && status.listing_count > 0) {
    // "x/44" would promise 44 rows where only the first page's are fetched.
    line += " : " + std::to_string(status.entries_done) + "件目 取得中（掲載";
    if (status.count_is_approximate) line += kApprox;
    return line + std::to_string(status.listing_count) + "件・1ページ目のみ）...";
  }
  line += " : " + std::to_string(status.entries_done) + "/";
  if (status.count_is_approximate) line += kApprox;
  line += std::to_string(status.listing_count);
  line += kTail;
  return line;
}

std::string FormatListingStatus(const ListingStatus& status) {
  std::string line = PairNamesText(status.pair);
  if (Cp932Width(line) > kStatusCut) line = std::string(CutToCp932Width(line, kStatusCut)) + "...";
  return line + ListingCountsText(status);
}

}  // namespace korvel
