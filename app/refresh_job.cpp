/*
 * Runs one table rebuild on a worker thread while the owner's thread keeps its event loop. The
 * worker leaves status text and outcome under a mutex; a timer picks up the text, and a queued
 * call to finish joins the thread before the end is signalled.
 */
#include "app/refresh_job.h"

#include <QMetaObject>
#include <exception>
#include <utility>

#include "refdb/refdb.h"
#include "refresh/area_refresh.h"
#include "refresh/category_refresh.h"

namespace korvel::app {

RefreshJob::RefreshJob(QObject* parent) : QObject(parent) {
  qRegisterMetaType<RefreshOutcome>();
  draw_timer_.setInterval(kDrawIntervalMs);
  connect(&draw_timer_, &QTimer::timeout, this, &RefreshJob::drawStatus);
}

RefreshJob::~RefreshJob() {
  // The flag must be set before the join, which otherwise waits for the whole rebuild. Joining
  // here also keeps the members alive while the worker uses them.
  stop_requested_ = true;
  if (thread_.joinable()) thread_.join();
}

void RefreshJob::start(RefreshTable table, std::filesystem::path database_path, korvel::Connection connection,
                       int pause_ms) {
  // The thread stays joinable until finish joins it, so a start before then is ignored.
  if (running()) return;
  stop_requested_ = false;
  returned_ = false;
  {
    std::lock_guard lock(news_mutex_);
    status_.clear();
    news_ = false;
    outcome_ = RefreshOutcome{};
  }
  thread_ = std::thread([this, table, database_path = std::move(database_path), connection = std::move(connection),
                         pause_ms] {
    const RefreshOutcome outcome = rebuild(table, database_path, connection, pause_ms);
    {
      std::lock_guard lock(news_mutex_);
      outcome_ = outcome;
    }
    // Queued, so finish runs on this object's thread; it may run before the next line sets the
    // flag, which is why finish can retry.
    QMetaObject::invokeMethod(this, &RefreshJob::finish, Qt::QueuedConnection);
    returned_ = true;
  });
  draw_timer_.start();
}

RefreshOutcome RefreshJob::rebuild(RefreshTable table, const std::filesystem::path& database_path,
                                   const korvel::Connection& connection, int pause_ms) {
  RefreshOutcome outcome;
  outcome.table = table;
  try {
    // A connection of its own: the window's stays on the window's thread. It is
    // closed (which may write the database's log back) before the window hears of the end.
    korvel::Database database;
    if (!database.SetUp(database_path)) throw korvel::DbError("", "the database file is missing");
    korvel::RefreshContext ctx(database);
    ctx.site_root = connection.site_root;
    ctx.proxy = connection.proxy;
    ctx.pause_ms = pause_ms;
    ctx.stop = &stop_requested_;
    ctx.hooks.show_status = [this](const std::string& text) {
      std::lock_guard lock(news_mutex_);
      // Only the newest text is kept: three updates between two timer ticks give one signal, with
      // the third text.
      status_ = text;
      news_ = true;
    };
    const korvel::RefreshResult result =
        table == RefreshTable::Categories ? korvel::RefreshCategories(ctx) : korvel::RefreshAreas(ctx);
    outcome.committed = result.committed;
    outcome.cancelled = result.cancelled;
    // Neither committed nor cancelled means the rebuild gave up, so its result is kept as the
    // reason.
    if (!result.committed && !result.cancelled) outcome.failed = result;
  } catch (const std::exception& error) {
    outcome.database_error = error.what();
  }
  return outcome;
}

void RefreshJob::drawStatus() {
  QString text;
  {
    std::lock_guard lock(news_mutex_);
    if (!news_) return;
    news_ = false;
    text = QString::fromStdString(status_);
  }
  emit statusChanged(text);
}

void RefreshJob::finish() {
  if (!thread_.joinable()) return;
  // Joined once the thread is returning, so the window never waits for a
  // thread the system has not run yet.
  if (!returned_) {
    QTimer::singleShot(kJoinRetryMs, this, &RefreshJob::finish);
    return;
  }
  thread_.join();
  draw_timer_.stop();
  // One last draw delivers text that arrived after the final tick, ahead of the end signal. With
  // the thread already joined, a receiver of that signal may call start again.
  drawStatus();
  RefreshOutcome outcome;
  {
    std::lock_guard lock(news_mutex_);
    outcome = outcome_;
  }
  emit ended(outcome);
}

}  // namespace korvel::app
