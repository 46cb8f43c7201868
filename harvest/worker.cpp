#include "harvest/worker.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <optional>
#include <system_error>

#include "common/download.h"
#include "common/text.h"
#include "harvest/listing_scan.h"
#include "harvest/map_export.h"
#include "harvest/page_fetch.h"
#include "harvest/resume_probe.h"
#include "harvest/workbook.h"
#include "harvest/run_journal.h"
#include "harvest/status_line.h"
#include "platform/file_lock.h"
#include "platform/keep_awake.h"
#include "platform/path_text.h"

namespace korvel {

std::string CategoryLabel(const CategoryNode& node) {
  if (node.level == 1) return Trim(node.parent_text) + " > " + Trim(node.text);
  return Trim(node.text);
}

namespace {

// Whether path names anything, a dangling link included: what a lock would
// create is removed again only when it was not there before.
bool NamesSomething(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

ResumeRequest ResumeRequestFor(const RunInputs& inputs) {
  ResumeRequest request;
  request.result_file = inputs.csv_path;
  request.journal = inputs.journal_path;
  request.site_root = inputs.site_root;
  request.options = inputs.options;
  request.options_given = inputs.options_given;
  if (!inputs.selection_key.empty()) request.selection_key = inputs.selection_key;
  request.check_lock = false;  // the worker holds the file itself
  return request;
}

HarvestWorker::HarvestWorker(RunHost& host, RunInputs inputs) : host_(host), inputs_(std::move(inputs)) {}

HarvestWorker::~HarvestWorker() { WaitFor(); }

void HarvestWorker::Start() {
  returned_ = false;
  thread_ = std::thread(&HarvestWorker::Execute, this);
}

void HarvestWorker::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void HarvestWorker::Execute() {
  report_ = RunReport{};
  const auto started = std::chrono::steady_clock::now();
  {
    // Nobody watches a long run: the computer must not sleep under it.
    const platform::KeepAwake keep_awake("Korvel", "a harvest is running");
    try {
      RunHarvest();
    } catch (const std::exception& e) {
      report_.run_error = RunFailure{RunFailureKind::Internal, {}, e.what(), {}};
    } catch (...) {
      report_.run_error = RunFailure{RunFailureKind::Internal, {}, "unknown error", {}};
    }
    // The closing steps run whatever happened above.
    CloseResultFile();
    // A result file deleted or replaced under the run has lost its rows.
    if (!report_.file_error) {
      if (auto err = result_lock_.CheckStillInPlace()) report_.file_error = *err;
    }
    if (inputs_.options.save_workbook && !report_.file_error && !report_.run_error) SaveWorkbook();
    if (inputs_.options.save_map && !report_.file_error && !report_.run_error) SaveMap();
    ctx_.downloader.reset();  // closes the connection to the site
    Report();
    EndJournal();
    journal_lock_.Release();
    result_lock_.Release();
    work_left_.reset();
  }
  // Everything is let go before the last call: a host joining the thread
  // after it waits for nothing but the return.
  report_.seconds_taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  host_.NotifyRunEnd(report_);
  returned_ = true;
}

void HarvestWorker::Report() {
  ReportCounters(ctx_.counters, report_);
  report_.rows_in_file = RowsInFile();
  report_.all_pages = inputs_.options.all_pages;  // a resumed run's own, from its journal
  report_.page_cap = inputs_.options.page_cap;
  report_.stopped = terminated_;
  report_.file_changed_elsewhere = csv_file_.ChangedElsewhere();
  OutcomeFacts facts = FactsOf(ctx_, report_.stopped, report_.rows_written > 0 || report_.rows_in_file > 0);
  facts.file_error = report_.file_error.has_value();
  facts.run_error = report_.run_error.has_value();
  facts.entries_not_reached = report_.entries.NotReached();
  report_.outcome = DecideOutcome(facts);
}

// Only a run with nothing left to fetch needs no journal any more. One kept
// for --resume is checked as --resume will check it: another program may have
// changed the result file under the run.
void HarvestWorker::EndJournal() {
  const bool finished = report_.outcome == RunOutcome::Completed || report_.outcome == RunOutcome::NothingFound;
  // A new run that never reached the site leaves neither journal nor file.
  const bool never_reached = report_.outcome == RunOutcome::Unreachable && !report_.site_answered &&
                             !inputs_.resume && report_.rows_in_file == 0;
  if (never_reached) RemoveUnreadResult();
  if (journal_never_written_ || never_reached) {
    journal_.Remove();
    if (journal_never_written_) RemoveUnwrittenJournal();
    return;
  }
  if (finished) {
    report_.journal_removal_error = journal_.Remove();
    return;
  }
  journal_.Close();
  if (!journal_lock_.Held()) return;  // not this run's journal: a run refused before it began
  ResumeRequest request = ResumeRequestFor(inputs_);
  request.options_given.clear();  // the journal holds this run's own options now
  const ResumeAnswer answer = ProbeResume(request);
  if (answer.kind == ResumeAnswerKind::Refused) report_.resume_refusal = answer.refusal;
  else if (answer.kind != ResumeAnswerKind::Resumable)
    report_.resume_refusal = ResumeRefusal{ResumeRefusalKind::NoStartedRun, inputs_.journal_path};
}

// A file another program changed is checked once more before it is closed:
// a change after the last row makes the run's file no better.
void HarvestWorker::CloseResultFile() {
  if (!csv_file_.IsOpen()) return;
  if (auto changed = csv_file_.CheckUnchanged(); changed && !report_.file_error) report_.file_error = changed;
  if (auto err = csv_file_.Close(); err && !report_.file_error) report_.file_error = err;
}

// The header-only result file of a run that read no page (its old content, if
// any, was already replaced when the run opened it).
void HarvestWorker::RemoveUnreadResult() {
  result_lock_.Release();
  std::error_code ec;
  std::filesystem::remove(inputs_.csv_path, ec);
}

// A journal this run created and never wrote holds nothing to go on with.
void HarvestWorker::RemoveUnwrittenJournal() {
  journal_lock_.Release();
  std::error_code ec;
  std::filesystem::remove(inputs_.journal_path, ec);
}

void HarvestWorker::RunHarvest() {
  work_list_.clear();
  // A file-size limit is a write error like a full disk.
  platform::IgnoreFileSizeLimitSignal();
  if (!HoldFiles()) return;
  // A resumed run takes its kinds, options and work list from the journal,
  // once the journal is known to belong to the file and to this command.
  std::optional<JournalState> resumed;
  if (inputs_.resume && !(resumed = JournalToContinue())) return;
  // Read before the result file is opened, which empties it.
  KnownBusinesses known;
  if (auto error = known.Read(inputs_.options.skip_known)) {
    report_.run_error = RunFailure{RunFailureKind::EarlierFileUnreadable, {}, *error, {}};
    return;
  }
  // The result file and its header (or, resumed, its recorded rows).
  const auto opened = resumed ? csv_file_.OpenToContinue(inputs_.csv_path, resumed->result_size, inputs_.options.encoding)
                              : csv_file_.Open(inputs_.csv_path, inputs_.options.encoding);
  if (opened) {
    report_.file_error = opened;
    return;  // nothing is written to a file that did not open
  }
  SetUpContext(known.empty() ? nullptr : &known);
  StartWorkList(resumed ? &*resumed : nullptr);

  // Every pair: municipalities outside, kinds inside.
  if (!inputs_.kinds.empty()) VisitPairs(resumed ? &*resumed : nullptr);
  WriteGone();

  // Close the file; a row that could not be written is the file's error. The
  // known businesses go out of scope with this function.
  ctx_.config.known = nullptr;
  if (ctx_.counters.write_failed) report_.file_error = ctx_.counters.write_error;
  CloseResultFile();
}

// Nothing of the file or its journal is touched before the file is this
// run's. The journal is held before anything is written, so a journal that
// cannot be (a link, a name too long) stops the run before its first request.
bool HarvestWorker::HoldFiles() {
  const auto open = inputs_.resume ? platform::FileLock::Open::Existing : platform::FileLock::Open::CreateIfMissing;
  const bool result_existed = NamesSomething(inputs_.csv_path);
  if (auto err = result_lock_.Acquire(inputs_.csv_path, open)) {
    report_.file_error = err;
    return false;
  }
  if (inputs_.journal_path.empty()) return true;
  const bool existed = NamesSomething(inputs_.journal_path);
  if (auto err = journal_lock_.Acquire(inputs_.journal_path, open)) {
    report_.file_error = err;
    // The empty file the lock made is not left behind.
    if (!result_existed) RemoveUnreadResult();
    return false;
  }
  journal_never_written_ = !existed;
  return true;
}

// The front end asked before the run began; the files are asked again now
// that they are this run's, and the run's own options replace the session's.
std::optional<JournalState> HarvestWorker::JournalToContinue() {
  ResumeAnswer answer = ProbeResume(ResumeRequestFor(inputs_));
  if (answer.kind != ResumeAnswerKind::Resumable) {
    if (answer.kind == ResumeAnswerKind::Refused && answer.refusal->kind != ResumeRefusalKind::NoStartedRun)
      report_.run_error = RunFailure{RunFailureKind::ResumeRefused, inputs_.journal_path, {}, answer.refusal};
    else
      report_.run_error = RunFailure{RunFailureKind::NoRunToContinue, inputs_.journal_path, {}, {}};
    return std::nullopt;
  }
  inputs_.options = ResumedOptions(answer.journal->options, inputs_.options);
  inputs_.kinds = answer.journal->categories;
  return std::move(answer.journal);
}

void HarvestWorker::SetUpContext(const KnownBusinesses* known) {
  ctx_ = RunContext{};
  ctx_.config.result_file = &csv_file_;
  ctx_.config.stop = &terminated_;
  ctx_.config.site_root = inputs_.site_root;
  ctx_.config.pause_ms = inputs_.pause_ms;
  ctx_.config.retry_base_ms = inputs_.retry_base_ms;
  ctx_.config.download_limits = inputs_.download_limits;
  ctx_.config.proxy = inputs_.proxy;
  ctx_.config.site_wait_base_ms = inputs_.site_wait_base_ms;
  ctx_.config.options = inputs_.options;
  ctx_.config.known = known;
  ctx_.hooks.show_listing_status = [this] {
    host_.ShowListingStatus({ctx_.pair.status_pair, ctx_.pair.entries_done, ctx_.pair.listing_count, ctx_.pair.count_is_approximate,
                             !ctx_.config.options.all_pages});
  };
  ctx_.hooks.on_wait = [this](const WaitNotice& wait) { host_.ShowWait(wait); };
  ctx_.hooks.on_row_written = [this](const std::string& address) {
    if (journal_.IsOpen()) Journal(journal_.RowWritten(csv_file_.Size(), address));
    host_.ShowRowsWritten(RowsInFile());
  };
}

// The work list: from the journal when resumed, else from the host; with it
// what the time left and the gone file are counted over.
void HarvestWorker::StartWorkList(const JournalState* resumed) {
  if (resumed) {
    work_list_ = resumed->work_list;
    rows_before_ = static_cast<int>(resumed->all_rows.size());
    if (ctx_.config.options.no_duplicates) ctx_.written_addresses.insert(resumed->all_rows.begin(), resumed->all_rows.end());
    Journal(journal_.Reopen(inputs_.journal_path));
  } else {
    work_list_ = host_.BuildWorkList();
    if (!inputs_.journal_path.empty()) {
      journal_never_written_ = false;
      Journal(journal_.Create(inputs_.journal_path, inputs_.selection_key, inputs_.site_root, inputs_.options,
                              inputs_.kinds));
      Journal(journal_.WorkList(work_list_, csv_file_.Size()));
    }
  }
  for (const WorkItem& item : work_list_) ctx_.config.run_city_ids.push_back(item.municipality_code);
  work_left_.emplace(work_list_, inputs_.kinds, inputs_.options);
  ctx_.hooks.on_request = [this] { host_.ShowWorkLeft(work_left_->Estimate(ctx_.count_pages, ctx_.counters.requests)); };
  if (inputs_.options.gone_file.empty() || inputs_.options.skip_known.empty()) return;
  gone_.emplace(work_list_, inputs_.kinds);
  // The pairs the sessions before a resume finished are not read again:
  // their journal says what they listed and which were read to their end.
  if (!resumed) return;
  for (const std::string& address : resumed->known_listed) gone_->Listed(address);
  for (int pair : resumed->pairs_read_to_end) gone_->ReadToEnd(pair);
}

// The CSV stays the run's own file; the workbook is made from it once it is
// closed, and only when it holds rows.
void HarvestWorker::SaveWorkbook() {
  if (RowsInFile() == 0) return;
  // Row by row, so the workbook costs the same memory whatever the rows.
  const auto error = ExportWorkbook(inputs_.csv_path, WorkbookPathFor(inputs_.csv_path), nullptr,
                                    [this](const CutCell&) { ++report_.workbook_cells_cut; });
  if (error) report_.workbook_error = error->file;
}

// Like the workbook: from the closed CSV, only when it holds rows.
void HarvestWorker::SaveMap() {
  if (RowsInFile() == 0) return;
  MapExportCounts counts;
  const auto error = ExportMap(inputs_.csv_path, MapPathFor(inputs_.csv_path, MapFormat::Kml), MapFormat::Kml, &counts);
  if (error) report_.map_error = error->file;
  report_.map_rows_unplaced = static_cast<int>(counts.unplaced);
}

void HarvestWorker::VisitPairs(const JournalState* resumed) {
  const std::vector<CategoryNode>& kinds = inputs_.kinds;
  const int pairs = static_cast<int>(kinds.size() * work_list_.size());
  host_.ResetProgress(pairs);
  int pairs_left = pairs;
  for (std::size_t w = 0; w < work_list_.size() && !ctx_.StopRequested(); ++w) {
    const WorkItem& item = work_list_[w];
    for (std::size_t c = 0; c < kinds.size() && !ctx_.StopRequested(); ++c) {
      // A pair's number counts every pair before it, so a journal's pairs keep their numbers.
      const int pair = static_cast<int>(w * kinds.size() + c);
      // An entry of an older journal without a code is passed over.
      if (item.municipality_code.empty()) {
        --pairs_left;
        work_left_->PairPassedOver(pair);
        continue;
      }
      if (resumed && resumed->completed_pairs.count(pair)) {
        --pairs_left;
        work_left_->PairPassedOver(pair);
        host_.StepProgress();  // done before the interruption
        continue;
      }
      ctx_.pair.status_pair = {item.label, kinds[c].level == 1 ? Trim(kinds[c].parent_text) : std::string(), Trim(kinds[c].text)};
      ctx_.pair.pair_label = item.label + " / " + CategoryLabel(kinds[c]);
      host_.StepProgress();
      SkipRowsWrittenBefore(resumed ? RowsOfOpenPair(*resumed, pair) : std::vector<std::string>{});
      Journal(journal_.PairStarted(pair));
      ctx_.pair.known_listed.clear();
      // A pair is done only when all of it was read; one with a failed page
      // stays open, and a resume fetches what it misses.
      work_left_->PairBegins(pair, ctx_.counters.requests);
      const bool read_whole = HarvestListing(ctx_, item.municipality_code, Trim(kinds[c].code));
      work_left_->PairEnds(pair, ctx_.pair.tally.listed, ctx_.counters.requests);
      NoteForGone(pair, read_whole);
      report_.entries += ctx_.pair.tally;
      if (!read_whole) continue;
      Journal(journal_.PairDone(pair));
      --pairs_left;
    }
  }
  report_.open_pairs = pairs_left;
}

std::vector<std::string> HarvestWorker::RowsOfOpenPair(const JournalState& resumed, int pair) {
  const auto it = resumed.rows_of_open_pairs.find(pair);
  return it == resumed.rows_of_open_pairs.end() ? std::vector<std::string>{} : it->second;
}

void HarvestWorker::SkipRowsWrittenBefore(std::vector<std::string> addresses) {
  if (addresses.empty()) {
    ctx_.pair.skip_entry = nullptr;
    return;
  }
  // Pass over the entries already written by their address, whatever order
  // the listing gives them now; each as often as it was written.
  std::map<std::string, int> left;
  for (const std::string& address : addresses) ++left[address];
  ctx_.pair.skip_entry = [left = std::move(left)](const std::string& address) mutable {
    const auto it = left.find(address);
    if (it == left.end() || it->second == 0) return false;
    --it->second;
    return true;
  };
}

// What the pair's listing named of the earlier files' businesses, and whether
// it was read to its end: only then can the pair say who is gone.
// Recorded before the pair is done, so that a resume passing over the pair
// knows it as well; a pair left open is read again and says it again.
void HarvestWorker::NoteForGone(int pair, bool read_whole) {
  if (!gone_) return;
  const bool read_to_end = read_whole && ctx_.pair.listing_read_to_end;
  for (const std::string& address : ctx_.pair.known_listed) gone_->Listed(address);
  if (read_to_end) gone_->ReadToEnd(pair);
  Journal(journal_.KnownListed(ctx_.pair.known_listed));
  if (read_to_end) Journal(journal_.PairReadToEnd(pair));
}

// Once every pair this session could read was read; a stopped run reports
// what its pairs read to the end say.
void HarvestWorker::WriteGone() {
  if (!gone_ || ctx_.counters.write_failed) return;
  report_.gone_asked = true;
  report_.pairs_not_judged = gone_->PairsNotJudged();
  GoneTally tally;
  if (auto error = gone_->Write(inputs_.options.skip_known, inputs_.options.gone_file, inputs_.options.encoding, &tally))
    report_.gone_error = error;
  report_.gone_rows = tally.gone;
  report_.businesses_not_judged = tally.not_judged;
}

void HarvestWorker::Journal(const std::optional<platform::FileFailure>& error) {
  if (!error || ctx_.counters.write_failed) return;
  // Without its journal the run could not be continued: stop it like a write failure.
  ctx_.counters.write_failed = true;
  ctx_.counters.write_error = error;
}

}  // namespace korvel
