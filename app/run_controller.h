// Owns the worker of a harvest run or of a maintenance refresh and turns the
// engine's calls, made on the worker's thread, into signals on the window's
// thread. The worker never waits for the window: progress and status are kept
// in atomic counters and a guarded text, drawn by a timer a few times a second.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/status_line.h"
#include "harvest/run_host.h"
#include "harvest/worker.h"
#include "refresh/refresh_run.h"

namespace korvel::app {

// Which reference table a maintenance refresh rebuilds.
enum class RefreshTable { Categories, Areas };

// How a maintenance refresh ended.
struct RefreshOutcome {
  RefreshTable table = RefreshTable::Categories;
  bool committed = false;
  bool cancelled = false;
  // Why the table was left as it was: the rebuild's result (a page that could
  // not be fetched, or none that named a row), or the database's error (UTF-8).
  std::optional<korvel::RefreshResult> failed;
  std::string database_error;
};

}  // namespace korvel::app

Q_DECLARE_METATYPE(korvel::RunReport)
Q_DECLARE_METATYPE(korvel::app::RunStatus)
Q_DECLARE_METATYPE(korvel::app::RefreshOutcome)

namespace korvel::app {

class RunController : public QObject, private korvel::RunHost {
  Q_OBJECT

 public:
  // How often the window draws the run's progress.
  static constexpr int kDrawIntervalMs = 150;

  explicit RunController(QObject* parent = nullptr);
  ~RunController() override;  // stops and joins a worker still running

  bool busy() const { return runInProgress() || refreshInProgress(); }
  bool runInProgress() const { return worker_ != nullptr; }
  bool refreshInProgress() const { return refresh_thread_.joinable(); }
  bool stopRequested() const { return stop_requested_; }
  // How often progress and status are drawn (kDrawIntervalMs unless changed).
  void setDrawInterval(int ms) { draw_timer_.setInterval(ms); }

  // Starts a run over work_list (ignored when resuming: the journal has it).
  void startRun(korvel::RunInputs inputs, std::vector<korvel::WorkItem> work_list);
  // Asks the run or the refresh to stop; its end arrives as usual.
  void requestStop();

  // Rebuilds one table of the database at database_path on a thread of its own.
  void startRefresh(RefreshTable table, std::filesystem::path database_path, Connection connection, int pause_ms);

 signals:
  void progressChanged(int done, int total);
  void statusChanged(const korvel::app::RunStatus& status);
  void runEnded(const korvel::RunReport& report);
  void refreshStatusChanged(const QString& text);
  void refreshEnded(const korvel::app::RefreshOutcome& outcome);

 private:
  // The engine's calls, on the worker's thread; none of them waits.
  std::vector<korvel::WorkItem> BuildWorkList() override;
  void ResetProgress(int progress_max) override;
  void StepProgress() override;
  void ShowRowsWritten(int rows_in_file) override;
  void ShowListingStatus(const korvel::ListingStatus& status) override;
  void ShowWait(const korvel::WaitNotice& wait) override;
  void ShowWorkLeft(const korvel::WorkLeftNotice& notice) override;
  void NotifyRunEnd(const korvel::RunReport& report) override;

  void drawProgress();
  void finishRun();
  void finishRefresh();
  RefreshOutcome runRefresh(RefreshTable table, const std::filesystem::path& database_path,
                            const Connection& connection, int pause_ms);
  int secondsLeft();

  std::unique_ptr<korvel::HarvestWorker> worker_;
  std::vector<korvel::WorkItem> work_list_;
  std::atomic<int> progress_done_{0};
  std::atomic<int> progress_total_{0};
  std::atomic<int> rows_in_file_{0};
  std::atomic<bool> stop_requested_{false};
  QTimer draw_timer_;
  int drawn_done_ = -1;
  int drawn_total_ = -1;
  QElapsedTimer run_clock_;

  std::mutex news_mutex_;  // guards the texts and the report below
  std::optional<korvel::ListingStatus> listing_;
  std::optional<korvel::WaitNotice> wait_;
  korvel::WorkLeftNotice work_left_;
  bool news_ = false;
  korvel::RunReport report_;

  // How soon the end is looked at again when the thread that told it has not returned yet.
  static constexpr int kJoinRetryMs = 1;

  std::thread refresh_thread_;
  std::atomic<bool> refresh_returned_{false};
  RefreshOutcome refresh_outcome_;
  std::string refresh_status_;
};

}  // namespace korvel::app
