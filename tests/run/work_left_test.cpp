// The work left kept as running sums gives what a count over every pair gives
// (to the rounding of the last request), whatever order the run's events come in.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "harvest/work_left.h"
#include "site/site_pages.h"

namespace korvel {
namespace {

// The estimate counted afresh over every pair from what the run knows.
class CountedOverEveryPair {
 public:
  // Pairs are numbered municipality by municipality, with the kinds inside, so pair = w * kinds +
  // k. The test passes the same numbers to both sides and depends on this order.
  CountedOverEveryPair(const std::vector<WorkItem>& work_list, const std::vector<CategoryNode>& kinds, bool all_pages,
                       int page_cap)
      : kinds_(static_cast<int>(kinds.size())), all_pages_(all_pages), page_cap_(page_cap) {
    for (const WorkItem& item : work_list)
      for (int k = 0; k < kinds_; ++k) pairs_.push_back({item.municipality_code, kinds[k].code, k, {}, false});
  }
  // Adds nothing to the planned and made requests of ended pairs. A count found for the pair
  // earlier still takes part in the averages; one not found by now is no longer looked up.
  void PassedOver(int pair) { pairs_[pair].done = true; }
  void Begins(int pair, long long requests) {
    current_ = pair;
    started_ = requests;
  }
  // The number the listing really named replaces the category page's count, so later averages use
  // it. Planned and made requests are summed side by side to show how far the plan is off.
  void Ends(int pair, long long listed, long long requests) {
    pairs_[pair].done = true;
    pairs_[pair].listed = listed;
    planned_ended_ += Planned(listed);
    requests_ended_ += requests - started_;
    current_ = -1;
  }
  WorkLeftNotice Estimate(const CountPageCache& counts, long long requests) {
    // Counts are taken over as soon as their category page is in the cache, and kept in the pair.
    // Pairs that are done or already have a number are left alone.
    for (Pair& pair : pairs_) {
      if (pair.done || pair.listed) continue;
      if (auto found = counts.Find(pair.city.substr(0, 2), pair.kind_code, pair.city)) pair.listed = found->count;
    }
    WorkLeftNotice notice;
    notice.requests_done = requests;
    std::vector<double> kind_sum(kinds_, 0), kind_n(kinds_, 0);
    double sum = 0, n = 0;
    for (const Pair& pair : pairs_) {
      if (!pair.listed) continue;
      kind_sum[pair.kind] += static_cast<double>(*pair.listed);
      ++kind_n[pair.kind];
      sum += static_cast<double>(*pair.listed);
      ++n;
    }
    // With no count at all there is nothing to average, and requests_left stays unset.
    if (n == 0) return notice;
    notice.every_kind_counted = std::all_of(kind_n.begin(), kind_n.end(), [](double k) { return k > 0; });
    // Corrects the plan by what ended pairs really took: 21 planned and 28 made give a factor of
    // 4/3. Until something planned has ended, the plan is taken as it is.
    const double per_planned = planned_ended_ > 0 ? static_cast<double>(requests_ended_) / planned_ended_ : 1.0;
    std::set<std::pair<std::string, int>> category_pages_ahead;
    double left = 0;
    for (int p = 0; p < static_cast<int>(pairs_.size()); ++p) {
      const Pair& pair = pairs_[p];
      if (pair.done) continue;
      double listed = 0;
      if (pair.listed) {
        listed = static_cast<double>(*pair.listed);
      } else {
        // A pair without a count is given the average of its kind or, when its kind has none, the
        // average over all counted pairs.
        listed = kind_n[pair.kind] > 0 ? kind_sum[pair.kind] / kind_n[pair.kind] : sum / n;
        // One category page serves a whole prefecture for a kind, so the set keeps four waiting
        // municipalities of prefecture 13 from being counted as four pages.
        category_pages_ahead.insert({pair.city.substr(0, 2), pair.kind});
      }
      // An average is rounded to whole entries before planning: 12.5 is planned as 13.
      double planned = Planned(static_cast<long long>(listed + 0.5)) * per_planned;
      // The requests the running pair has already made are taken off its share. A listing longer
      // than expected would make this negative, hence the floor at 0.
      if (p == current_) planned = std::max(0.0, planned - static_cast<double>(requests - started_));
      left += planned;
    }
    // Once planned pairs have ended, the factor already covers category pages, because a pair
    // begins before its category page is fetched. Adding them then would count them twice.
    if (planned_ended_ == 0) left += static_cast<double>(category_pages_ahead.size());
    notice.requests_left = static_cast<long long>(left + 0.5);
    return notice;
  }

 private:
  struct Pair {
    std::string city, kind_code;
    int kind = 0;
    std::optional<long long> listed;
    bool done = false;
  };
  // One request for each listing page and one for each entry. With 20 entries a page, 45 listed
  // cost 1 + 20 = 21 for the first page only, and 3 + 45 = 48 for every page. 40 listed cost 3 +
  // 40, since a full last page is followed by one more request; a cap of 2 turns 45 into 2 + 40.
  double Planned(long long listed) const {
    const long long per_page = kListingPageEntries;
    if (!all_pages_) return listed > 0 ? 1.0 + static_cast<double>(std::min(listed, per_page)) : 0.0;
    const long long pages = std::min<long long>(listed / per_page + 1, page_cap_);
    return static_cast<double>(pages + std::min(listed, pages * per_page));
  }
  std::vector<Pair> pairs_;
  int kinds_;
  bool all_pages_;
  int page_cap_;
  // -1 while no pair is running, which matches no index in Estimate.
  int current_ = -1;
  long long started_ = 0;
  double planned_ended_ = 0;
  long long requests_ended_ = 0;
};

// A run over two prefectures and three kinds, in the worker's order, with
// pairs passed over (a resume), counts read a prefecture and kind at a time,
// listings that name more or fewer than their counts, and an estimate after
// every request.
TEST(WorkLeftTest, RunningSumsGiveTheCountOverEveryPair) {
  // 13104 comes after the municipalities of prefecture 14, so prefecture 13 is met again when its
  // category pages may already be in the cache.
  const std::vector<WorkItem> work_list = {{"13101", "a"}, {"13102", "b"}, {"13103", "c"},
                                           {"14101", "d"}, {"14102", "e"}, {"13104", "f"}};
  const std::vector<CategoryNode> kinds = {{1, "g", "ラーメン", "ramen"}, {1, "g", "カフェ", "cafe"}, {1, "g", "寿司", "sushi"}};
  struct Case {
    bool all_pages;
    int page_cap;
    unsigned seed;
  } cases[] = {{false, 100, 1}, {false, 100, 2}, {true, 100, 3}, {true, 2, 4}};
  for (const Case& c : cases) {
    RunOptions options;
    options.all_pages = c.all_pages;
    options.page_cap = c.page_cap;
    WorkLeft kept(work_list, kinds, options);
    CountedOverEveryPair counted(work_list, kinds, c.all_pages, c.page_cap);
    CountPageCache counts;
    // The standard fixes this generator's sequence, so a seed named in a failure gives the same
    // run again.
    std::minstd_rand random(c.seed);
    long long requests = 0;
    int estimates = 0;
    // A failed ASSERT in here leaves only the lambda; the run goes on and may report further
    // differences.
    const auto compare = [&](const char* when) {
      const WorkLeftNotice a = kept.Estimate(counts, requests), b = counted.Estimate(counts, requests);
      // The sums are scaled once where the count scales each pair: the two may
      // round half a request apart.
      ASSERT_EQ(a.requests_left.has_value(), b.requests_left.has_value()) << when << " at request " << requests;
      if (a.requests_left) {
        ASSERT_NEAR(static_cast<double>(*a.requests_left), static_cast<double>(*b.requests_left), 1.0)
            << when << " at request " << requests << ", seed " << c.seed;
      }
      ASSERT_EQ(a.every_kind_counted, b.every_kind_counted) << when << " at request " << requests;
      ++estimates;
    };
    compare("before the first request");
    const int kind_count = static_cast<int>(kinds.size());
    for (int w = 0; w < static_cast<int>(work_list.size()); ++w) {
      for (int k = 0; k < kind_count; ++k) {
        const int pair = w * kind_count + k;
        // About one pair in five is passed over, with no begin, no end and no request.
        if (random() % 5 == 0) {
          kept.PairPassedOver(pair);
          counted.PassedOver(pair);
          compare("after a pair passed over");
          continue;
        }
        // Begins before the category page is fetched, so that request is charged to the pair that
        // caused it.
        kept.PairBegins(pair, requests);
        counted.Begins(pair, requests);
        const std::string prefecture = work_list[w].municipality_code.substr(0, 2);
        const std::string& code = kinds[k].code;
        if (!counts.Find(prefecture, code, work_list[w].municipality_code)) {
          // The category page: counts for every municipality of the run in its prefecture.
          CountsByCity page;
          for (const WorkItem& item : work_list)
            if (item.municipality_code.starts_with(prefecture))
              page[item.municipality_code] = {static_cast<int>(random() % 60), false};
          counts.Store(prefecture, code, page);
          ++requests;
          compare("after a category page");
        }
        // The listing names up to two entries more or fewer than the count. A count of 0 or 1 can
        // go below zero, so the uses below clamp it to 0.
        const long long listed = counts.Find(prefecture, code, work_list[w].municipality_code)->count +
                                 static_cast<long long>(random() % 5) - 2;
        const long long pages = listed / kListingPageEntries + 1;
        // Listing pages and entries are requested in full even when only first pages are planned.
        // Pairs then take more requests than planned, which tests the correcting factor and the
        // floor for the running pair.
        for (long long r = 0; r < std::max<long long>(listed, 0) + pages; ++r) {
          ++requests;
          compare("during a pair");
        }
        kept.PairEnds(pair, std::max<long long>(listed, 0), requests);
        counted.Ends(pair, std::max<long long>(listed, 0), requests);
        compare("after a pair");
      }
    }
    // Guards against a run that passes because it compared hardly anything.
    EXPECT_GT(estimates, 100);
  }
}

}  // namespace
}  // namespace korvel
