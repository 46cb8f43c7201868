// The journal's records: one per line, appended with one write each, read back
// up to the last complete one (a damaged last record is ignored).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "harvest/run_options.h"
#include "refdb/readers.h"

namespace korvel {

// What a journal knows about its run.
struct JournalState {
  std::string selection_key;
  std::string site_root;                 // the site the run read
  RunOptions options;
  std::vector<CategoryNode> categories;  // the selected kinds, in run order
  std::vector<WorkItem> work_list;
  long long header_size = -1;            // result file size after its header
  std::set<int> completed_pairs;         // pair index = entry * categories + category
  int pair_in_progress = -1;             // the pair the last rows belong to
  // Detail addresses written for each pair not completed, in order: a pair
  // left open by a failed page keeps its rows for the run that goes on.
  std::map<int, std::vector<std::string>> rows_of_open_pairs;
  std::vector<std::string> all_rows;          // every detail address written
  // For the gone file: the pairs read to their end, and the businesses of the
  // earlier files that the pairs' listings named (their addresses).
  std::set<int> pairs_read_to_end;
  std::vector<std::string> known_listed;
  long long result_size = -1;            // result file size after the last recorded row

  // A run can go on only once its work list and header were recorded.
  bool Resumable() const { return header_size >= 0; }
};

// A text that is equal for two runs exactly when they read the same
// municipalities and kinds (by code) with the same options.
std::string SelectionKey(const std::vector<WorkItem>& work_list, const std::vector<std::string>& category_codes,
                         const RunOptions& options);

// Reads a journal up to its last complete record; nothing when there is no
// readable journal at path.
std::optional<JournalState> ReadJournal(const std::filesystem::path& path);

// The same for a journal's bytes.
std::optional<JournalState> ParseJournal(const std::string& bytes);

// The length of the journal's complete records; nothing when bytes are no journal.
std::optional<long long> CompleteJournalLength(const std::string& bytes);

// The records, as they are appended.
std::string RunStartRecords(const std::string& selection_key, const std::string& site_root, const RunOptions& options,
                            const std::vector<CategoryNode>& categories);
std::string WorkListRecords(const std::vector<WorkItem>& work_list, long long header_size);
std::string PairStartedRecord(int pair);
std::string PairDoneRecord(int pair);
std::string RowWrittenRecord(long long result_size, const std::string& address);
std::string KnownListedRecords(const std::vector<std::string>& addresses);
std::string PairReadToEndRecord(int pair);

}  // namespace korvel
