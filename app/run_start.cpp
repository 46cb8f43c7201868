// Starting a run: the checks, the result file and the one question its name
// calls for, locking the window, and the buttons beside the start button.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/desktop.h"
#include "app/failure_text.h"
#include "app/guarded.h"
#include "app/interrupted_run.h"
#include "app/main_window.h"
#include "app/maintenance_commands.h"
#include "app/options_dialog.h"
#include "app/result_file_name.h"
#include "app/save_dialog.h"
#include "app/window_connection.h"
#include "app/site_check.h"
#include "common/build_settings.h"
#include "common/connection_settings.h"
#include "harvest/gone_businesses.h"
#include "harvest/run_journal.h"
#include "platform/path_text.h"

namespace korvel::app {
namespace {

// Something the user has still to choose (お知らせ), or a start that cannot go ahead (エラー).
MessageBoxRequest Notice(const QString& text) {
  return {text, QString(), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, true};
}

MessageBoxRequest ErrorNotice(const QString& text) {
  return {text, QString(), MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, true};
}

std::vector<std::string> CodesOf(const std::vector<CategoryNode>& kinds) {
  std::vector<std::string> codes;
  for (const CategoryNode& kind : kinds) codes.push_back(kind.code);
  return codes;
}

// The file dialog's own question about an existing file, in Qt's words; why
// the interrupted run in it cannot go on, if it cannot, beneath.
bool ReplaceConfirmed(Desktop& desktop, QWidget* window, const std::filesystem::path& csv_path, const QString& title,
                      const QString& refusal) {
  const QString question =
      QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
          .arg(QString::fromStdString(platform::PathToUtf8(csv_path.filename())));
  return desktop.showMessage(window, {question, title, MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No, false,
                                      refusal}) == MsgResult::Yes;
}

// The result file a run writes, and whether it goes on with the interrupted run in it.
struct ResultFileChoice {
  std::string path;  // UTF-8
  bool resume = false;
};

// An interrupted run of this selection into the file chosen offers three ways
// on; any other existing file is replaced only after a question, whose No goes
// back to the dialog. Nothing when cancelled. The dialog's folder is kept in settings.
std::optional<ResultFileChoice> ChooseResultFile(Desktop& desktop, QWidget* window, WindowSettings& settings,
                                                 const QStringList& prefectures, const std::string& selection_key,
                                                 const std::string& site_root) {
  SaveDialogRequest request{QStringLiteral("取得情報の保存先を指定してください"), CsvFileFilter(),
                            DefaultResultFileName(prefectures), QStringLiteral("csv"),
                            ProposedFolder(settings.last_folder)};
  // The file of an interrupted run of this selection is proposed, so that accepting it offers to go on.
  if (!settings.interrupted_run.empty() &&
      ProbeInterruptedRun(platform::PathFromUtf8(settings.interrupted_run), selection_key, site_root).kind ==
          ResumeAnswerKind::Resumable) {
    const QFileInfo interrupted(QString::fromStdString(settings.interrupted_run));
    request.folder = interrupted.absolutePath();
    request.file_name = interrupted.fileName();
  }
  for (;;) {
    const std::optional<QString> chosen = desktop.askSaveFileName(window, request);
    if (!chosen) return std::nullopt;
    const QString path = WithCsvExtension(*chosen);
    settings.last_folder = QFileInfo(path).absolutePath().toStdString();
    request.folder = QString::fromStdString(settings.last_folder);
    request.file_name = path;
    const std::filesystem::path csv_path = platform::PathFromUtf8(path.toStdString());
    const ResumeAnswer interrupted = ProbeInterruptedRun(csv_path, selection_key, site_root);
    if (interrupted.kind == ResumeAnswerKind::Resumable) {
      const MsgResult answer = desktop.showMessage(
          window, {QStringLiteral("前回中断した取得処理を途中から再開しますか？"), QStringLiteral("再開確認"),
                   MsgIcon::Question, MsgButtons::ResumeRestartCancel, MsgResult::Resume, true,
                   QStringLiteral("「最初から取得」を選ぶと、保存済みの行は新しい取得で置き換えられます。")});
      if (answer == MsgResult::Cancel) return std::nullopt;
      if (answer == MsgResult::Resume) return ResultFileChoice{path.toStdString(), true};
    }
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(csv_path, error)) ||
        ReplaceConfirmed(desktop, window, csv_path, request.title, RefusalWorthSaying(interrupted))) {
      return ResultFileChoice{path.toStdString(), false};
    }
  }
}

// Nothing when nothing is left at path. A file or link there is deleted; a
// folder of that name is never removed.
std::optional<platform::FileFailure> RemoveOldResultFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (!std::filesystem::exists(status)) return std::nullopt;
  if (std::filesystem::is_directory(status)) return platform::FileFailure{platform::FileFailureKind::NotRegular, path, {}};
  std::filesystem::remove(path, error);
  if (!error) return std::nullopt;
  return platform::FileFailure{platform::FileFailureKind::Remove, path, error};
}

// Whether the result file, or the gone file (when one is written), is one of
// the earlier result files: the run would replace it and lose its rows.
bool NamesAnEarlierFile(const std::vector<std::filesystem::path>& earlier, const std::filesystem::path& csv_path,
                        const std::filesystem::path& gone_path) {
  for (const std::filesystem::path& known : earlier) {
    std::error_code ignored;
    if (std::filesystem::equivalent(known, csv_path, ignored) ||
        (!gone_path.empty() && std::filesystem::equivalent(known, gone_path, ignored)))
      return true;
  }
  return false;
}

// Whether the run may write its files: not over an earlier result file, and,
// for a new run, an old file of that name and its journal gone. Says why not.
bool ReadyToWrite(Desktop& desktop, QWidget* window, const std::vector<std::filesystem::path>& earlier,
                  const std::filesystem::path& csv_path, const std::filesystem::path& gone_path, bool resume) {
  if (NamesAnEarlierFile(earlier, csv_path, gone_path)) {
    desktop.showMessage(window, ErrorNotice(QStringLiteral(
                                    "保存先のファイルは取得済みの結果ファイルに指定されています。\n別のファイル名を指定してください。")));
    return false;
  }
  if (resume) return true;
  if (const auto failure = RemoveOldResultFile(csv_path)) {
    MessageBoxRequest notice = ErrorNotice(QStringLiteral(
        "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。"));
    notice.details = FileFailureText(*failure);
    desktop.showMessage(window, notice);
    return false;
  }
  std::error_code ignored;  // one that stays is replaced when the run starts its own
  std::filesystem::remove(JournalPathFor(csv_path), ignored);
  return true;
}

}  // namespace

void MainWindow::onStartClicked() {
  Guarded(desktop_, this, [this] {
    if (harvest_->running() || refresh_->running()) return;
    const AreaSelection areas = areas_->selection();
    if (areas.Empty()) {
      desktop_.showMessage(this, Notice(QStringLiteral("取得する地域を１つ以上選択してください。")));
      return;
    }
    std::vector<CategoryNode> kinds = kinds_->checkedKinds();
    if (kinds.empty()) {
      desktop_.showMessage(this, Notice(QStringLiteral("取得する業種を１つ以上選択してください。")));
      return;
    }
    // A hand-edited SiteRoot or Proxy in krv.ini that cannot be used (the dialog refuses them).
    const Connection connection = WindowConnection(settings_.connection, built_in_site_root_);
    const std::string site_root = connection.site_root;
    if (CheckConnection(connection)) {
      desktop_.showMessage(this, ErrorNotice(QStringLiteral(
                                     "接続先の設定が正しくありません。\n「オプション」の「接続先」と「プロキシ」を確認してください。")));
      return;
    }
    // No site set and nothing at the build's address: said now, before any file is chosen.
    if (NoSiteSet(connection) && !SomethingAnswersAt(connection)) {
      if (desktop_.showMessage(this, NoSiteMessage(QString::fromStdString(built_in_site_root_))) == MsgResult::Yes)
        QMetaObject::invokeMethod(this, &MainWindow::onOptionsClicked, Qt::QueuedConnection);
      return;
    }
    // The work list is read here, on the window's thread, so the worker never waits for it.
    std::vector<WorkItem> work_list = ReadWorkList(database_, areas);
    const std::string selection_key = SelectionKey(work_list, CodesOf(kinds), settings_.options);
    const std::optional<ResultFileChoice> choice =
        ChooseResultFile(desktop_, this, settings_, areas_->prefectureNames(), selection_key, site_root);
    if (!choice) return;
    result_path_ = choice->path;
    RunInputs inputs;
    inputs.csv_path = platform::PathFromUtf8(result_path_);
    inputs.options = settings_.options;
    if (settings_.options.gone_beside_result && !settings_.options.skip_known.empty())
      inputs.options.gone_file = GoneFilePathFor(inputs.csv_path);
    if (!ReadyToWrite(desktop_, this, settings_.options.skip_known, inputs.csv_path, inputs.options.gone_file,
                      choice->resume))
      return;
    inputs.kinds = std::move(kinds);
    inputs.journal_path = JournalPathFor(inputs.csv_path);
    inputs.selection_key = selection_key;
    inputs.resume = choice->resume;
    if (inputs.resume) work_list.clear();  // the journal's own list goes on
    startRun(std::move(inputs), std::move(work_list));
  });
}

void MainWindow::startRun(RunInputs inputs, std::vector<WorkItem> work_list) {
  const Connection connection = WindowConnection(settings_.connection, built_in_site_root_);
  inputs.site_root = connection.site_root;
  inputs.proxy = connection.proxy;
  // The pauses of the settings in effect, read once as the run begins.
  const SiteSettings site = ReadSiteSettings();
  inputs.pause_ms = site.pause_ms;
  inputs.retry_base_ms = site.retry_base_ms;
  inputs.site_wait_base_ms = site.site_wait_base_ms;
  last_report_ = RunReport{};
  // Until it ends well, this is the run to offer at the next start, with its
  // selection: kept now, so a killed program offers it too.
  settings_.interrupted_run = result_path_;
  saveSession();
  QApplication::setOverrideCursor(Qt::BusyCursor);
  busy_cursor_ = true;
  setLocked(true);
  status_->showProgress(0, 0);
  // The window's thread stays free during the run, so the text is drawn as usual.
  status_->showText(QStringLiteral("ページ情報を取得中です。しばらくお待ちください。"));
  try {
    harvest_->start(std::move(inputs), std::move(work_list));
  } catch (...) {
    // No thread: nothing runs, so the window goes back to idle.
    QApplication::restoreOverrideCursor();
    busy_cursor_ = false;
    status_->showText(QString());
    setLocked(false);
    throw;
  }
}

// Idle: the selections and the start button; locked (a run or a refresh exists): the cancel button.
void MainWindow::setLocked(bool locked) {
  startButton->setEnabled(!locked);
  cancelButton->setEnabled(locked);
  for (QWidget* control : std::initializer_list<QWidget*>{clearButton, kinds_, optionsButton})
    control->setEnabled(!locked);
  areas_->setEditable(!locked);
  const bool maintenance = !locked && MaintenanceModeRequested();
  refreshKindsButton->setEnabled(maintenance);
  refreshAreasButton->setEnabled(maintenance);
}

void MainWindow::onOptionsClicked() {
  // The options belong to the next run; a running one keeps its own.
  if (harvest_->running() || refresh_->running()) return;
  // Kept at once: a crash keeps them, and the command line reads 接続先 now.
  if (EditRunOptions(this, desktop_, settings_.options, settings_.connection)) saveSession();
}

void MainWindow::onCancelClicked() {
  Guarded(desktop_, this, [this] {
    if (refresh_->running()) {
      refresh_->requestStop();
      return;
    }
    // A stop request already pending: the run's end finishes it, once.
    if (!harvest_->running() || harvest_->stopRequested()) return;
    const std::optional<MsgResult> answer =
        askDuringRun({QStringLiteral("取得処理を中断します。\nよろしいですか？"), QStringLiteral("中断確認"),
                      MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes, true});
    // The run may have stopped, its end not yet told.
    if (answer != MsgResult::Yes || !harvest_->running()) return;
    harvest_->requestStop();
  });
}

void MainWindow::onClearClicked() {
  Guarded(desktop_, this, [this] {
    const MsgResult answer = desktop_.showMessage(this, {QStringLiteral("設定した条件を初期化します。\nよろしいですか？"),
                                                         QStringLiteral("変更確認"), MsgIcon::Question, MsgButtons::YesNo,
                                                         MsgResult::Yes, true});
    if (answer != MsgResult::Yes) return;
    status_->showText(QString());
    kinds_->clear();
    areas_->clear();
  });
}

}  // namespace korvel::app
