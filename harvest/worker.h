// The worker thread of a harvest run.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/build_settings.h"
#include "harvest/gone_businesses.h"
#include "harvest/result_file.h"
#include "harvest/run_context.h"
#include "harvest/run_host.h"
#include "harvest/run_journal.h"
#include "harvest/run_options.h"
#include "harvest/run_outcome.h"
#include "harvest/resume_probe.h"
#include "harvest/known_businesses.h"
#include "harvest/work_left.h"
#include "platform/file_lock.h"

namespace korvel {

// What a run reads from its host, copied when the worker is created so the
// host's controls may change afterwards without touching the run.
struct RunInputs {
  std::filesystem::path csv_path;
  std::vector<CategoryNode> kinds;  // the chosen kinds of business, in tree order
  std::string site_root;
  int pause_ms = 500;
  int retry_base_ms = 2000;        // first wait before a failed page's next try
  int site_wait_base_ms = 10000;   // first wait for a site that is away; scales the limit too
  DownloadLimits download_limits;           // of each page
  ProxyChoice proxy;                        // how the run connects
  RunOptions options;
  // The run's journal; none when empty. With resume, the run goes on from it
  // and takes its kinds, options and work list from it.
  std::filesystem::path journal_path;
  std::string selection_key;
  bool resume = false;
  // With resume: the run options the command asked for, which must be the journal's.
  std::vector<RunOption> options_given;

  // The pauses of the settings the front end read when it began.
  void TakePauses(const SiteSettings& settings) {
    pause_ms = settings.pause_ms;
    retry_base_ms = settings.retry_base_ms;
    site_wait_base_ms = settings.site_wait_base_ms;
    download_limits.stall_timeout_s = settings.stall_timeout_s;
  }
};

// The resume question a worker asks of its inputs (the file held by itself).
ResumeRequest ResumeRequestFor(const RunInputs& inputs);

// Whoever creates a worker owns it: Start runs the run on a thread of its own,
// WaitFor (or the destructor) joins that thread.
class HarvestWorker {
 public:
  HarvestWorker(RunHost& host, RunInputs inputs);
  ~HarvestWorker();
  HarvestWorker(const HarvestWorker&) = delete;
  HarvestWorker& operator=(const HarvestWorker&) = delete;

  void Start();
  void Terminate() { terminated_ = true; }  // the stop request
  void WaitFor();
  // Whether the run's thread has made its last call and is returning: a host
  // that must not wait joins it only then.
  bool Returned() const { return returned_; }

 private:
  void Execute();
  void RunHarvest();
  bool HoldFiles();
  std::optional<JournalState> JournalToContinue();
  void SetUpContext(const KnownBusinesses* known);
  void StartWorkList(const JournalState* resumed);
  void SaveWorkbook();
  void SaveMap();
  void VisitPairs(const JournalState* resumed);
  void SkipRowsWrittenBefore(std::vector<std::string> addresses);
  void NoteForGone(int pair, bool read_whole);
  void WriteGone();
  static std::vector<std::string> RowsOfOpenPair(const JournalState& resumed, int pair);
  void Journal(const std::optional<platform::FileFailure>& error);
  void Report();
  void EndJournal();
  void CloseResultFile();
  int RowsInFile() const { return rows_before_ + ctx_.counters.rows_written; }
  void RemoveUnwrittenJournal();
  void RemoveUnreadResult();

  RunHost& host_;
  RunInputs inputs_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> returned_{false};
  ResultFile csv_file_;
  RunJournal journal_;
  platform::FileLock result_lock_;   // held for the run
  platform::FileLock journal_lock_;
  RunContext ctx_;
  std::optional<WorkLeft> work_left_;
  RunReport report_;
  int rows_before_ = 0;  // rows in the file from the sessions before a resume
  bool journal_never_written_ = false;  // created by this run's lock, nothing recorded yet
  std::vector<WorkItem> work_list_;
  std::optional<GoneBusinesses> gone_;  // only when the run writes a gone file
  std::thread thread_;
};

// The category label of a node: "<genre> > <kind>" for a kind, else its own text.
std::string CategoryLabel(const CategoryNode& node);

}  // namespace korvel
