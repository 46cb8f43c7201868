#include "harvest/run_journal.h"

#include "common/file_bytes.h"
#include "platform/path_text.h"

namespace korvel {

std::filesystem::path JournalPathFor(const std::filesystem::path& result_file) {
  std::filesystem::path p = result_file;
  p += ".krvjob";
  return p;
}

RunJournal::~RunJournal() { Close(); }

std::optional<std::string> RunJournal::Create(const std::filesystem::path& path, const std::string& selection_key,
                                              const std::string& site_root, const RunOptions& options,
                                              const std::vector<CategoryNode>& categories) {
  Close();
  path_ = path;
  if (auto err = file_.Create(path)) return err;
  return Append(RunStartRecords(selection_key, site_root, options, categories));
}

std::optional<std::string> RunJournal::Reopen(const std::filesystem::path& path) {
  Close();
  path_ = path;
  const std::optional<long long> length = CompleteJournalLength(ReadFileBytes(path));
  if (!length) return "the journal " + platform::PathToUtf8(path) + " cannot be read";
  if (auto err = file_.OpenExisting(path)) return err;
  // A damaged last record is dropped before anything is appended.
  if (!file_.TruncateTo(*length)) {
    file_.Close();
    return "cannot repair " + platform::PathToUtf8(path);
  }
  return std::nullopt;
}

std::optional<std::string> RunJournal::WorkList(const std::vector<WorkItem>& work_list, long long header_size) {
  return Append(WorkListRecords(work_list, header_size));
}

std::optional<std::string> RunJournal::PairStarted(int pair) { return Append(PairStartedRecord(pair)); }
std::optional<std::string> RunJournal::PairDone(int pair) { return Append(PairDoneRecord(pair)); }

std::optional<std::string> RunJournal::RowWritten(long long result_size, const std::string& address) {
  return Append(RowWrittenRecord(result_size, address));
}

// One write for the pair; a record cut off by a crash is dropped on reading.
std::optional<std::string> RunJournal::KnownListed(const std::vector<std::string>& addresses) {
  if (addresses.empty()) return std::nullopt;
  return Append(KnownListedRecords(addresses));
}

std::optional<std::string> RunJournal::PairReadToEnd(int pair) { return Append(PairReadToEndRecord(pair)); }

void RunJournal::Close() {
  file_.Close();
}

std::optional<std::string> RunJournal::Remove() {
  Close();
  std::error_code ec;
  if (path_.empty() || std::filesystem::remove(path_, ec) || !ec) return std::nullopt;
  return "cannot remove " + platform::PathToUtf8(path_) + ": " + ec.message();
}

std::optional<std::string> RunJournal::Append(const std::string& record) {
  if (!file_.IsOpen()) return std::nullopt;
  return file_.Append(record);
}

}  // namespace korvel
