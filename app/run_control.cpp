// Starting, cancelling and finishing a run, and clearing the selections.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>

#include "app/category_tree_view.h"
#include "app/desktop_actions.h"
#include "app/maintenance_commands.h"
#include "app/message_box.h"
#include "app/options_dialog.h"
#include "app/result_file_name.h"
#include "app/text_edge.h"
#include "app/main_window.h"
#include "common/build_settings.h"
#include "common/program_paths.h"
#include "harvest/run_journal.h"
#include "harvest/worker.h"
#include "platform/taskbar.h"
#include "platform/path_text.h"

namespace korvel::app {
namespace {

MessageBoxRequest ErrorNotice(const QString& text, bool topmost = true) {
  return {text, QStringLiteral("Error"), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, topmost};
}

MessageBoxRequest Question(const QString& text, const QString& caption, MsgResult default_button) {
  return {text, caption, MsgIcon::Question, MsgButtons::YesNo, default_button, true};
}

// CsvPath is UTF-8 everywhere: on Windows the local 8-bit encoding would lose names, and on
// Linux Qt 6 names files in UTF-8 anyway. The platform layer turns it into a native path.
std::string Utf8Path(const QString& path) { return path.toStdString(); }
QString DisplayPath(const std::string& path) { return QString::fromStdString(path); }

bool AnyAreaRowChecked(const MainWindow& window) {
  for (int row = 0; row < window.lstArea->count(); ++row) {
    if (window.lstArea->item(row)->checkState() == Qt::Checked) return true;
  }
  return false;
}

std::vector<std::string> CodesOf(const std::vector<CategoryNode>& kinds) {
  std::vector<std::string> codes;
  for (const CategoryNode& kind : kinds) codes.push_back(kind.code);
  return codes;
}

// True when the result file is there with the journal of an interrupted run of
// this very selection; any other journal is not to be continued.
bool InterruptedRunOf(const std::filesystem::path& csv_path, const std::filesystem::path& journal_path,
                      const std::string& selection_key) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(csv_path, error)) return false;
  const std::optional<JournalState> journal = ReadJournal(journal_path);
  return journal && journal->Resumable() && journal->selection_key == selection_key;
}

enum class ResultFileChoice { None, New, Resume };

// The save dialog and the one question its answer calls for, on the name the
// run will write (CsvPath): an interrupted run of this selection into it
// offers to go on, where a No starts anew over it; any other existing file
// asks before it is replaced, and a No goes back to the dialog.
ResultFileChoice ChooseResultFile(MainWindow& window, const std::string& selection_key) {
  for (;;) {
    if (!window.saveDlg.Execute(&window)) return ResultFileChoice::None;
    window.CsvPath = Utf8Path(WithCsvExtension(window.saveDlg.FileName));
    const std::filesystem::path csv_path = platform::PathFromUtf8(window.CsvPath);
    if (InterruptedRunOf(csv_path, JournalPathFor(csv_path), selection_key)) {
      const MsgResult answer =
          ShowMessageBox(&window, Question(QStringLiteral("前回中断した取得処理を途中から再開しますか？"),
                                           QStringLiteral("再開確認"), MsgResult::Yes));
      return answer == MsgResult::Yes ? ResultFileChoice::Resume : ResultFileChoice::New;
    }
    std::error_code error;
    if (!window.saveDlg.OverwritePrompt || !std::filesystem::exists(std::filesystem::symlink_status(csv_path, error))) {
      return ResultFileChoice::New;
    }
    // The file dialog's own question, in Qt's words (Japanese with its translation).
    const QString question =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(DisplayPath(platform::PathToUtf8(csv_path.filename())));
    const MsgResult answer = ShowMessageBox(&window, {question, window.saveDlg.Title, MsgIcon::Warning,
                                                      MsgButtons::YesNo, MsgResult::No, false});
    if (answer == MsgResult::Yes) return ResultFileChoice::New;
    window.saveDlg.FileName = DisplayPath(window.CsvPath);
  }
}

// True when nothing is left at path. A file or link there is deleted; a folder
// of that name is never removed and counts as a file that cannot be deleted.
bool RemoveOldResultFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (!std::filesystem::exists(status)) return true;
  if (std::filesystem::is_directory(status)) return false;
  std::filesystem::remove(path, error);
  return !error;
}

// Idle: the selections and the start button; locked (a run exists): the cancel button.
void SetRunControlsLocked(MainWindow& window, bool locked) {
  window.btnAction->setEnabled(!locked);
  window.btnCancel->setEnabled(locked);
  for (QWidget* control : std::initializer_list<QWidget*>{window.btnClear, window.cmbArea, window.chkArea,
                                                          window.chkAllKinds, window.lstArea, window.TreeView,
                                                          window.spbCollapse, window.spbExpand, window.btnOptions}) {
    control->setEnabled(!locked);
  }
  // A maintenance command never runs beside a run.
  const bool maintenance = !locked && MaintenanceModeRequested();
  window.btnGetCtgr->setEnabled(maintenance);
  window.btnGetAreas->setEnabled(maintenance);
}

void SetStatusAlert(MainWindow& window, bool alert) {
  QPalette palette = window.lblStatus->palette();
  palette.setColor(QPalette::WindowText, alert ? QColor(Qt::red) : window.palette().color(QPalette::WindowText));
  window.lblStatus->setPalette(palette);
}

void ShowBusyCursor(MainWindow& window) {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  window.CursorSaved = true;
}

void RestoreCursor(MainWindow& window) {
  if (!window.CursorSaved) return;
  QApplication::restoreOverrideCursor();
  window.CursorSaved = false;
}

void AskToOpenResult(MainWindow& window) {
  PlayQuestionSound();
  FlashUntilForeground(&window);
  const MsgResult answer = ShowMessageBox(
      &window, Question(QStringLiteral("情報の取得が完了しました。\n保存したファイルを開きますか？"),
                        QStringLiteral("処理確認"), MsgResult::No));
  if (answer != MsgResult::Yes) return;
  std::error_code error;
  if (std::filesystem::is_regular_file(platform::PathFromUtf8(window.CsvPath), error)) {
    OpenWithAssociatedProgram(DisplayPath(window.CsvPath));
  } else {
    ShowMessageBox(&window, ErrorNotice(QStringLiteral("該当するファイルが見つかりませんでした。"), false));
  }
}

// Pages that failed for good stay in the status line until the next run.
void ShowFailedPages(MainWindow& window) {
  if (window.LastRunReport.failed_pages <= 0) return;
  SetStatusAlert(window, true);
  window.SetStatusText(QStringLiteral("取得できなかったページ：%1件").arg(window.LastRunReport.failed_pages));
}

}  // namespace

int RunCodeOf(korvel::RunOutcome outcome) {
  switch (outcome) {
    case korvel::RunOutcome::Completed:
      return kCompleted;
    case korvel::RunOutcome::NothingFound:
      return kNothingFound;
    case korvel::RunOutcome::Cancelled:
      return kCancelled;
    case korvel::RunOutcome::FailedPages:
    case korvel::RunOutcome::Incomplete:
      return kFailedPages;
    case korvel::RunOutcome::FileError:
      return kResultFileFailed;
    case korvel::RunOutcome::Unreachable:
      return kSiteUnreachable;
    case korvel::RunOutcome::Failed:
      break;
  }
  return kRunFailed;
}

void MainWindow::btnOptionsClick() {
  // The options belong to the next run; a running one keeps its own.
  if (Worker != nullptr) return;
  EditRunOptions(this, Options);
}

void MainWindow::btnActionClick() {
  // A maintenance command disables the button while it works.
  if (!btnAction->isEnabled()) return;

  // At least one area row.
  if (!AnyAreaRowChecked(*this)) {
    ShowMessageBox(this, ErrorNotice(QStringLiteral("取得する地域を１つ以上選択してください。")));
    return;
  }

  // At least one kind of business.
  std::vector<CategoryNode> kinds = CheckedKinds();
  if (kinds.empty()) {
    ShowMessageBox(this, ErrorNotice(QStringLiteral("取得する業種を１つ以上選択してください。")));
    return;
  }

  // The proposed name, the user's choice, and the name the run writes (always .csv).
  const QString proposed = DefaultResultFileName(cmbArea->currentIndex(), cmbArea->currentText());
  CsvPath = Utf8Path(proposed);
  saveDlg.FileName = proposed;
  const std::string selection_key = SelectionKey(CurrentAreaSelection(), CodesOf(kinds), Options);
  const ResultFileChoice choice = ChooseResultFile(*this, selection_key);
  if (choice == ResultFileChoice::None) return;
  const bool resume = choice == ResultFileChoice::Resume;
  const std::filesystem::path csv_path = platform::PathFromUtf8(CsvPath);
  for (const auto& known : Options.skip_known) {
    std::error_code ignored;
    if (std::filesystem::equivalent(known, csv_path, ignored)) {
      ShowMessageBox(this, ErrorNotice(QStringLiteral(
                               "保存先のファイルは取得済みの結果ファイルに指定されています。\n別のファイル名を指定してください。")));
      return;
    }
  }
  const std::filesystem::path journal_path = JournalPathFor(csv_path);

  // Otherwise an old file of that name goes first, and its journal with it.
  if (!resume) {
    if (!RemoveOldResultFile(csv_path)) {
      ShowMessageBox(this, ErrorNotice(QStringLiteral(
                               "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。")));
      return;
    }
    std::error_code ignored;  // one that stays is replaced when the run starts its own
    std::filesystem::remove(journal_path, ignored);
  }

  // The window goes into its running state.
  RunCode = kCompleted;
  LastRunReport = RunReport{};
  ShowBusyCursor(*this);
  SetRunControlsLocked(*this, true);
  prgBar->setValue(0);
  SetStatusAlert(*this, false);
  SetStatusText(QStringLiteral("ページ情報を取得中です。しばらくお待ちください。"));
  repaint();

  // One worker at most.
  if (Worker != nullptr) return;
  RunInputs inputs;
  inputs.csv_path = csv_path;
  inputs.kinds = std::move(kinds);
  inputs.site_root = SiteRoot();
  inputs.pause_ms = PauseMs();
  inputs.options = Options;
  inputs.journal_path = journal_path;
  inputs.selection_key = selection_key;
  inputs.resume = resume;
  Worker = std::make_unique<HarvestWorker>(*this, std::move(inputs));
  Running = true;
  try {
    Worker->Start();
  } catch (...) {
    // No thread: nothing runs, so the window goes back to idle.
    Worker.reset();
    Running = false;
    RestoreCursor(*this);
    SetStatusText(QString());
    SetRunControlsLocked(*this, false);
    throw;
  }
}

void MainWindow::btnCancelClick(QObject* /*Sender*/) {
  if (Worker == nullptr) {
    // The run ended while the close question was open (its message loop handled
    // the run's end): the confirmed close still ends the program.
    if (!btnCancel->isEnabled() && (RunCode == kCloseRequested || RunCode == kClosing)) {
      FinishHarvest(RunCode);
    }
    return;
  }

  if (Running) {
    if (RunCode == kCompleted) {
      const MsgResult answer =
          ShowMessageBox(this, Question(QStringLiteral("取得処理を中断します。\nよろしいですか？"),
                                        QStringLiteral("中断確認"), MsgResult::Yes));
      // The run may have ended while the question was open.
      if (answer == MsgResult::Yes && Worker != nullptr) {
        RunCode = kCancelled;
        Worker->Terminate();
      }
    } else if (RunCode == kCloseRequested) {
      Worker->Terminate();
      RunCode = kClosing;
    }
    // A stop request is pending (2 or 6): the worker's last call finishes the run.
    return;
  }

  // The run has ended, its file is closed and its thread joined. A close
  // asked for during the run ends the program; otherwise the engine's outcome stands.
  Worker.reset();
  if (RunCode != kCloseRequested && RunCode != kClosing) RunCode = RunCodeOf(LastRunReport.outcome);
  FinishHarvest(RunCode);
}

void MainWindow::FinishHarvest(int outcome) {
  RestoreCursor(*this);
  if (LastRunReport.workbook_error && outcome != kCloseRequested && outcome != kClosing)
    ShowMessageBox(this, ErrorNotice(QStringLiteral("Excelブックを保存できませんでした。\n") +
                                     FromCp932(*LastRunReport.workbook_error)));

  // Each outcome has its own message, if any.
  switch (outcome) {
    case kCompleted:
      AskToOpenResult(*this);
      break;
    case kNothingFound:
      ShowMessageBox(this, {QStringLiteral("該当する情報は見つかりませんでした。"), QStringLiteral("検索終了"),
                            MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, true});
      break;
    case kFailedPages:
      // Not "nothing found": the site answered with errors, so the area may well have businesses.
      ShowMessageBox(this, ErrorNotice(QStringLiteral("サイトがエラーを返したため、情報を取得できませんでした。\n"
                                                      "取得できなかったページ：%1件\n"
                                                      "しばらく時間を置いてから再度実行してください。")
                                           .arg(LastRunReport.failed_pages)));
      break;
    case kCloseRequested:
    case kClosing:
      // The window stays locked; the program ends.
      btnCancel->setEnabled(false);
      SaveSettings();
      emit terminateRequested();
      return;
    case kSiteUnreachable:
      ShowMessageBox(this, ErrorNotice(QStringLiteral(
                               "サイトへのアクセスができませんでした。\r\nしばらく時間を置いてから再度実行してください。")));
      break;
    case kResultFileFailed:
      ShowMessageBox(this, ErrorNotice(QStringLiteral(
                               "取得情報をファイルに保存できませんでした。\n保存先の空き容量と書き込み権限を確認してください。")));
      break;
    case kRunFailed:
      ShowMessageBox(this, {FromCp932(LastRunReport.run_error.value_or("")), ProductTitle(), MsgIcon::Error,
                            MsgButtons::Ok, MsgResult::Ok, false});
      break;
    default:  // Cancelled: no message.
      break;
  }

  // Back to idle.
  if (TaskbarProgress) platform::SetTaskbarProgressState(platform::TaskbarProgressState::None);
  SetStatusText(QString());
  prgBar->setValue(0);
  SetRunControlsLocked(*this, false);
  ShowFailedPages(*this);
}

void MainWindow::btnClearClick() {
  const MsgResult answer = ShowMessageBox(this, Question(QStringLiteral("設定した条件を初期化します。\nよろしいですか？"),
                                                         QStringLiteral("変更確認"), MsgResult::Yes));
  if (answer != MsgResult::Yes) return;

  SetStatusText(QString());
  SetStatusAlert(*this, false);

  // Unchecking a checked box runs its click handler.
  chkAllKinds->setChecked(false);
  chkArea->setChecked(false);

  // Back to all prefectures.
  if (cmbArea->currentIndex() != 0) {
    cmbArea->setCurrentIndex(0);
    LoadAreaList();
  }

  // Every row and node unchecked, also those the boxes did not reach.
  for (int row = 0; row < lstArea->count(); ++row) lstArea->item(row)->setCheckState(Qt::Unchecked);
  for (QTreeWidgetItem* node : NodesInTreeOrder()) SetNodeChecked(node, false);

  // Genres collapsed, node 0 highlighted at the top.
  TreeView->collapseAll();
  if (TreeView->topLevelItemCount() > 0) {
    QTreeWidgetItem* first = TreeView->topLevelItem(0);
    HighlightNode(first);
    TreeView->scrollToItem(first, QAbstractItemView::PositionAtTop);
  }

  // The first row highlighted, with the focus on the list.
  if (lstArea->count() > 0) HighlightAreaRow(0);
  lstArea->setFocus();
}

// btnGetCtgrClick and btnGetAreasClick live in maintenance_commands.cpp.

}  // namespace korvel::app
