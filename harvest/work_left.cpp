#include "harvest/work_left.h"

#include <algorithm>
#include <map>

#include "common/text.h"
#include "site/site_pages.h"

namespace korvel {

namespace {

constexpr double kFirstMinute = 60;
constexpr double kShareBeforeShown = 0.05;

}  // namespace

WorkLeft::WorkLeft(const std::vector<WorkItem>& work_list, const std::vector<CategoryNode>& kinds,
                   const RunOptions& options)
    : kinds_(static_cast<int>(kinds.size())), all_pages_(options.all_pages), page_cap_(std::max(1, options.page_cap)) {
  for (const WorkItem& item : work_list) {
    for (int k = 0; k < kinds_; ++k) {
      Pair pair;
      pair.prefecture = item.municipality_code.substr(0, 2);
      pair.municipality_code = item.municipality_code;
      pair.kind_code = std::string(TrimmedView(kinds[k].code));
      pair.kind = k;
      pairs_.push_back(std::move(pair));
    }
  }
}

void WorkLeft::PairPassedOver(int pair) {
  if (pair >= 0 && pair < static_cast<int>(pairs_.size())) pairs_[pair].done = true;
}

void WorkLeft::PairBegins(int pair, long long requests_so_far) {
  current_ = pair;
  current_started_at_ = requests_so_far;
}

void WorkLeft::PairEnds(int pair, long long listed, long long requests_so_far) {
  if (pair < 0 || pair >= static_cast<int>(pairs_.size())) return;
  pairs_[pair].done = true;
  pairs_[pair].listed = listed;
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

void WorkLeft::LearnCounts(const CountPageCache& counts) {
  for (Pair& pair : pairs_) {
    if (pair.done || pair.listed) continue;
    if (auto found = counts.Find(pair.prefecture, pair.kind_code, pair.municipality_code)) pair.listed = found->count;
  }
}

WorkLeftNotice WorkLeft::Estimate(const CountPageCache& counts, long long requests_so_far) {
  LearnCounts(counts);
  WorkLeftNotice notice;
  notice.requests_done = requests_so_far;
  // Averages of the counts known, by kind and over all, for the pairs not read yet.
  std::vector<double> kind_sum(kinds_, 0), kind_n(kinds_, 0);
  double sum = 0, n = 0;
  for (const Pair& pair : pairs_) {
    if (!pair.listed) continue;
    kind_sum[pair.kind] += static_cast<double>(*pair.listed);
    ++kind_n[pair.kind];
    sum += static_cast<double>(*pair.listed);
    ++n;
  }
  if (n == 0) return notice;
  notice.every_kind_counted = std::all_of(kind_n.begin(), kind_n.end(), [](double k) { return k > 0; });
  // Each pair takes what the pairs ended so far took for their listings: the
  // businesses skipped, repeated or retried, and the category pages, included.
  const double per_planned =
      planned_in_ended_pairs_ > 0 ? static_cast<double>(requests_in_ended_pairs_) / planned_in_ended_pairs_ : 1.0;
  std::map<std::pair<std::string, int>, bool> category_pages_ahead;
  double left = 0;
  for (int p = 0; p < static_cast<int>(pairs_.size()); ++p) {
    const Pair& pair = pairs_[p];
    if (pair.done) continue;
    double listed = 0;
    if (pair.listed) {
      listed = static_cast<double>(*pair.listed);
    } else {
      listed = kind_n[pair.kind] > 0 ? kind_sum[pair.kind] / kind_n[pair.kind] : sum / n;
      category_pages_ahead[{pair.prefecture, pair.kind}] = true;
    }
    double planned = PlannedRequests(static_cast<long long>(listed + 0.5)) * per_planned;
    if (p == current_) planned = std::max(0.0, planned - static_cast<double>(requests_so_far - current_started_at_));
    left += planned;
  }
  // Until a pair has ended, the category pages still to read count apart.
  if (planned_in_ended_pairs_ == 0) left += static_cast<double>(category_pages_ahead.size());
  notice.requests_left = static_cast<long long>(left + 0.5);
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
