#include "harvest/work_left.h"

#include <algorithm>
#include <limits>

#include "common/text.h"
#include "site/site_pages.h"

namespace korvel {

namespace {

constexpr double kFirstMinute = 60;
constexpr double kShareBeforeShown = 0.05;

std::int32_t Stored(long long listed) {
  return static_cast<std::int32_t>(std::clamp<long long>(listed, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

WorkLeft::WorkLeft(const std::vector<WorkItem>& work_list, const std::vector<CategoryNode>& kinds,
                   const RunOptions& options)
    : kinds_(static_cast<int>(kinds.size())), all_pages_(options.all_pages), page_cap_(std::max(1, options.page_cap)) {
  for (const CategoryNode& kind : kinds) kind_codes_.emplace_back(TrimmedView(kind.code));
  for (const WorkItem& item : work_list) {
    const std::string prefecture = item.municipality_code.substr(0, 2);
    auto [it, added] = prefecture_index_.try_emplace(prefecture, static_cast<int>(prefecture_codes_.size()));
    if (added) {
      prefecture_codes_.push_back(prefecture);
      items_of_prefecture_.emplace_back();
    }
    items_of_prefecture_[it->second].push_back(static_cast<int>(municipality_codes_.size()));
    prefecture_of_item_.push_back(it->second);
    municipality_codes_.push_back(item.municipality_code);
  }
  const std::size_t pairs = work_list.size() * kinds.size();
  listed_.assign(pairs, kNotCounted);
  done_.assign(pairs, false);
  kind_sum_.assign(kinds_, 0);
  kind_n_.assign(kinds_, 0);
  uncounted_pending_.assign(kinds_, static_cast<long long>(work_list.size()));
  uncounted_in_cell_.assign(prefecture_codes_.size() * kinds.size(), 0);
  for (std::size_t pair = 0; pair < pairs; ++pair) ++uncounted_in_cell_[Cell(static_cast<int>(pair))];
  for (int cell : uncounted_in_cell_) cells_ahead_ += cell > 0 ? 1 : 0;
}

// A pair no longer ahead of the run: its planned requests or its place among
// the uncounted leave the sums.
void WorkLeft::LeavePending(int pair) {
  if (listed_[pair] != kNotCounted) {
    planned_pending_counted_ -= PlannedRequests(listed_[pair]);
  } else {
    --uncounted_pending_[Kind(pair)];
    if (--uncounted_in_cell_[Cell(pair)] == 0) --cells_ahead_;
  }
  done_[pair] = true;
  planned_left_.reset();
}

// A count leaves the averages (it is replaced by the listing's own).
void WorkLeft::Uncounted(int pair) {
  const int kind = Kind(pair);
  kind_sum_[kind] -= listed_[pair];
  sum_ -= listed_[pair];
  if (--kind_n_[kind] == 0) --kinds_counted_;
  --n_;
  listed_[pair] = kNotCounted;
}

void WorkLeft::Counted(int pair, long long listed) {
  const int kind = Kind(pair);
  listed_[pair] = Stored(listed);
  kind_sum_[kind] += listed_[pair];
  sum_ += listed_[pair];
  if (kind_n_[kind]++ == 0) ++kinds_counted_;
  ++n_;
  planned_left_.reset();
}

void WorkLeft::PairPassedOver(int pair) {
  if (pair < 0 || pair >= static_cast<int>(done_.size()) || done_[pair]) return;
  LeavePending(pair);
}

void WorkLeft::PairBegins(int pair, long long requests_so_far) {
  current_ = pair;
  current_started_at_ = requests_so_far;
}

void WorkLeft::PairEnds(int pair, long long listed, long long requests_so_far) {
  if (pair < 0 || pair >= static_cast<int>(done_.size())) return;
  if (!done_[pair]) LeavePending(pair);
  if (listed_[pair] != kNotCounted) Uncounted(pair);
  Counted(pair, listed);
  planned_in_ended_pairs_ += PlannedRequests(listed);
  requests_in_ended_pairs_ += requests_so_far - current_started_at_;
  current_ = -1;
}

double WorkLeft::PlannedRequests(long long listed) const {
  const long long entries_per_page = kListingPageEntries;
  // A count of 0 is the site's word: no listing page is asked for, with every page walked too.
  if (listed <= 0) return 0.0;
  if (!all_pages_) return 1.0 + static_cast<double>(std::min(listed, entries_per_page));
  // Every full page leads to the next; the last one read is not full (or is past the end).
  const long long pages = std::min<long long>(listed / entries_per_page + 1, page_cap_);
  return static_cast<double>(pages + std::min(listed, pages * entries_per_page));
}

// The counts of a category page stored since the last look, for the run's
// pairs of its prefecture and kind that have none yet.
void WorkLeft::LearnCounts(const CountPageCache& counts) {
  if (counts.Stores() == counts_stored_) return;
  counts_stored_ = counts.Stores();
  const auto prefecture = prefecture_index_.find(counts.Prefecture());
  if (prefecture == prefecture_index_.end()) return;
  for (int kind = 0; kind < kinds_; ++kind) {
    if (kind_codes_[kind] != counts.LastCategory()) continue;
    for (int item : items_of_prefecture_[prefecture->second]) {
      const int pair = item * kinds_ + kind;
      if (done_[pair] || listed_[pair] != kNotCounted) continue;
      const auto found = counts.Find(counts.Prefecture(), kind_codes_[kind], municipality_codes_[item]);
      if (!found) continue;
      --uncounted_pending_[kind];
      if (--uncounted_in_cell_[Cell(pair)] == 0) --cells_ahead_;
      Counted(pair, found->count);
      planned_pending_counted_ += PlannedRequests(listed_[pair]);
    }
  }
}

double WorkLeft::PlannedLeft() {
  if (planned_left_) return *planned_left_;
  // Pairs not counted yet are taken at the average of their kind, or of all.
  double left = planned_pending_counted_;
  for (int kind = 0; kind < kinds_; ++kind) {
    if (uncounted_pending_[kind] == 0) continue;
    const double average = kind_n_[kind] > 0 ? kind_sum_[kind] / kind_n_[kind] : sum_ / n_;
    left += static_cast<double>(uncounted_pending_[kind]) * PlannedRequests(static_cast<long long>(average + 0.5));
  }
  planned_left_ = left;
  return left;
}

WorkLeftNotice WorkLeft::Estimate(const CountPageCache& counts, long long requests_so_far) {
  LearnCounts(counts);
  WorkLeftNotice notice;
  notice.requests_done = requests_so_far;
  if (n_ == 0) return notice;
  notice.every_kind_counted = kinds_counted_ == kinds_;
  // Each pair takes what the pairs ended so far took for their listings: the
  // businesses skipped, repeated or retried, and the category pages, included.
  const double per_planned =
      planned_in_ended_pairs_ > 0 ? static_cast<double>(requests_in_ended_pairs_) / planned_in_ended_pairs_ : 1.0;
  double left = PlannedLeft() * per_planned;
  // The pair being read has made some of its requests already.
  if (current_ >= 0 && current_ < static_cast<int>(done_.size()) && !done_[current_]) {
    const double listed = listed_[current_] != kNotCounted ? listed_[current_]
                          : kind_n_[Kind(current_)] > 0    ? kind_sum_[Kind(current_)] / kind_n_[Kind(current_)]
                                                           : sum_ / n_;
    const double planned = PlannedRequests(static_cast<long long>(listed + 0.5)) * per_planned;
    left += std::max(0.0, planned - static_cast<double>(requests_so_far - current_started_at_)) - planned;
  }
  // Until a pair has ended, the category pages still to read count apart.
  if (planned_in_ended_pairs_ == 0) left += static_cast<double>(cells_ahead_);
  notice.requests_left = static_cast<long long>(std::max(0.0, left) + 0.5);
  return notice;
}

std::optional<long long> SecondsLeft(double seconds_taken, const WorkLeftNotice& work) {
  if (work.requests_done <= 0 || !work.requests_left) return std::nullopt;
  const double done = static_cast<double>(work.requests_done);
  const double left = static_cast<double>(*work.requests_left);
  const bool settled = work.every_kind_counted && done / (done + left) >= kShareBeforeShown;
  if (seconds_taken < kFirstMinute && !settled) return std::nullopt;
  return static_cast<long long>(seconds_taken / done * left + 0.5);
}

}  // namespace korvel
