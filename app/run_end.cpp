// A run's end: the one message at the end, and the window back to idle.
#include <QApplication>
#include <QMetaObject>
#include <QPushButton>
#include <filesystem>
#include <system_error>

#include "app/desktop.h"
#include "app/failure_text.h"
#include "app/interrupted_run.h"
#include "app/main_window.h"
#include "app/run_messages.h"
#include "app/window_connection.h"
#include "app/shown_path.h"
#include "common/connection_settings.h"
#include "platform/path_text.h"

namespace korvel::app {
namespace {

void OpenResultFile(Desktop& desktop, QWidget* window, const std::string& result_path) {
  std::error_code error;
  const QString path = QString::fromStdString(result_path);
  if (!std::filesystem::is_regular_file(platform::PathFromUtf8(result_path), error)) {
    desktop.showMessage(window, {QStringLiteral("該当するファイルが見つかりませんでした。"), QString(),
                                 MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, false});
    return;
  }
  if (!desktop.openWithAssociatedProgram(path)) {
    desktop.showMessage(window, {QStringLiteral("ファイルを開けませんでした。\nCSVファイルを開くプログラムが設定されているか確認してください。"),
                                 QString(), MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, false, ShownPath(path)});
  }
}

// The run ended unreachable at the build's local address with no site set anywhere.
bool NoSiteWasSet(const RunReport& report, const Connection& connection) {
  return report.outcome == RunOutcome::Unreachable && !report.site_answered &&
         report.unreachable_reason != UnreachableReason::ProxyFailed && NoSiteSet(connection);
}

}  // namespace

void MainWindow::finishRun(const RunReport& report) {
  // Never beside an open question about the run: it is withdrawn, and the end
  // is told once it has closed.
  if (asking_during_run_) {
    ended_while_asking_ = report;
    desktop_.withdrawQuestion();
    return;
  }
  last_report_ = report;
  if (busy_cursor_) QApplication::restoreOverrideCursor();
  busy_cursor_ = false;
  const Connection connection = WindowConnection(settings_.connection, built_in_site_root_);
  const RunEndFacts facts{ProbeInterruptedRun(platform::PathFromUtf8(result_path_), std::nullopt,
                                              connection.site_root)
                              .kind == ResumeAnswerKind::Resumable};
  if (!facts.can_go_on) settings_.interrupted_run.clear();
  saveSession();
  // A close confirmed during the run: the settings are kept and the program ends.
  if (close_after_run_) return endProgram();
  last_outcome_ = report.outcome;
  // The line, the bar and the buttons say the run has ended before a box asks
  // about it; the line keeps the summary until the next run.
  status_->endProgress();
  setLocked(false);
  if (NoSiteWasSet(report, connection)) {
    status_->showText(QStringLiteral("接続先のサイトが設定されていません"), true);
  } else {
    const RunSummary summary = SummaryOf(report, facts);
    status_->showText(summary.text, summary.alert);
  }

  if (report.workbook_error) {
    desktop_.showMessage(this, {QStringLiteral("Excelブックを保存できませんでした。"), QString(), MsgIcon::Warning,
                                MsgButtons::Ok, MsgResult::Ok, true, FileFailureText(*report.workbook_error)});
  }
  if (NoSiteWasSet(report, connection)) {
    if (desktop_.showMessage(this, NoSiteMessage(QString::fromStdString(connection.site_root))) == MsgResult::Yes)
      QMetaObject::invokeMethod(this, &MainWindow::onOptionsClicked, Qt::QueuedConnection);
  } else {
    const MessageBoxRequest message = EndOfRunMessage(report, facts);
    const bool asks_to_open = message.buttons == MsgButtons::YesNo;
    if (asks_to_open) {
      desktop_.playQuestionSound();
      desktop_.flashUntilForeground(this);
    }
    if (desktop_.showMessage(this, message) == MsgResult::Yes && asks_to_open)
      OpenResultFile(desktop_, this, result_path_);
  }
}

}  // namespace korvel::app
