// The two maintenance buttons: each rebuilds one table of the reference
// database on the refresh job's thread, while the window stays responsive and
// the cancel button can end the rebuild.
#include "app/maintenance_commands.h"

#include <cstdlib>
#include <cstring>

#include "app/desktop.h"
#include "app/failure_text.h"
#include "app/main_window.h"
#include "app/window_connection.h"
#include "common/build_settings.h"

namespace korvel::app {

bool MaintenanceModeRequested() {
  const char* value = std::getenv("KORVEL_MAINTENANCE");
  return value && std::strcmp(value, "1") == 0;
}

void MainWindow::startRefresh(RefreshTable table) {
  if (harvest_->running() || refresh_->running()) return;
  setLocked(true);
  refresh_->start(table, database_.Path(), WindowConnection(settings_.connection, built_in_site_root_),
                  table == RefreshTable::Areas ? AreaRefreshPauseMs() : 0);
}

void MainWindow::onRefreshEnded(const RefreshOutcome& outcome) {
  setLocked(false);
  if (outcome.cancelled) {
    status_->showText(QStringLiteral("更新を取り消しました。表は元のままです。"));
    return;
  }
  if (!outcome.committed) {
    const QString text = outcome.failed ? RefreshFailureText(*outcome.failed)
                                        : QStringLiteral("参照データベースのエラーのため、更新を取り消しました。表は元のままです。\n%1")
                                              .arg(QString::fromStdString(outcome.database_error));
    desktop_.showMessage(this, {text, QString(), MsgIcon::Warning});
    return;
  }
  // The window read its lists at start: they show the new table after a restart.
  const QString done = outcome.table == RefreshTable::Categories ? QStringLiteral("完了") : QStringLiteral("終了");
  const QString table = outcome.table == RefreshTable::Categories ? QStringLiteral("ジャンル・業種の一覧")
                                                                  : QStringLiteral("市区町村の一覧");
  desktop_.showMessage(this, {done, ProductTitle(), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, false,
                              QStringLiteral("%1を作り直しました。\n新しい一覧は、プログラムを再起動すると表示されます。").arg(table)});
}

}  // namespace korvel::app
