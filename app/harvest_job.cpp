#include "app/harvest_job.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

#include "harvest/work_left.h"

namespace korvel::app {
namespace {

// The run visited every pair: neither a stop nor a fault ended it early.
bool WentThrough(const korvel::RunReport& report) {
  if (report.stopped) return false;
  switch (report.outcome) {
    case korvel::RunOutcome::Completed:
    case korvel::RunOutcome::NothingFound:
    case korvel::RunOutcome::FailedPages:
    case korvel::RunOutcome::Incomplete:
      return true;
    case korvel::RunOutcome::Cancelled:
    case korvel::RunOutcome::FileError:
    case korvel::RunOutcome::Unreachable:
    case korvel::RunOutcome::Failed:
      break;
  }
  return false;
}

}  // namespace

HarvestJob::HarvestJob(QObject* parent) : QObject(parent) {
  qRegisterMetaType<korvel::RunReport>();
  qRegisterMetaType<RunStatus>();
  draw_timer_.setInterval(kDrawIntervalMs);
  connect(&draw_timer_, &QTimer::timeout, this, &HarvestJob::drawProgress);
}

HarvestJob::~HarvestJob() {
  stop_requested_ = true;
  if (worker_) {
    worker_->Terminate();
    worker_.reset();  // joins; its queued end goes with this object
  }
}

void HarvestJob::start(korvel::RunInputs inputs, std::vector<korvel::WorkItem> work_list) {
  if (running()) return;
  work_list_ = std::move(work_list);
  progress_done_ = 0;
  progress_total_ = 0;
  rows_in_file_ = 0;
  stop_requested_ = false;
  drawn_done_ = drawn_total_ = -1;
  went_through_ = false;
  {
    std::lock_guard lock(news_mutex_);
    listing_.reset();
    wait_.reset();
    work_left_ = {};
  }
  run_clock_.start();
  korvel::RunHost& host = *this;
  worker_ = std::make_unique<korvel::HarvestWorker>(host, std::move(inputs));
  try {
    worker_->Start();
  } catch (...) {
    worker_.reset();  // no thread: nothing runs
    throw;
  }
  draw_timer_.start();
}

void HarvestJob::requestStop() {
  stop_requested_ = true;
  if (worker_) worker_->Terminate();
}

// The window reads the work list before the run starts, so the worker never waits for it.
std::vector<korvel::WorkItem> HarvestJob::BuildWorkList() { return work_list_; }

void HarvestJob::ResetProgress(int progress_max) {
  progress_total_ = progress_max;
  progress_done_ = 0;
}

void HarvestJob::StepProgress() { ++progress_done_; }

void HarvestJob::ShowRowsWritten(int rows_in_file) { rows_in_file_ = rows_in_file; }

void HarvestJob::ShowListingStatus(const korvel::ListingStatus& status) {
  std::lock_guard lock(news_mutex_);
  listing_ = status;
  wait_.reset();
}

void HarvestJob::ShowWait(const korvel::WaitNotice& wait) {
  std::lock_guard lock(news_mutex_);
  wait_ = wait;
}

void HarvestJob::ShowWorkLeft(const korvel::WorkLeftNotice& notice) {
  std::lock_guard lock(news_mutex_);
  work_left_ = notice;
}

void HarvestJob::NotifyRunEnd(const korvel::RunReport& report) {
  {
    std::lock_guard lock(news_mutex_);
    report_ = report;
  }
  QMetaObject::invokeMethod(this, &HarvestJob::finish, Qt::QueuedConnection);
}

// From the pages still to fetch at this session's pace: a resumed run's
// earlier pairs cost nothing now.
int HarvestJob::secondsLeft() {
  korvel::WorkLeftNotice work;
  {
    std::lock_guard lock(news_mutex_);
    work = work_left_;
  }
  const auto seconds = korvel::SecondsLeft(static_cast<double>(run_clock_.elapsed()) / 1000.0, work);
  return seconds ? static_cast<int>(*seconds) : -1;
}

// The bar counts the pairs read to their end: the pair being read is not one
// of them until the run has gone through every pair.
int HarvestJob::pairsFinished() const {
  const int begun = progress_done_;
  return went_through_ ? begun : std::max(begun - 1, 0);
}

void HarvestJob::drawProgress() {
  const int done = progress_done_;
  const int total = progress_total_;
  const int finished = pairsFinished();
  if (finished != drawn_done_ || total != drawn_total_) {
    drawn_done_ = finished;
    drawn_total_ = total;
    emit progressChanged(finished, total);
  }
  RunStatus status;
  {
    std::lock_guard lock(news_mutex_);
    if (listing_) status.listing = ListingLineOf(*listing_);
    status.wait = wait_;
  }
  // A wait counts down every second, and the time left moves with the run: drawn every time.
  status.pairs_done = done;
  status.pairs_total = total;
  status.rows_in_file = rows_in_file_;
  status.seconds_left = secondsLeft();
  if (!status.listing && !status.wait) return;
  emit statusChanged(status);
}

void HarvestJob::finish() {
  if (!worker_) return;
  // The worker's thread returns right after its last call; it is joined once
  // it has, so the window never waits for a thread the system has not run yet.
  if (!worker_->Returned()) {
    QTimer::singleShot(kJoinRetryMs, this, &HarvestJob::finish);
    return;
  }
  draw_timer_.stop();
  korvel::RunReport report;
  {
    std::lock_guard lock(news_mutex_);
    report = report_;
  }
  went_through_ = WentThrough(report);
  drawProgress();
  worker_->WaitFor();
  worker_.reset();
  emit ended(report);
}

}  // namespace korvel::app
