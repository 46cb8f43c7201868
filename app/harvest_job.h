// One harvest run: owns the worker and turns the engine's calls, made on the
// worker's thread, into signals on the window's thread. The worker never
// waits for the window: progress and status are kept in atomic counters and
// guarded values, drawn by a timer a few times a second.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/status_line.h"
#include "harvest/run_host.h"
#include "harvest/worker.h"

Q_DECLARE_METATYPE(korvel::RunReport)
Q_DECLARE_METATYPE(korvel::app::RunStatus)

namespace korvel::app {

class HarvestJob : public QObject, private korvel::RunHost {
  Q_OBJECT

 public:
  // How often the window draws the run's progress.
  static constexpr int kDrawIntervalMs = 150;
  // How soon the end is looked at again when the worker's thread has not returned yet.
  static constexpr int kJoinRetryMs = 1;

  explicit HarvestJob(QObject* parent = nullptr);
  ~HarvestJob() override;  // stops and joins a worker still running

  bool running() const { return worker_ != nullptr; }
  bool stopRequested() const { return stop_requested_; }
  // How often progress and status are drawn (kDrawIntervalMs unless changed).
  void setDrawInterval(int ms) { draw_timer_.setInterval(ms); }

  // Starts a run over work_list (ignored when resuming: the journal has it).
  void start(korvel::RunInputs inputs, std::vector<korvel::WorkItem> work_list);
  // Asks the run to stop; its end arrives as usual.
  void requestStop();

 signals:
  // done: the pairs read to their end, of total.
  void progressChanged(int done, int total);
  void statusChanged(const korvel::app::RunStatus& status);
  void ended(const korvel::RunReport& report);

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

  int pairsFinished() const;
  void drawProgress();
  void finish();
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
  bool went_through_ = false;  // the run has ended having visited every pair
  QElapsedTimer run_clock_;

  std::mutex news_mutex_;  // guards the values and the report below
  std::optional<korvel::ListingStatus> listing_;
  std::optional<korvel::WaitNotice> wait_;
  korvel::WorkLeftNotice work_left_;
  korvel::RunReport report_;
};

}  // namespace korvel::app
