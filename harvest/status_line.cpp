#include "harvest/status_line.h"

#include "common/encoding.h"
#include "common/text.h"

namespace korvel {

namespace {
constexpr size_t kStatusCut = 76;
const char kApprox[] = "\x96\xf1";                                  // 約
const char kTail[] = "\x8c\x8f \x8e\xe6\x93\xbe\x92\x86...";        // 件 取得中...
}  // namespace

std::string FormatListingStatus(const std::string& status_text, int entries_done, int listing_count,
                                bool count_is_approximate, bool first_page_only) {
  std::string line = status_text;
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
  if (first_page_only && listing_count > 0) {
    // "x/44" would promise 44 rows where only the first page's are fetched.
    static const std::string head = Utf8ToCp932("件目 取得中（掲載");
    static const std::string tail = Utf8ToCp932("件・1ページ目のみ）...");
    line += " : " + std::to_string(entries_done) + head;
    if (count_is_approximate) line += kApprox;
    return line + std::to_string(listing_count) + tail;
  }
  line += " : " + std::to_string(entries_done) + "/";
  if (count_is_approximate) line += kApprox;
  line += std::to_string(listing_count) + kTail;
  return line;
}

}  // namespace korvel
