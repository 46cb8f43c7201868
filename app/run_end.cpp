// A run as it goes and as it ends: progress, the status line with its waits
// and time left, the one message at the end, and the window back to idle.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <system_error>

#include "app/desktop.h"
#include "app/failure_text.h"
#include "app/main_window.h"
#include "app/run_controller.h"
#include "app/run_messages.h"
#include "app/shown_path.h"
#include "common/build_settings.h"
#include "common/connection_settings.h"
#include "harvest/run_journal.h"
#include "platform/path_text.h"
#include "platform/taskbar.h"

namespace korvel::app {
namespace {

// The file is there with a journal a resume can go on from.
bool CanGoOn(const std::string& result_path) {
  const std::filesystem::path csv_path = platform::PathFromUtf8(result_path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(csv_path, error)) return false;
  const std::optional<JournalState> journal = ReadJournal(JournalPathFor(csv_path));
  return journal && journal->Resumable();
}

}  // namespace

void MainWindow::onRunProgress(int done, int total) {
  // A bar whose maximum is 0 would show "busy" instead of an empty bar.
  progressBar->setRange(0, std::max(total, 1));
  progressBar->setValue(std::min(done, std::max(total, 1)));
  if (taskbar_progress_ && total > 0)
    platform::SetTaskbarProgressValue(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
}

void MainWindow::onRunStatus(const RunStatus& status) {
  run_status_ = status;
  drawRunStatus();
}

void MainWindow::onRunEnded(const RunReport& report) {
  // Never beside an open question about the run: it is withdrawn, and the end
  // is told once it has closed.
  if (asking_during_run_) {
    ended_while_asking_ = report;
    desktop_.withdrawQuestion();
    return;
  }
  guarded([this, &report] { finishRun(report); });
}

void MainWindow::finishRun(const RunReport& report) {
  last_report_ = report;
  if (busy_cursor_) QApplication::restoreOverrideCursor();
  busy_cursor_ = false;
  end_facts_ = {CanGoOn(result_path_)};
  if (!end_facts_.can_go_on) settings_.interrupted_run.clear();
  saveSession();
  // A close confirmed during the run: the settings are kept and the program ends.
  if (close_after_run_) return endProgram();
  last_outcome_ = report.outcome;

  if (report.workbook_error) {
    desktop_.showMessage(this, {QStringLiteral("Excelブックを保存できませんでした。"), QString(),
                                MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, true,
                                FileFailureText(*report.workbook_error)});
  }
  if (report.outcome == RunOutcome::Unreachable && !report.site_answered &&
      report.unreachable_reason != UnreachableReason::ProxyFailed && NoSiteSet(ChooseConnection({}, settings_.connection))) {
    if (desktop_.showMessage(this, NoSiteMessage(QString::fromStdString(DefaultSiteRoot()))) == MsgResult::Yes)
      QMetaObject::invokeMethod(this, &MainWindow::onOptionsClicked, Qt::QueuedConnection);
    backToIdle(report);
    return;
  }
  const MessageBoxRequest message = EndOfRunMessage(report, end_facts_);
  const bool asks_to_open = message.buttons == MsgButtons::YesNo;
  if (asks_to_open) {
    desktop_.playQuestionSound();
    desktop_.flashUntilForeground(this);
  }
  if (desktop_.showMessage(this, message) == MsgResult::Yes && asks_to_open) openResultFile();
  backToIdle(report);
}

// Back to idle; the status line keeps the summary until the next run.
void MainWindow::backToIdle(const RunReport& report) {
  if (taskbar_progress_) platform::SetTaskbarProgressState(platform::TaskbarProgressState::None);
  progressBar->setValue(0);
  setLocked(false);
  const RunSummary summary = SummaryOf(report, end_facts_);
  setStatusText(summary.text, summary.alert);
}

void MainWindow::openResultFile() {
  std::error_code error;
  const QString path = QString::fromStdString(result_path_);
  if (!std::filesystem::is_regular_file(platform::PathFromUtf8(result_path_), error)) {
    desktop_.showMessage(this, {QStringLiteral("該当するファイルが見つかりませんでした。"), QString(),
                                MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, false});
    return;
  }
  if (!desktop_.openWithAssociatedProgram(path)) {
    desktop_.showMessage(this, {QStringLiteral("ファイルを開けませんでした。\nCSVファイルを開くプログラムが設定されているか確認してください。"),
                                QString(), MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, false, ShownPath(path)});
  }
}

}  // namespace korvel::app
