// Start-up and the session: the database, restoring the last selections and
// the run that was interrupted, and keeping them when the window closes.
#include <filesystem>

#include "app/desktop.h"
#include "app/interrupted_run.h"
#include "app/main_window.h"
#include "app/maintenance_commands.h"
#include "app/window_connection.h"
#include "app/shown_path.h"
#include "common/program_paths.h"
#include "harvest/run_journal.h"
#include "platform/path_text.h"

namespace korvel::app {

void MainWindow::openDatabase() {
  // The maintenance buttons rebuild tables of the connection's file: installed, that is the user's copy.
  std::string no_user_copy;
  std::filesystem::path database = MaintenanceModeRequested() ? MaintenanceDatabasePath(&no_user_copy) : DatabasePath();
  if (database.empty()) database = DatabasePath();
  // Without the file the tree stays empty; the start says so and ends.
  if (!database_.SetUp(database)) return;
  database_ready_ = true;
  kinds_->load(ReadCategoryTree(database_));
}

void MainWindow::restoreSession() {
  if (!database_ready_) {
    desktop_.showMessage(this, {QStringLiteral("DBファイルの設定が正しくありません。\n管理者に確認してください。"),
                                QStringLiteral("設定エラー"), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, true});
    emit terminateRequested();
    return;
  }
  const std::optional<WindowSettings> saved = WindowSettings::Load(SettingsPath());
  // Without a settings file only the first row and the first node are highlighted.
  if (!saved) {
    areas_->highlightFirstRow();
    kinds_->highlightFirstNode();
    return;
  }
  settings_ = *saved;
  areas_->restore(settings_);
  kinds_->restore(settings_);
  offerInterruptedRun();
}

// The last run was interrupted (the window remembers its file): offer to go on
// when it can, or say why it cannot.
void MainWindow::offerInterruptedRun() {
  if (settings_.interrupted_run.empty()) return;
  const std::filesystem::path csv_path = platform::PathFromUtf8(settings_.interrupted_run);
  const ResumeAnswer probe = ProbeInterruptedRun(csv_path, std::nullopt,
                                                 WindowConnection(settings_.connection, built_in_site_root_).site_root);
  // Another program is writing the file: its run is offered at a later start.
  if (probe.kind == ResumeAnswerKind::Held) return;
  if (probe.kind != ResumeAnswerKind::Resumable) {
    settings_.interrupted_run.clear();
    // A file that is gone is forgotten without a word; one that no longer fits is said.
    const QString refusal = RefusalWorthSaying(probe);
    if (!refusal.isEmpty() && probe.refusal->kind != ResumeRefusalKind::FileMissing)
      desktop_.showMessage(this, {refusal, QString(), MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, true});
    return;
  }
  const MsgResult answer = desktop_.showMessage(
      this, {QStringLiteral("前回の取得処理は途中で終わっています。\n続きから取得しますか？"), QStringLiteral("再開確認"),
             MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes, true,
             QStringLiteral("保存先：%1").arg(ShownPath(settings_.interrupted_run))});
  if (answer != MsgResult::Yes) return;
  const JournalState& journal = *probe.journal;
  RunInputs inputs;
  inputs.csv_path = csv_path;
  inputs.journal_path = JournalPathFor(csv_path);
  inputs.selection_key = journal.selection_key;
  inputs.options = journal.options;
  inputs.kinds = journal.categories;
  inputs.resume = true;
  result_path_ = settings_.interrupted_run;
  startRun(std::move(inputs), {});
}

void MainWindow::saveSession() {
  // A settings folder that cannot be had means the settings are silently not saved.
  if (!PrepareSettingsFolder()) return;
  areas_->store(settings_);
  kinds_->store(settings_);
  settings_.Save(SettingsPath());
}

}  // namespace korvel::app
