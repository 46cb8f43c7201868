// One maintenance refresh: rebuilds one table of the reference database on a
// thread of its own, and reports its status and its end as signals on the
// window's thread.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/connection_settings.h"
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

Q_DECLARE_METATYPE(korvel::app::RefreshOutcome)

namespace korvel::app {

class RefreshJob : public QObject {
  Q_OBJECT

 public:
  // How often the window draws the refresh's status.
  static constexpr int kDrawIntervalMs = 150;
  // How soon the end is looked at again when the thread that told it has not returned yet.
  static constexpr int kJoinRetryMs = 1;

  explicit RefreshJob(QObject* parent = nullptr);
  ~RefreshJob() override;  // stops and joins a refresh still running

  bool running() const { return thread_.joinable(); }

  // Rebuilds one table of the database at database_path.
  void start(RefreshTable table, std::filesystem::path database_path, korvel::Connection connection, int pause_ms);
  // Asks the refresh to stop; its end arrives as usual.
  void requestStop() { stop_requested_ = true; }

 signals:
  void statusChanged(const QString& text);
  void ended(const korvel::app::RefreshOutcome& outcome);

 private:
  // On the refresh's thread.
  RefreshOutcome rebuild(RefreshTable table, const std::filesystem::path& database_path,
                         const korvel::Connection& connection, int pause_ms);
  void drawStatus();
  void finish();

  std::thread thread_;
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> returned_{false};
  QTimer draw_timer_;

  std::mutex news_mutex_;  // guards the status and the outcome below
  std::string status_;
  bool news_ = false;
  RefreshOutcome outcome_;
};

}  // namespace korvel::app
