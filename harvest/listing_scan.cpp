#include "harvest/listing_scan.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "common/text.h"
#include "harvest/detail_scan.h"
#include "harvest/page_fetch.h"
#include "site/page_paths.h"
#include "site/site_links.h"
#include "site/site_pages.h"

namespace korvel {

namespace {

// Downloads the category page of (prefecture, kind) and keeps the counts of
// the run's municipalities of the prefecture; the count of city_id, or
// nothing when the page failed or the run stopped.
std::optional<ListingCountScan> ReadCategoryPage(RunContext& ctx, const std::string& prefecture,
                                                 const std::string& cat_code, const std::string& city_id) {
  const std::string address = ctx.config.site_root + CategoryPagePath(cat_code, prefecture);
  // An error page or an empty answer holds no count: reusing it would read 0
  // for every municipality of the prefecture.
  const PageLines lines = FetchPage(ctx, address, PageKind::Category);
  if (lines.empty() || ctx.StopRequested()) return std::nullopt;
  std::vector<std::string> cities{city_id};
  for (const std::string& city : ctx.config.run_city_ids)
    if (city != city_id && city.substr(0, 2) == prefecture) cities.push_back(city);
  std::optional<CountsByCity> counts = ScanListingCounts(lines, cat_code, cities, ctx.config.stop);
  if (!counts) return std::nullopt;
  const ListingCountScan mine = (*counts)[city_id];
  ctx.count_pages.Store(prefecture, cat_code, std::move(*counts));
  return mine;
}

}  // namespace

int GetListingCount(RunContext& ctx, const std::string& city_id, const std::string& cat_code) {
  ctx.pair.count_is_approximate = false;
  const std::string prefecture = city_id.substr(0, 2);
  std::optional<ListingCountScan> scan = ctx.count_pages.Find(prefecture, cat_code, city_id);
  if (!scan) scan = ReadCategoryPage(ctx, prefecture, cat_code, city_id);
  if (!scan) return 0;
  ctx.pair.count_is_approximate = scan->approximate;
  return scan->count;
}

namespace {

// Where the walk over a pair's listing pages stands.
struct ListingWalk {
  int count = 0;             // what the category page says
  bool approximate = false;  // the count is the prefecture's, not the pair's
  int seen = 0;              // entries the pages read showed, repeated links included
  bool at_end = false;       // every entry the listing names was seen
  int unread = 0;            // entries the count names on listing pages not read
  int stale = 0;             // entries a count names past a listing that ended
  int page_size = kListingPageEntries;  // entries a full page shows, learned from page 1
  PageLines next_lines;      // the next page, when read already to judge this one
  bool next_read = false;
};

// What one listing page made of the walk.
enum class PageEnd { More, ListingEnd, Failed, Stopped };

std::string ListingAddress(const RunContext& ctx, const std::string& city_id, const std::string& cat_code, int page) {
  return ctx.config.site_root + ListingPagePath(cat_code, city_id, page);
}

// Whether the count names entries the pages read did not show. An approximate
// count (the prefecture's) says nothing of the pair's listing.
bool CountSaysMore(const ListingWalk& walk) { return !walk.approximate && walk.seen < walk.count; }

// An entry whose link leads to another host is refused as a redirect there
// would be: a failed detail page, never a request to that host.
void RefuseLink(RunContext& ctx, const std::string& elsewhere) {
  PageFailure failure;
  failure.kind = PageFailureKind::RedirectedElsewhere;
  failure.other_address = elsewhere;
  RecordFailedPage(ctx, elsewhere, PageKind::Detail, failure);
  ++ctx.pair.tally.failed;
}

// Hands each entry of a listing page to HarvestDetail; the entries the page
// shows, repeated links included. *looped: a later page named nothing new.
int HandEntries(RunContext& ctx, const PageLines& lines, int page, bool* looped) {
  int repeated = 0;
  // The walk follows the listing itself: a count lower than it shows caps nothing.
  const int handed = WalkListingPage(
      lines, std::numeric_limits<int>::max(),
      [&ctx, &repeated](const std::string& link) {
        // A business is its page's path, in whichever spelling its link has.
        const LinkedPage page = PageOfLink(ctx.config.site_root, link);
        if (!page.path) {
          RefuseLink(ctx, page.elsewhere);
          ++ctx.pair.entries_done;
          return true;
        }
        // The same business named again in this pair is fetched once.
        if (!ctx.pair.links.insert(*page.path).second) {
          ++repeated;
          return false;
        }
        HarvestDetail(ctx, *page.path);
        ++ctx.pair.entries_done;
        ctx.ShowListingStatus();
        return true;
      },
      [&ctx] { return ctx.StopRequested(); });
  ctx.counters.repeated_links_skipped += repeated;
  ctx.pair.tally.left_out += repeated;
  *looped = handed == 0 && repeated > 0 && page > 1;  // led back to a page already read
  if (*looped) ++ctx.counters.listing_loops_stopped;
  return handed + repeated;
}

// A later page answering with an error status: past the listing's last page
// (404, 410) once the count was reached, else a failed listing page.
PageEnd JudgeErrorPage(RunContext& ctx, const ListingWalk& walk, const std::string& address) {
  const int status = ctx.last_download.http_status;
  if ((status == 404 || status == 410) && !CountSaysMore(walk)) return PageEnd::ListingEnd;
  RecordFailedPage(ctx, address, PageKind::Listing, PageFailure::Of(ctx.last_download));
  return PageEnd::Failed;
}

// What the page after one that is not full says of it.
enum class NextPage { Absent, Continues, HoldsMore, Unknown };

// Reads the page after a page of `shown` entries that is not full while the
// count says more, without handing its entries: none (an error status past the
// last page, or no entry) ends the listing; no more entries than `shown` on
// page 2 means pages of `shown` entries; more means the page was cut short.
// The page read is kept for the walk, which needs no second request for it.
NextPage ReadNextPage(RunContext& ctx, ListingWalk& walk, const std::string& address, int shown) {
  const int failed_before = ctx.counters.failed_downloads;
  PageLines lines = FetchPage(ctx, address, PageKind::Listing, ErrorStatus::ReadAsPage);
  if (ctx.StopRequested() || ctx.counters.failed_downloads != failed_before) return NextPage::Unknown;
  const int status = ctx.last_download.http_status;
  if (status == 404 || status == 410) return NextPage::Absent;
  if (status >= 400) {
    RecordFailedPage(ctx, address, PageKind::Listing, PageFailure::Of(ctx.last_download));
    return NextPage::Unknown;
  }
  const int entries = WalkListingPage(
      lines, std::numeric_limits<int>::max(), [](const std::string&) { return true; }, nullptr);
  if (entries == 0) return NextPage::Absent;
  walk.next_lines = std::move(lines);
  walk.next_read = true;
  return entries <= shown ? NextPage::Continues : NextPage::HoldsMore;
}

PageEnd ReadListingPage(RunContext& ctx, ListingWalk& walk, const std::string& address, int page,
                        const std::string& next_address) {
  const int failed_before = ctx.counters.failed_downloads;
  PageLines lines;
  if (walk.next_read) {
    lines = std::move(walk.next_lines);
    walk.next_read = false;
  } else {
    lines = FetchPage(ctx, address, PageKind::Listing, page == 1 ? ErrorStatus::Failed : ErrorStatus::ReadAsPage);
    if (ctx.StopRequested()) return PageEnd::Stopped;
    if (ctx.counters.failed_downloads != failed_before) return PageEnd::Failed;
    if (ctx.last_download.http_status >= 400) return JudgeErrorPage(ctx, walk, address);
  }
  const int due = std::min(walk.page_size, walk.count - walk.seen);
  bool looped = false;
  const int shown = HandEntries(ctx, lines, page, &looped);
  walk.seen += shown;
  if (ctx.StopRequested()) return PageEnd::Stopped;
  if (shown >= walk.page_size && !looped) return PageEnd::More;
  // A page that is not full, or one leading back, is the listing's last,
  // unless the count says more.
  if (!CountSaysMore(walk)) return PageEnd::ListingEnd;
  // The count says more than a page that is not full: the next page tells
  // whether the listing ended (the count is the site's stale one), is paged by
  // fewer entries, or this page was cut short.
  // A page with no entry at all is no listing's last page of a counted pair.
  const bool judge_by_next = !looped && shown > 0;
  const NextPage next = judge_by_next ? ReadNextPage(ctx, walk, next_address, shown) : NextPage::Unknown;
  if (ctx.StopRequested()) return PageEnd::Stopped;
  // A next page that failed is the failed page; what follows it is unread.
  if (next == NextPage::Unknown && judge_by_next) return PageEnd::Failed;
  if (next == NextPage::Absent) {
    walk.stale = walk.count - walk.seen;
    return PageEnd::ListingEnd;
  }
  if (next == NextPage::Continues && page == 1) {
    walk.page_size = shown;
    return PageEnd::More;
  }
  walk.next_read = false;
  PageFailure failure;
  failure.kind = looped ? PageFailureKind::ListingLoopsBack : PageFailureKind::ListingCutShort;
  failure.entries_shown = shown;
  failure.entries_due = due;
  RecordFailedPage(ctx, address, PageKind::Listing, failure);
  return PageEnd::Failed;
}

// Page 1 only, unless every page is asked for: then on to the listing's end
// (a page that is not full, one past the last, one naming nothing new) or the
// page cap.
void WalkListing(RunContext& ctx, ListingWalk& walk, const std::string& city_id, const std::string& cat_code) {
  const int last_page = ctx.config.options.all_pages ? std::max(1, ctx.config.options.page_cap) : 1;
  for (int page = 1; page <= last_page; ++page) {
    const PageEnd end = ReadListingPage(ctx, walk, ListingAddress(ctx, city_id, cat_code, page), page,
                                        ListingAddress(ctx, city_id, cat_code, page + 1));
    if (end == PageEnd::ListingEnd) walk.at_end = true;
    // What the count names past the pages the walk may read is unread even
    // when a page before them failed.
    if (end == PageEnd::Failed && !walk.approximate)
      walk.unread = std::max(walk.count - std::max(walk.seen, last_page * walk.page_size), 0);
    if (end != PageEnd::More) return;
  }
  // The last page read was full: the count tells what follows, when it is the pair's.
  if (walk.approximate) return;
  walk.unread = std::max(walk.count - walk.seen, 0);
  walk.at_end = walk.seen == walk.count;
}

}  // namespace

bool HarvestListing(RunContext& ctx, const std::string& city_id, const std::string& cat_code) {
  const int failed_before = ctx.counters.failed_downloads;
  ctx.pair.links.clear();
  ctx.pair.not_found_unjudged.clear();
  ctx.pair.tally = EntryTally{};
  ctx.pair.entries_done = 0;
  ctx.pair.listing_count = GetListingCount(ctx, city_id, cat_code);
  ListingWalk walk;
  walk.count = std::max(ctx.pair.listing_count, 0);
  walk.approximate = ctx.pair.count_is_approximate;
  const bool counted = ctx.counters.failed_downloads == failed_before && !ctx.StopRequested();
  if (walk.count == 0) ctx.ShowListingStatus();
  // A count comes only from a category page read whole, so a count of 0 is
  // the site's word, with --all-pages too: page 1 of an empty listing is not asked.
  if (counted && walk.count > 0)
    WalkListing(ctx, walk, city_id, cat_code);
  else
    walk.at_end = counted;
  JudgeUnjudgedNotFound(ctx);
  ctx.pair.tally.listed = walk.approximate ? walk.seen : std::max(walk.count, walk.seen);
  ctx.pair.tally.unread = walk.unread;
  ctx.pair.tally.stale = walk.stale;
  ctx.pair.listing_read_to_end = walk.at_end;
  return ctx.counters.failed_downloads == failed_before && !ctx.StopRequested();
}

}  // namespace korvel
