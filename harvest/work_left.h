// How much of a run is left, in requests to the site, and how long that takes
// at the pace so far. A run's length is in its pages, not its pairs: one pair
// lists 3 businesses, the next 300.
#pragma once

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
  // until one count is known.
  WorkLeftNotice Estimate(const CountPageCache& counts, long long requests_so_far);

 private:
  struct Pair {
    std::string prefecture;
    std::string municipality_code;
    std::string kind_code;
    int kind = 0;
    std::optional<long long> listed;  // known count, or the listing's entries once read
    bool done = false;
  };
  // Requests a pair of n listed businesses takes by the site's paging rules.
  double PlannedRequests(long long listed) const;
  void LearnCounts(const CountPageCache& counts);

  std::vector<Pair> pairs_;
  int kinds_ = 0;
  bool all_pages_ = false;
  int page_cap_ = 1;
  int current_ = -1;
  long long current_started_at_ = 0;
  double planned_in_ended_pairs_ = 0;
  long long requests_in_ended_pairs_ = 0;
};

// The seconds left at the pace of this session so far, once it says
// something: after the first minute, or after 5% of the work once every kind
// has a count.
std::optional<long long> SecondsLeft(double seconds_taken, const WorkLeftNotice& work);

}  // namespace korvel
