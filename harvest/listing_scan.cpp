#include "harvest/listing_scan.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/encoding.h"
#include "common/text.h"
#include "harvest/detail_scan.h"
#include "harvest/page_fetch.h"

namespace korvel {

namespace {

constexpr size_t kCountTailBytes = 26;

// Characters 2 to 4 of a trimmed line.
bool HasTag(std::string_view trimmed, std::string_view tag) {
  return trimmed.size() >= 4 && trimmed.substr(1, 3) == tag;
}

bool IsNumberedRow(const std::string& line, std::string_view trimmed) {
  return StartsWith(trimmed, "<td") && Contains(line, "table-num-bg\"");
}

const std::string& OpenBracket() {
  static const std::string s = Utf8ToCp932("（");
  return s;
}
const std::string& CloseBracket() {
  static const std::string s = Utf8ToCp932("）");
  return s;
}
const std::string& PopularSpotsHeading() {
  static const std::string s = Utf8ToCp932("人気スポット<");
  return s;
}

// The number between the full-width brackets near the end of a municipality line,
// or nothing when the brackets are not there.
std::optional<int> CountInBrackets(const std::string& converted) {
  const std::string tail = converted.size() > kCountTailBytes
                               ? converted.substr(converted.size() - kCountTailBytes)
                               : converted;
  const size_t open = Pos(OpenBracket(), tail);
  if (open == 0) return std::nullopt;
  const std::string rest = CopyFrom(tail, open + OpenBracket().size());
  const size_t close = Pos(CloseBracket(), rest);
  if (close == 0) return std::nullopt;
  return ReadWholeNumber(Copy(rest, 1, close - 1));
}

// The link on the line two below an entry row: after its first "/", up to the
// next double quote.
std::optional<std::string> EntryLink(const std::string& raw_line) {
  const std::string line = Utf8ToCp932(Trim(raw_line));
  const size_t slash = Pos("/", line);
  if (slash == 0) return std::nullopt;
  const std::string kept = CopyFrom(line, slash + 1);
  const size_t quote = Pos("\"", kept);
  if (quote == 0) return std::nullopt;
  return Copy(kept, 1, quote - 1);
}

}  // namespace

std::string PairMarker(const std::string& city_id, const std::string& cat_code) {
  return "/" + cat_code + "/" + city_id + "/";
}

CountLineKind ClassifyCountLine(const std::string& line) {
  const std::string trimmed = Trim(line);
  if (HasTag(trimmed, "li ")) return Contains(line, "list-3\"") ? CountLineKind::Municipality : CountLineKind::Other;
  if (IsNumberedRow(line, trimmed)) return CountLineKind::NumberedRow;
  if (HasTag(trimmed, "h2 ") && Contains(Utf8ToCp932(trimmed), PopularSpotsHeading())) return CountLineKind::End;
  return CountLineKind::Other;
}

ListingCountScan ScanListingCount(const std::vector<std::string>& lines, const std::string& pair_marker,
                                  const std::atomic<bool>* stop) {
  ListingCountScan result;
  for (const std::string& line : lines) {
    const std::string trimmed = Trim(line);
    if (HasTag(trimmed, "li ")) {
      if (Contains(line, "list-3\"")) {
        const std::string converted = Utf8ToCp932(trimmed);
        if (Contains(converted, pair_marker)) {
          if (auto count = CountInBrackets(converted)) result.count = *count;
          return result;
        }
      }
    } else if (IsNumberedRow(line, trimmed)) {
      result.count = ReadWholeNumber(Trim(StripTags(Utf8ToCp932(trimmed))));
      if (result.count > 0) result.approximate = true;
    } else if (HasTag(trimmed, "h2 ") && Contains(Utf8ToCp932(trimmed), PopularSpotsHeading())) {
      return result;
    }
    if (stop != nullptr && stop->load()) return result;
  }
  return result;
}

int WalkListingPage(const std::vector<std::string>& lines, int listing_count,
                    const std::function<void(const std::string& link)>& on_entry,
                    const std::function<bool()>& stop_requested) {
  int done = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string trimmed = Trim(lines[i]);
    if (StartsWith(trimmed, "<td")) {
      if (Contains(lines[i], "table-num-bg\"") && i + 2 < lines.size()) {
        if (auto link = EntryLink(lines[i + 2])) {
          on_entry(*link);
          ++done;
        }
      }
    } else if (StartsWith(trimmed, "<for")) {
      break;
    }
    if (done >= listing_count) break;
    if (stop_requested && stop_requested()) break;
  }
  return done;
}

int GetListingCount(RunContext& ctx, const std::string& city_id, const std::string& cat_code) {
  ctx.count_is_approximate = false;
  const std::string marker = PairMarker(city_id, cat_code);
  const std::string prefecture = Copy(city_id, 1, 2);
  // The page depends on the prefecture and the kind only: fetch it once per run.
  const std::vector<std::string>* lines = ctx.count_pages.Find(prefecture, cat_code);
  std::vector<std::string> fetched;
  if (lines == nullptr) {
    const std::string address = ctx.site_root + "phonebook/" + cat_code + "/" + prefecture + "/";
    const int failed_before = ctx.failed_downloads;
    fetched = FetchPage(ctx, address);
    const bool failed = ctx.failed_downloads != failed_before || ctx.StopRequested();
    lines = failed ? &fetched : &ctx.count_pages.Store(prefecture, cat_code, fetched);
  }
  if (lines->empty()) return 0;
  const ListingCountScan scan = ScanListingCount(*lines, marker, ctx.stop);
  ctx.count_is_approximate = scan.approximate;
  return scan.count;
}

void HarvestListing(RunContext& ctx, const std::string& city_id, const std::string& cat_code) {
  ctx.listing_count = GetListingCount(ctx, city_id, cat_code);
  ctx.entries_done = 0;
  if (ctx.listing_count <= 0 || ctx.StopRequested()) {
    ctx.ShowListingStatus();
    return;
  }
  // Page 1 only, unless every page is asked for: then on until the count is
  // reached, a page has no entries, or the page cap.
  const int last_page = ctx.options.all_pages ? std::max(1, ctx.options.page_cap) : 1;
  for (int page = 1; page <= last_page; ++page) {
    const std::string address =
        ctx.site_root + "phonebook/" + cat_code + "/" + city_id + "/" + std::to_string(page) + ".html";
    const std::vector<std::string> lines = FetchPage(ctx, address);
    if (lines.empty()) return;
    const int handed = WalkListingPage(
        lines, ctx.listing_count - ctx.entries_done,
        [&ctx](const std::string& link) {
          HarvestDetail(ctx, link);
          ++ctx.entries_done;
          ctx.ShowListingStatus();
        },
        [&ctx] { return ctx.StopRequested(); });
    if (handed == 0 || ctx.entries_done >= ctx.listing_count || ctx.StopRequested()) return;
  }
}

}  // namespace korvel
