/*
 * Writes a run's records to its journal through one append file. Create and Reopen each close what
 * was open, remember the path and open the new file; the record methods then all pass through
 * Append. Close keeps the path, so Remove can still delete the journal after it.
 */
#include "harvest/run_journal.h"

#include "common/file_bytes.h"

namespace korvel {

std::filesystem::path JournalPathFor(const std::filesystem::path& result_file) {
  std::filesystem::path p = result_file;
  // += joins without a separator; /= would put the suffix inside a folder named like the result.
  p += ".krvjob";
  return p;
}

RunJournal::~RunJournal() { Close(); }

std::optional<platform::FileFailure> RunJournal::Create(const std::filesystem::path& path, const std::string& selection_key,
                                              const std::string& site_root, const RunOptions& options,
                                              const std::vector<CategoryNode>& categories) {
  Close();
  path_ = path;
  if (auto err = file_.Create(path)) return err;
  return Append(RunStartRecords(selection_key, site_root, options, categories));
}

std::optional<platform::FileFailure> RunJournal::Reopen(const std::filesystem::path& path) {
  Close();
  path_ = path;
  // Measured before the file is opened, so a journal without a usable length is reported as a read
  // failure and left uncut.
  const std::optional<long long> length = CompleteJournalLength(ReadFileBytes(path));
  if (!length) return platform::FileFailure{platform::FileFailureKind::Read, path, {}};
  if (auto err = file_.OpenExisting(path)) return err;
  // A damaged last record is dropped before anything is appended.
  if (!file_.TruncateTo(*length)) {
    // Left open, the file would take new records behind the damaged one.
    file_.Close();
    return platform::FileFailure{platform::FileFailureKind::Write, path, {}};
  }
  return std::nullopt;
}

std::optional<platform::FileFailure> RunJournal::WorkList(const std::vector<WorkItem>& work_list, long long header_size) {
  return Append(WorkListRecords(work_list, header_size));
}

std::optional<platform::FileFailure> RunJournal::PairStarted(int pair) { return Append(PairStartedRecord(pair)); }
std::optional<platform::FileFailure> RunJournal::PairDone(int pair) { return Append(PairDoneRecord(pair)); }

std::optional<platform::FileFailure> RunJournal::RowWritten(long long result_size, const std::string& address) {
  return Append(RowWrittenRecord(result_size, address));
}

// One write for the pair; a record cut off by a crash is dropped on reading.
std::optional<platform::FileFailure> RunJournal::KnownListed(const std::vector<std::string>& addresses) {
  if (addresses.empty()) return std::nullopt;
  return Append(KnownListedRecords(addresses));
}

std::optional<platform::FileFailure> RunJournal::PairReadToEnd(int pair) { return Append(PairReadToEndRecord(pair)); }

void RunJournal::Close() {
  file_.Close();
}

std::optional<platform::FileFailure> RunJournal::Remove() {
  Close();
  std::error_code ec;
  // A journal already gone leaves ec clear and counts as removed; only a set ec is a failure.
  if (path_.empty() || std::filesystem::remove(path_, ec) || !ec) return std::nullopt;
  return platform::FileFailure{platform::FileFailureKind::Remove, path_, ec};
}

std::optional<platform::FileFailure> RunJournal::Append(const std::string& record) {
  // With no journal open the record is dropped without a failure, so an empty return does not
  // prove it was written.
  if (!file_.IsOpen()) return std::nullopt;
  return file_.Append(record);
}

}  // namespace korvel
