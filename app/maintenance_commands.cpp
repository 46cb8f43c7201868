// The maintenance commands run inside their click handlers on the window's
// thread and let pending events run between pages, so the window keeps them
// apart from a run and from each other while they work.
#include "app/maintenance_commands.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <cstdlib>
#include <cstring>

#include "app/message_box.h"
#include "app/text_edge.h"
#include "app/main_window.h"
#include "common/build_settings.h"
#include "common/program_paths.h"
#include "refdb/area_refresh.h"
#include "refdb/category_refresh.h"

namespace korvel::app {

namespace {

bool g_command_running = false;

// While a command runs: it is marked as running, the start button and both
// command buttons are disabled, and the window refuses to close (the command
// is still using it).
class CommandScope : public QObject {
 public:
  explicit CommandScope(MainWindow& window) : window_(window) {
    g_command_running = true;
    for (QPushButton* button : Buttons()) button->setEnabled(false);
    window_.installEventFilter(this);
  }
  ~CommandScope() override {
    window_.removeEventFilter(this);
    // A command starts only while no run exists, so the window was idle.
    for (QPushButton* button : Buttons()) button->setEnabled(true);
    g_command_running = false;
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }

 private:
  std::array<QPushButton*, 3> Buttons() const {
    return {window_.btnAction, window_.btnGetCtgr, window_.btnGetAreas};
  }
  MainWindow& window_;
};

using Command = RefreshResult (*)(RefreshContext&);

void RunMaintenanceCommand(MainWindow& window, Command command, int pause_ms, const QString& done_text) {
  // btnCancel is enabled exactly while a run exists.
  if (g_command_running || window.btnCancel->isEnabled()) return;
  CommandScope scope(window);
  RefreshContext ctx(window.DbQuery);
  ctx.site_root = SiteRoot();
  ctx.pause_ms = pause_ms;
  ctx.hooks.show_status = [&window](const std::string& text) {
    window.SetStatusText(FromCp932(text));
    window.lblStatus->repaint();
  };
  ctx.hooks.process_events = [] { QCoreApplication::processEvents(); };
  // A database error propagates to the handler's error report.
  const RefreshResult result = command(ctx);
  if (result.committed)
    ShowMessageBox(&window, {done_text, ProductTitle()});
  else
    ShowMessageBox(&window, {FromCp932(RefreshFailureMessage(result)), ProductTitle(), MsgIcon::Warning});
}

}  // namespace

bool MaintenanceModeRequested() {
  const char* value = std::getenv("KORVEL_MAINTENANCE");
  return value && std::strcmp(value, "1") == 0;
}

void MainWindow::btnGetCtgrClick() {
  RunMaintenanceCommand(*this, RefreshCategories, 0, QStringLiteral("完了"));
}

void MainWindow::btnGetAreasClick() {
  RunMaintenanceCommand(*this, RefreshAreas, AreaRefreshPauseMs(), QStringLiteral("終了"));
}

}  // namespace korvel::app
