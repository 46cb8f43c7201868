#include "app/run_controller.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>
#include <utility>

#include "harvest/work_left.h"
#include "refdb/refdb.h"
#include "refresh/area_refresh.h"
#include "refresh/category_refresh.h"

namespace korvel::app {

RunController::RunController(QObject* parent) : QObject(parent) {
  qRegisterMetaType<korvel::RunReport>();
  qRegisterMetaType<RunStatus>();
  qRegisterMetaType<RefreshOutcome>();
  draw_timer_.setInterval(kDrawIntervalMs);
  connect(&draw_timer_, &QTimer::timeout, this, &RunController::drawProgress);
}

RunController::~RunController() {
  stop_requested_ = true;
  if (worker_) {
    worker_->Terminate();
    worker_.reset();  // joins; its queued end goes with this object
  }
  if (refresh_thread_.joinable()) refresh_thread_.join();
}

void RunController::startRun(korvel::RunInputs inputs, std::vector<korvel::WorkItem> work_list) {
  if (busy()) return;
  work_list_ = std::move(work_list);
  progress_done_ = 0;
  progress_total_ = 0;
  rows_in_file_ = 0;
  stop_requested_ = false;
  drawn_done_ = drawn_total_ = -1;
  {
    std::lock_guard lock(news_mutex_);
    listing_.reset();
    wait_.reset();
    work_left_ = {};
    news_ = false;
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

void RunController::requestStop() {
  stop_requested_ = true;
  if (worker_) worker_->Terminate();
}

// The window reads the work list before the run starts, so the worker never waits for it.
std::vector<korvel::WorkItem> RunController::BuildWorkList() { return work_list_; }

void RunController::ResetProgress(int progress_max) {
  progress_total_ = progress_max;
  progress_done_ = 0;
}

void RunController::StepProgress() { ++progress_done_; }

void RunController::ShowRowsWritten(int rows_in_file) { rows_in_file_ = rows_in_file; }

void RunController::ShowListingStatus(const korvel::ListingStatus& status) {
  std::lock_guard lock(news_mutex_);
  listing_ = status;
  wait_.reset();
  news_ = true;
}

void RunController::ShowWait(const korvel::WaitNotice& wait) {
  std::lock_guard lock(news_mutex_);
  wait_ = wait;
  news_ = true;
}

void RunController::ShowWorkLeft(const korvel::WorkLeftNotice& notice) {
  std::lock_guard lock(news_mutex_);
  work_left_ = notice;
}

void RunController::NotifyRunEnd(const korvel::RunReport& report) {
  {
    std::lock_guard lock(news_mutex_);
    report_ = report;
  }
  QMetaObject::invokeMethod(this, &RunController::finishRun, Qt::QueuedConnection);
}

// From the pages still to fetch at this session's pace: a resumed run's
// earlier pairs cost nothing now.
int RunController::secondsLeft() {
  korvel::WorkLeftNotice work;
  {
    std::lock_guard lock(news_mutex_);
    work = work_left_;
  }
  const auto seconds = korvel::SecondsLeft(static_cast<double>(run_clock_.elapsed()) / 1000.0, work);
  return seconds ? static_cast<int>(*seconds) : -1;
}

void RunController::drawProgress() {
  const int done = progress_done_;
  const int total = progress_total_;
  if (done != drawn_done_ || total != drawn_total_) {
    drawn_done_ = done;
    drawn_total_ = total;
    emit progressChanged(done, total);
  }
  RunStatus status;
  std::optional<QString> refresh_text;
  {
    std::lock_guard lock(news_mutex_);
    if (refreshInProgress()) {
      if (!news_) return;
      news_ = false;
      refresh_text = QString::fromStdString(refresh_status_);
    } else {
      if (listing_) status.listing = ListingLineOf(*listing_);
      status.wait = wait_;
      // A wait counts down every second, and the time left moves with the run.
      news_ = false;
    }
  }
  // Signals go out with the lock let go: the engine's thread never waits for a slot.
  if (refresh_text) {
    emit refreshStatusChanged(*refresh_text);
    return;
  }
  status.pairs_done = done;
  status.pairs_total = total;
  status.rows_in_file = rows_in_file_;
  status.seconds_left = secondsLeft();
  if (!status.listing && !status.wait) return;
  emit statusChanged(status);
}

void RunController::finishRun() {
  if (!worker_) return;
  // The worker's thread returns right after its last call; it is joined once
  // it has, so the window never waits for a thread the system has not run yet.
  if (!worker_->Returned()) {
    QTimer::singleShot(kJoinRetryMs, this, &RunController::finishRun);
    return;
  }
  draw_timer_.stop();
  drawProgress();
  worker_->WaitFor();
  worker_.reset();
  korvel::RunReport report;
  {
    std::lock_guard lock(news_mutex_);
    report = report_;
  }
  emit runEnded(report);
}

void RunController::startRefresh(RefreshTable table, std::filesystem::path database_path, Connection connection,
                                 int pause_ms) {
  if (busy()) return;
  stop_requested_ = false;
  refresh_outcome_ = RefreshOutcome{};
  refresh_outcome_.table = table;
  {
    std::lock_guard lock(news_mutex_);
    refresh_status_.clear();
    news_ = false;
  }
  refresh_returned_ = false;
  refresh_thread_ = std::thread([this, table, database_path = std::move(database_path),
                                 connection = std::move(connection), pause_ms] {
    const RefreshOutcome outcome = runRefresh(table, database_path, connection, pause_ms);
    {
      std::lock_guard lock(news_mutex_);
      refresh_outcome_ = outcome;
    }
    QMetaObject::invokeMethod(this, &RunController::finishRefresh, Qt::QueuedConnection);
    refresh_returned_ = true;
  });
  draw_timer_.start();
}

// On the refresh's thread. Its database connection is closed (which may
// write the database's log back) before the window hears of the end.
RefreshOutcome RunController::runRefresh(RefreshTable table, const std::filesystem::path& database_path,
                                         const Connection& connection, int pause_ms) {
  RefreshOutcome outcome;
  outcome.table = table;
  try {
    // A connection of its own: the window's stays on the window's thread.
    korvel::Database database;
    if (!database.SetUp(database_path)) throw korvel::DbError("", "the database file is missing");
    korvel::RefreshContext ctx(database);
    ctx.site_root = connection.site_root;
    ctx.proxy = connection.proxy;
    ctx.pause_ms = pause_ms;
    ctx.stop = &stop_requested_;
    ctx.hooks.show_status = [this](const std::string& text) {
      std::lock_guard lock(news_mutex_);
      refresh_status_ = text;
      news_ = true;
    };
    const korvel::RefreshResult result =
        table == RefreshTable::Categories ? korvel::RefreshCategories(ctx) : korvel::RefreshAreas(ctx);
    outcome.committed = result.committed;
    outcome.cancelled = result.cancelled;
    if (!result.committed && !result.cancelled) outcome.failed = result;
  } catch (const std::exception& error) {
    outcome.database_error = error.what();
  }
  return outcome;
}

void RunController::finishRefresh() {
  if (!refresh_thread_.joinable()) return;
  // Joined once the thread is returning, like the run's.
  if (!refresh_returned_) {
    QTimer::singleShot(kJoinRetryMs, this, &RunController::finishRefresh);
    return;
  }
  refresh_thread_.join();
  draw_timer_.stop();
  RefreshOutcome outcome;
  std::optional<QString> last_status;
  {
    std::lock_guard lock(news_mutex_);
    outcome = refresh_outcome_;
    if (news_) last_status = QString::fromStdString(refresh_status_);
    news_ = false;
  }
  if (last_status) emit refreshStatusChanged(*last_status);
  emit refreshEnded(outcome);
}

}  // namespace korvel::app
