// The journal of a run, kept beside its result file ("NAME.csv.krvjob") so an
// interrupted run can go on where it stopped. One record per line, appended
// with one write each; a damaged last record is ignored when it is read.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "harvest/run_host.h"
#include "harvest/run_options.h"
#include "platform/append_file.h"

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
  long long result_size = -1;            // result file size after the last recorded row

  // A run can go on only once its work list and header were recorded.
  bool Resumable() const { return header_size >= 0; }
};

// The journal path of a result file.
std::filesystem::path JournalPathFor(const std::filesystem::path& result_file);

// A text that is equal for two runs exactly when their areas, kinds and options are.
std::string SelectionKey(const AreaSelection& areas, const std::vector<std::string>& category_codes,
                         const RunOptions& options);

// Reads a journal up to its last complete record; nothing when there is no
// readable journal at path.
std::optional<JournalState> ReadJournal(const std::filesystem::path& path);

// The same for a journal's bytes.
std::optional<JournalState> ParseJournal(const std::string& bytes);

// Why the run of journal cannot go on in result_file for a command reading
// site_root; nothing when it can. Looks at the file's header, that the
// recorded size ends a row whose address is the last one recorded, the rows'
// number, what lies past the recorded size (at most the one row a crash
// could leave unrecorded) and the site. Reads the file only.
std::optional<std::string> CheckResume(const JournalState& journal, const std::filesystem::path& result_file,
                                       const std::string& site_root);

class RunJournal {
 public:
  RunJournal() = default;
  ~RunJournal();
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  // Starts a new journal (replacing any old one). Returns an error text on failure.
  std::optional<std::string> Create(const std::filesystem::path& path, const std::string& selection_key,
                                    const std::string& site_root, const RunOptions& options,
                                    const std::vector<CategoryNode>& categories);
  // Opens an existing journal for appending, cut back to its last complete record.
  std::optional<std::string> Reopen(const std::filesystem::path& path);

  std::optional<std::string> WorkList(const std::vector<WorkItem>& work_list, long long header_size);
  std::optional<std::string> PairStarted(int pair);
  std::optional<std::string> PairDone(int pair);
  std::optional<std::string> RowWritten(long long result_size, const std::string& address);

  // Closes and deletes the journal: the run it belongs to is over.
  void Remove();
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  std::optional<std::string> Append(const std::string& record);

  platform::AppendFile file_;
  std::filesystem::path path_;
};

}  // namespace korvel
