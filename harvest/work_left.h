// How much of a run is left, in requests to the site, and how long that takes
// at the pace so far. A run's length is in its pages, not its pairs: one pair
// lists 3 businesses, the next 300.
//
// Kept as running sums that each event moves (a pair ends, a category page
// gives its counts), so a request costs the same in a run of a hundred pairs
// as in one of a hundred thousand; each pair keeps only its count and whether
// it is done.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harvest/count_page_cache.h"
#include "harvest/run_host.h"
#include "harvest/run_options.h"
#include "refdb/readers.h"

namespace korvel {

class WorkLeft {
 public:
  // The run's pairs are every municipality of the work list with every kind,
  // numbered like the journal numbers them.
  WorkLeft(const std::vector<WorkItem>& work_list, const std::vector<CategoryNode>& kinds, const RunOptions& options);

  // A pair done before an interruption, or one without a code: nothing to fetch.
  void PairPassedOver(int pair);
  void PairBegins(int pair, long long requests_so_far);
  // listed: the entries the pair's listing named.
  void PairEnds(int pair, long long listed, long long requests_so_far);

  // The requests still to make, from the counts the category pages read so far
  // gave (pairs of kinds and prefectures not read yet are taken at the average
  // of those read) and the requests each listed business took so far. Nothing
  // until one count is known. Only a page stored since the last call is read
  // from counts.
  WorkLeftNotice Estimate(const CountPageCache& counts, long long requests_so_far);

 private:
  static constexpr std::int32_t kNotCounted = -1;

  // Requests a pair of n listed businesses takes by the site's paging rules.
  double PlannedRequests(long long listed) const;
  void LearnCounts(const CountPageCache& counts);
  void Counted(int pair, long long listed);
  void Uncounted(int pair);
  void LeavePending(int pair);
  // The planned requests of the pairs not done, before the scale of the pace so far.
  double PlannedLeft();
  int Kind(int pair) const { return pair % kinds_; }
  int Cell(int pair) const { return prefecture_of_item_[pair / kinds_] * kinds_ + Kind(pair); }

  // Per pair: its count (kNotCounted until known) and whether it is done.
  std::vector<std::int32_t> listed_;
  std::vector<bool> done_;
  // Per work item its municipality and prefecture; the items of each prefecture.
  std::vector<std::string> municipality_codes_;
  std::vector<int> prefecture_of_item_;
  std::vector<std::string> prefecture_codes_;
  std::vector<std::vector<int>> items_of_prefecture_;
  std::map<std::string, int, std::less<>> prefecture_index_;
  std::vector<std::string> kind_codes_;
  int kinds_ = 0;
  bool all_pages_ = false;
  int page_cap_ = 1;

  // Counts known, by kind and over all (done pairs included).
  std::vector<double> kind_sum_, kind_n_;
  double sum_ = 0, n_ = 0;
  int kinds_counted_ = 0;
  // Pairs not done: the planned requests of those with a count, and those
  // without one by kind and by prefecture and kind (whose category pages are ahead).
  double planned_pending_counted_ = 0;
  std::vector<long long> uncounted_pending_;
  std::vector<int> uncounted_in_cell_;
  long long cells_ahead_ = 0;
  // The last page of counts read.
  long long counts_stored_ = 0;

  int current_ = -1;
  long long current_started_at_ = 0;
  double planned_in_ended_pairs_ = 0;
  long long requests_in_ended_pairs_ = 0;
  // PlannedLeft, kept until a count or a pair changes it.
  std::optional<double> planned_left_;
};

// The seconds left at the pace of this session so far, once it says
// something: after the first minute, or after 5% of the work once every kind
// has a count.
std::optional<long long> SecondsLeft(double seconds_taken, const WorkLeftNotice& work);

}  // namespace korvel
