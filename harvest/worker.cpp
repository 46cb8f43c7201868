#include "harvest/worker.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <system_error>

#include "common/download.h"
#include "common/encoding.h"
#include "common/text.h"
#include "harvest/listing_scan.h"
#include "harvest/page_fetch.h"
#include "harvest/result_file_reader.h"
#include "harvest/workbook.h"
#include "harvest/run_journal.h"
#include "harvest/status_line.h"
#include "platform/file_lock.h"
#include "platform/path_text.h"

namespace korvel {

std::string CategoryLabel(const CategoryNode& node) {
  if (node.level == 1) return Trim(node.parent_text) + " > " + Trim(node.text);
  return Trim(node.text);
}

RunOutcome DecideOutcome(const RunReport& report, bool site_unreachable) {
  if (report.file_error) return RunOutcome::FileError;
  if (report.run_error) return RunOutcome::Failed;
  if (report.stopped) return RunOutcome::Cancelled;
  if (site_unreachable) return RunOutcome::Unreachable;
  if (report.rows_written > 0) return RunOutcome::Completed;
  if (report.failed_pages > 0) return RunOutcome::FailedPages;
  return RunOutcome::NothingFound;
}

HarvestWorker::HarvestWorker(RunHost& host, RunInputs inputs) : host_(host), inputs_(std::move(inputs)) {}

HarvestWorker::~HarvestWorker() { WaitFor(); }

void HarvestWorker::Start() { thread_ = std::thread(&HarvestWorker::Execute, this); }

void HarvestWorker::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void HarvestWorker::Execute() {
  running_ = true;
  report_ = RunReport{};
  try {
    RunHarvest();
  } catch (const std::exception& e) {
    report_.run_error = e.what();
  } catch (...) {
    report_.run_error = "unknown error";
  }
  // The closing steps run whatever happened above.
  if (csv_file_.IsOpen()) {
    if (auto err = csv_file_.Close(); err && !report_.file_error) report_.file_error = *err;
  }
  // A result file deleted or replaced under the run has lost its rows.
  if (!report_.file_error) {
    if (auto err = result_lock_.CheckStillInPlace()) report_.file_error = *err;
  }
  if (inputs_.options.save_workbook && !report_.file_error && !report_.run_error) SaveWorkbook();
  ctx_.downloader.reset();  // closes the connection to the site
  report_.failed_pages = ctx_.failed_downloads;
  report_.failed_addresses = ctx_.failed_addresses;
  report_.first_failure_reason = ctx_.first_failure_reason;
  if (ctx_.failed_downloads > 0) report_.last_failure_reason = FailureReason(ctx_.last_download);
  report_.rows_written = ctx_.rows_written;
  report_.skipped_known = ctx_.skipped_known;
  report_.requests = ctx_.requests;
  report_.stopped = terminated_;
  report_.outcome = DecideOutcome(report_, ctx_.site_unreachable);
  // A run that went through needs no journal any more.
  const bool finished = report_.outcome == RunOutcome::Completed || report_.outcome == RunOutcome::NothingFound ||
                        report_.outcome == RunOutcome::FailedPages;
  if (finished) {
    journal_.Remove();
  } else {
    journal_.Close();
  }
  journal_lock_.Release();
  result_lock_.Release();
  running_ = false;
  host_.NotifyRunEnd(report_);
}

void HarvestWorker::RunHarvest() {
  work_list_.clear();

  // A file-size limit is a write error like a full disk.
  platform::IgnoreFileSizeLimitSignal();
  // Nothing of the file or its journal is touched before the file is this run's.
  if (auto err = result_lock_.Acquire(inputs_.csv_path, inputs_.resume ? platform::FileLock::Open::Existing
                                                                        : platform::FileLock::Open::CreateIfMissing)) {
    report_.file_error = *err;
    return;
  }

  // A resumed run takes its kinds, options and work list from the journal,
  // once the journal is known to belong to the file and to this command.
  std::optional<JournalState> resumed;
  if (inputs_.resume) {
    resumed = ReadJournal(inputs_.journal_path);
    if (!resumed || !resumed->Resumable()) {
      report_.run_error = "there is no run to continue in " + platform::PathToUtf8(inputs_.journal_path);
      return;
    }
    if (auto mismatch = CheckResume(*resumed, inputs_.csv_path, inputs_.site_root)) {
      report_.run_error = "cannot resume: " + *mismatch;
      return;
    }
    const bool save_workbook = inputs_.options.save_workbook;
    inputs_.options = resumed->options;
    inputs_.options.save_workbook = save_workbook;
    inputs_.kinds = resumed->categories;
  }

  // A UTF-8 file keeps what cp932 cannot hold; the scans still see cp932.
  std::optional<LosslessConversionScope> lossless;
  if (inputs_.options.encoding == CsvEncoding::Utf8) lossless.emplace();

  // Read before the result file is opened, which empties it.
  KnownBusinesses known;
  if (auto error = known.Read(inputs_.options.skip_known)) {
    report_.run_error = Utf8ToCp932(*error);  // it names files by their native (UTF-8) paths
    return;
  }

  // The result file and its header (or, resumed, its recorded rows).
  const auto opened = resumed ? csv_file_.OpenToContinue(inputs_.csv_path, resumed->result_size, inputs_.options.encoding)
                              : csv_file_.Open(inputs_.csv_path, inputs_.options.encoding);
  if (opened) {
    report_.file_error = *opened;
    return;  // nothing is written to a file that did not open
  }
  ctx_ = RunContext{};
  ctx_.result_file = &csv_file_;
  ctx_.stop = &terminated_;
  ctx_.site_root = inputs_.site_root;
  ctx_.pause_ms = inputs_.pause_ms;
  ctx_.options = inputs_.options;
  ctx_.known = known.empty() ? nullptr : &known;
  ctx_.show_listing_status = [this] {
    host_.ShowListingStatus(FormatListingStatus(ctx_.status_text, ctx_.entries_done, ctx_.listing_count,
                                                ctx_.count_is_approximate));
  };
  ctx_.on_wait = [this](const WaitNotice& wait) { host_.ShowWait(wait); };

  // The work list: from the journal when resumed, else from the host.
  if (resumed) {
    work_list_ = resumed->work_list;
    if (ctx_.options.no_duplicates) ctx_.written_addresses.insert(resumed->all_rows.begin(), resumed->all_rows.end());
    Journal(journal_lock_.Acquire(inputs_.journal_path, platform::FileLock::Open::Existing));
    Journal(journal_.Reopen(inputs_.journal_path));
  } else {
    work_list_ = host_.BuildWorkList();
    if (!inputs_.journal_path.empty()) {
      Journal(journal_lock_.Acquire(inputs_.journal_path, platform::FileLock::Open::CreateIfMissing));
      Journal(journal_.Create(inputs_.journal_path, inputs_.selection_key, inputs_.site_root, inputs_.options,
                              inputs_.kinds));
      Journal(journal_.WorkList(work_list_, csv_file_.Size()));
    }
  }
  for (const WorkItem& item : work_list_) ctx_.run_city_ids.push_back(item.municipality_code);
  if (journal_.IsOpen()) {
    ctx_.on_row_written = [this](const std::string& address) { Journal(journal_.RowWritten(csv_file_.Size(), address)); };
  }

  // Every pair: municipalities outside, kinds inside.
  if (!inputs_.kinds.empty()) VisitPairs(resumed ? &*resumed : nullptr);

  // Close the file; a row that could not be written is the file's error. The
  // known businesses go out of scope with this function.
  ctx_.known = nullptr;
  if (ctx_.write_failed) report_.file_error = ctx_.write_error;
  if (auto err = csv_file_.Close(); err && !report_.file_error) report_.file_error = *err;
}

// The CSV stays the run's own file; the workbook is made from it once it is
// closed, and only when it holds rows.
void HarvestWorker::SaveWorkbook() {
  ResultTable table;
  std::optional<std::string> error = ReadResultFile(inputs_.csv_path, table);
  if (!error && table.rows.empty()) return;
  if (!error) error = WriteWorkbook(WorkbookPathFor(inputs_.csv_path), platform::PathToUtf8(inputs_.csv_path.stem()), table.rows);
  if (error) report_.workbook_error = Utf8ToCp932(*error);  // it names files by their native (UTF-8) paths
}

void HarvestWorker::VisitPairs(const JournalState* resumed) {
  const std::vector<CategoryNode>& kinds = inputs_.kinds;
  host_.ResetProgress(static_cast<int>(kinds.size() * work_list_.size()));
  for (std::size_t w = 0; w < work_list_.size() && !ctx_.StopRequested(); ++w) {
    const WorkItem& item = work_list_[w];
    // An entry of an older journal without a code is passed over.
    if (item.municipality_code.empty()) continue;
    for (std::size_t c = 0; c < kinds.size() && !ctx_.StopRequested(); ++c) {
      // A pair's number counts every pair before it, so a journal's pairs keep their numbers.
      const int pair = static_cast<int>(w * kinds.size() + c);
      // A journal records a kind it could not place with level -1: passed over.
      if (kinds[c].level < 0) continue;
      if (resumed && resumed->completed_pairs.count(pair)) {
        host_.StepProgress();  // done before the interruption
        continue;
      }
      ctx_.status_text = item.label + " - " + CategoryLabel(kinds[c]);
      host_.StepProgress();
      SkipRowsWrittenBefore(resumed && resumed->pair_in_progress == pair ? resumed->rows_in_progress
                                                                          : std::vector<std::string>{});
      Journal(journal_.PairStarted(pair));
      HarvestListing(ctx_, item.municipality_code, Trim(kinds[c].code));
      if (!ctx_.StopRequested()) Journal(journal_.PairDone(pair));
      // Only a pair read to its end says what its listing named.
      if (!ctx_.StopRequested()) {
        report_.entries_listed += ctx_.count_is_approximate ? ctx_.entries_done : std::max(ctx_.listing_count, 0);
        report_.entries_reached += ctx_.entries_done;
      }
    }
  }
}

void HarvestWorker::SkipRowsWrittenBefore(std::vector<std::string> addresses) {
  if (addresses.empty()) {
    ctx_.skip_entry = nullptr;
    return;
  }
  // Pass over the entries already written by their address, whatever order
  // the listing gives them now; each as often as it was written.
  std::map<std::string, int> left;
  for (const std::string& address : addresses) ++left[address];
  ctx_.skip_entry = [left = std::move(left)](const std::string& address) mutable {
    const auto it = left.find(address);
    if (it == left.end() || it->second == 0) return false;
    --it->second;
    return true;
  };
}

void HarvestWorker::Journal(const std::optional<std::string>& error) {
  if (!error || ctx_.write_failed) return;
  // Without its journal the run could not be continued: stop it like a write failure.
  ctx_.write_failed = true;
  ctx_.write_error = *error;
}

}  // namespace korvel
