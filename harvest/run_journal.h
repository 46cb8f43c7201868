// The journal of a run, kept beside its result file ("NAME.csv.krvjob") so an
// interrupted run can go on where it stopped.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harvest/journal_records.h"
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

  // Starts a new journal (replacing any old one). Returns the failure, if any.
  std::optional<platform::FileFailure> Create(const std::filesystem::path& path, const std::string& selection_key,
                                    const std::string& site_root, const RunOptions& options,
                                    const std::vector<CategoryNode>& categories);
  // Opens an existing journal for appending, cut back to its last complete record.
  std::optional<platform::FileFailure> Reopen(const std::filesystem::path& path);

  std::optional<platform::FileFailure> WorkList(const std::vector<WorkItem>& work_list, long long header_size);
  std::optional<platform::FileFailure> PairStarted(int pair);
  std::optional<platform::FileFailure> PairDone(int pair);
  std::optional<platform::FileFailure> RowWritten(long long result_size, const std::string& address);
  // The earlier files' businesses a pair's listing named; a pair read to its end.
  std::optional<platform::FileFailure> KnownListed(const std::vector<std::string>& addresses);
  std::optional<platform::FileFailure> PairReadToEnd(int pair);

  // Closes and deletes the journal: the run it belongs to is over. Returns
  // the failure when it could not be deleted (a folder made read-only).
  std::optional<platform::FileFailure> Remove();
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  std::optional<platform::FileFailure> Append(const std::string& record);

  platform::AppendFile file_;
  std::filesystem::path path_;
};

}  // namespace korvel
