// The journal of a run, kept beside its result file ("NAME.csv.krvjob") so an
// interrupted run can go on where it stopped.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harvest/journal_records.h"
#include "harvest/resume_check.h"
#include "platform/append_file.h"

namespace korvel {

// The journal path of a result file.
std::filesystem::path JournalPathFor(const std::filesystem::path& result_file);

// Appends a run's records to its journal.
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
  // The earlier files' businesses a pair's listing named; a pair read to its end.
  std::optional<std::string> KnownListed(const std::vector<std::string>& addresses);
  std::optional<std::string> PairReadToEnd(int pair);

  // Closes and deletes the journal: the run it belongs to is over. Returns
  // why it could not be deleted (a folder made read-only), naming it.
  std::optional<std::string> Remove();
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  std::optional<std::string> Append(const std::string& record);

  platform::AppendFile file_;
  std::filesystem::path path_;
};

}  // namespace korvel
