#include "harvest/status_line.h"

#include "common/encoding.h"
#include "common/text.h"

namespace korvel {

namespace {
constexpr size_t kStatusCut = 76;
const char kApprox[] = "\x96\xf1";                                  // 約
const char kTail[] = "\x8c\x8f \x8e\xe6\x93\xbe\x92\x86...";        // 件 取得中...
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
    static const std::string head = Utf8ToCp932("件目 取得中（掲載");
    static const std::string tail = Utf8ToCp932("件・1ページ目のみ）...");
    line += " : " + std::to_string(status.entries_done) + head;
    if (status.count_is_approximate) line += kApprox;
    return line + std::to_string(status.listing_count) + tail;
  }
  line += " : " + std::to_string(status.entries_done) + "/";
  if (status.count_is_approximate) line += kApprox;
  line += std::to_string(status.listing_count) + kTail;
  return line;
}

std::string FormatListingStatus(const ListingStatus& status) {
  std::string line = PairNamesText(status.pair);
  if (line.size() > kStatusCut) {
    // Walk whole characters so that a cut never keeps a lone lead byte.
    size_t end = 0;
    while (end < kStatusCut) {
      const size_t width = IsCp932LeadByte(static_cast<unsigned char>(line[end])) ? 2 : 1;
      if (end + width > kStatusCut) break;
      end += width;
    }
    line = line.substr(0, end) + "...";
  }
  return line + ListingCountsText(status);
}

}  // namespace korvel
