#include "harvest/worker.h"

#include <exception>
#include <map>
#include <optional>
#include <system_error>

#include "common/download.h"
#include "common/encoding.h"
#include "common/text.h"
#include "harvest/listing_scan.h"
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

HarvestWorker::HarvestWorker(RunHost& host, RunInputs inputs, bool create_suspended)
    : host_(host), inputs_(std::move(inputs)) {
  if (!create_suspended) Start();
}

HarvestWorker::~HarvestWorker() {
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

void HarvestWorker::Start() {
  thread_ = std::thread(&HarvestWorker::ThreadMain, this);
  if (FreeOnTerminate) thread_.detach();
}

void HarvestWorker::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void HarvestWorker::ThreadMain() {
  Execute();
  if (FreeOnTerminate) delete this;
}

void HarvestWorker::Execute() {
  running_ = true;
  report_ = RunReport{};
  ctx_.found_marker = 0;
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
  report_.found_marker = ctx_.found_marker;
  report_.failed_pages = ctx_.failed_downloads;
  report_.failed_addresses = ctx_.failed_addresses;
  report_.rows_written = ctx_.rows_written;
  report_.skipped_known = ctx_.skipped_known;
  report_.requests = ctx_.requests;
  report_.stopped = terminated_;
  // A run that ended as completed or nothing-found needs no journal any more.
  const bool finished = !report_.stopped && !report_.file_error && !report_.run_error &&
                        (report_.found_marker == 0 || report_.found_marker == 1);
  if (finished) {
    journal_.Remove();
  } else {
    journal_.Close();
  }
  journal_lock_.Release();
  result_lock_.Release();
  running_ = false;
  Synchronize([this] { host_.NotifyRunEnd(report_); });
}

void HarvestWorker::RunHarvest() {
  std::vector<std::string> categories;
  std::vector<std::string> pieces;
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
    inputs_.tree = resumed->categories;
    inputs_.selected_categories.clear();
    for (size_t i = 0; i < inputs_.tree.size(); ++i) inputs_.selected_categories += std::to_string(i) + ",";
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
    const std::string line = FormatListingStatus(ctx_.status_text, ctx_.entries_done, ctx_.listing_count,
                                                 ctx_.count_is_approximate);
    Synchronize([&] { host_.ShowListingStatus(line); });
  };
  ctx_.on_retry = [this](int try_number) { Synchronize([&] { host_.ShowRetryStatus(try_number); }); };

  // The selected categories (split before the journal records them).
  SplitText(inputs_.selected_categories, ",", categories);

  // The work list, built on the host's thread.
  if (resumed) {
    work_list_ = resumed->work_list;
    if (ctx_.options.no_duplicates) ctx_.written_addresses.insert(resumed->all_rows.begin(), resumed->all_rows.end());
    Journal(journal_lock_.Acquire(inputs_.journal_path, platform::FileLock::Open::Existing));
    Journal(journal_.Reopen(inputs_.journal_path));
  } else {
    Synchronize([this] { work_list_ = host_.BuildWorkList(); });
    if (!inputs_.journal_path.empty()) {
      Journal(journal_lock_.Acquire(inputs_.journal_path, platform::FileLock::Open::CreateIfMissing));
      Journal(journal_.Create(inputs_.journal_path, inputs_.selection_key, inputs_.site_root, inputs_.options,
                              JournalNodes(categories)));
      Journal(journal_.WorkList(work_list_, csv_file_.Size()));
    }
  }
  for (const std::string& entry : work_list_) {
    std::vector<std::string> fields;
    SplitText(entry, ",", fields);
    if (!fields.empty()) ctx_.run_city_ids.push_back(fields[0]);
  }
  if (journal_.IsOpen()) {
    ctx_.on_row_written = [this](const std::string& address) { Journal(journal_.RowWritten(csv_file_.Size(), address)); };
  }

  // Every pair: municipalities outside, categories inside.
  if (!categories.empty()) {
    const int progress_max = static_cast<int>(categories.size() * work_list_.size());
    Synchronize([&] { host_.ResetProgress(progress_max); });
    for (size_t w = 0; w < work_list_.size(); ++w) {
      pieces.clear();
      SplitText(work_list_[w], ",", pieces);
      if (pieces.size() == 2) {
        const std::string& city_id = pieces[0];
        const std::string& area_label = pieces[1];
        for (size_t c = 0; c < categories.size(); ++c) {
          const CategoryNode* node = NodeOf(categories[c]);
          const int pair = static_cast<int>(w * categories.size() + c);
          if (node != nullptr && resumed && resumed->completed_pairs.count(pair)) {
            Synchronize([this] { host_.StepProgress(); });  // done before the interruption
          } else if (node != nullptr) {
            ctx_.status_text = area_label + " - " + CategoryLabel(*node);
            Synchronize([this] { host_.StepProgress(); });
            SkipRowsWrittenBefore(resumed && resumed->pair_in_progress == pair ? resumed->rows_in_progress
                                                                                : std::vector<std::string>{});
            Journal(journal_.PairStarted(pair));
            HarvestListing(ctx_, city_id, Trim(node->code));
            if (!ctx_.StopRequested()) Journal(journal_.PairDone(pair));
          }
          if (ctx_.StopRequested()) break;
        }
      }
      if (ctx_.StopRequested()) break;
    }
  }

  // Close the file; a failed row write counts as the file's error. The known
  // businesses go out of scope with this function.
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

const CategoryNode* HarvestWorker::NodeOf(const std::string& category) const {
  const int index = ReadWholeNumber(category);
  const bool is_number = index != 0 || Trim(category) == "0";
  // An index outside the tree is passed over like a non-number.
  if (!is_number || index < 0 || index >= static_cast<int>(inputs_.tree.size())) return nullptr;
  if (inputs_.tree[index].level < 0) return nullptr;  // recorded as passed over
  return &inputs_.tree[index];
}

std::vector<CategoryNode> HarvestWorker::JournalNodes(const std::vector<std::string>& categories) const {
  std::vector<CategoryNode> nodes;
  for (const auto& category : categories) {
    const CategoryNode* node = NodeOf(category);
    nodes.push_back(node ? *node : CategoryNode{-1, "", "", ""});
  }
  return nodes;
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
