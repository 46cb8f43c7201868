// Businesses of earlier result files that a repeat harvest no longer finds
// listed: closed or moved away, for cleaning a customer list.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "harvest/result_file.h"
#include "refdb/readers.h"

namespace korvel {

// A row of an earlier file may be listed under every pair of its municipality
// (the one its address begins with) and of a kind its kinds column names. It is
// gone when each of those pairs is a pair of the run read to its end and no
// listing of the run named its detail page. A row named by a listing is still
// listed; any other row is not judged: one of its pairs was not read to its
// end (only its first listing page, a failed page, a stop) or lies outside the
// run (its municipality or one of its kinds), so a listing the run did not read
// may name it.

// What the gone file holds and what could not be judged, each business once.
struct GoneTally {
  int gone = 0;
  int not_judged = 0;
};

class GoneBusinesses {
 public:
  // The run's pairs: pair number = work-list entry * kinds + kind.
  GoneBusinesses(std::vector<WorkItem> work_list, std::vector<CategoryNode> kinds);

  // A detail page a listing of the run named (an address or a site path).
  void Listed(const std::string& address);
  // A pair whose listing was read to its end: every entry its count names.
  void ReadToEnd(int pair) { read_to_end_.insert(pair); }

  // Pairs of the run that were not read to their end.
  int PairsNotJudged() const;

  // Writes the gone rows of earlier_files to out, with the result file's
  // header and encoding, each business once, and counts them and the
  // businesses not judged in *tally. The failure when a file cannot be read
  // (Read: an earlier file) or written.
  std::optional<platform::FileFailure> Write(const std::vector<std::filesystem::path>& earlier_files,
                                             const std::filesystem::path& out, CsvEncoding encoding,
                                             GoneTally* tally) const;

  // The pair numbers a row may be listed under (cp932 values), in run order;
  // nothing when one of them lies outside the run or the row names no kind.
  std::optional<std::vector<int>> PairsOf(const ResultRow& row) const;

 private:
  enum class Judgement { Listed, Gone, NotJudged };
  Judgement Judge(const ResultRow& row) const;

  std::vector<WorkItem> work_list_;
  std::vector<CategoryNode> kinds_;
  std::vector<std::string> labels_;      // the work list's labels as an address writes them
  std::vector<std::string> kind_names_;  // the kinds' names as a kinds column writes them
  std::set<int> read_to_end_;
  std::unordered_set<std::string> listed_;  // site paths
};

// NAME_掲載終了.csv beside NAME.csv: where the window writes the gone rows.
std::filesystem::path GoneFilePathFor(const std::filesystem::path& result_file);

}  // namespace korvel
