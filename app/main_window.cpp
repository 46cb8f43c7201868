// The window's life: creation, deferred start, error display and closing.
#include "app/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

#include "app/category_tree_view.h"
#include "app/maintenance_commands.h"
#include "app/message_box.h"
#include "app/text_edge.h"
#include "common/program_paths.h"
#include "harvest/worker.h"
#include "platform/taskbar.h"
#include "refdb/refdb.h"

namespace korvel::app {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), DbQuery(Db) {
  CreateComponents();
  ConnectHandlers();
  Guarded([this] { FormCreate(); });
}

MainWindow::~MainWindow() { StopWorkerForGood(); }

void MainWindow::FormCreate() {
  // Qt draws accelerator underlines itself, so nothing repairs them here.
  TaskbarProgress = false;
  DbReady = false;
  // The maintenance buttons rebuild tables of the connection's file: installed, that is the user's copy.
  std::string no_user_copy;
  std::filesystem::path database = MaintenanceModeRequested() ? MaintenanceDatabasePath(&no_user_copy) : DatabasePath();
  if (database.empty()) database = DatabasePath();
  TaskbarProgress = platform::InitializeTaskbarAPI();
  // Without the file nothing is configured: the tree stays empty, no check boxes.
  if (!Db.SetUp(database)) return;
  DbReady = true;
  LoadCategoryTree();
  ShowNodeCheckBoxes();
}

void MainWindow::FormShow() { QCoreApplication::postEvent(this, new QEvent(WM_DEFERRED_START)); }

void MainWindow::DeferredStart() {
  if (DbReady) {
    LoadSettings();
    return;
  }
  ShowMessageBox(this, {QStringLiteral("DBファイルの設定が正しくありません。\n管理者に確認してください。"),
                        QStringLiteral("設定エラー"), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, true});
  emit terminateRequested();
}

void MainWindow::FormCloseQuery(bool& CanClose) {
  // A disabled cancel button means no run exists.
  if (!btnCancel->isEnabled()) {
    SaveSettings();
    return;
  }
  const MsgResult answer =
      ShowMessageBox(this, {QStringLiteral("取得処理の実行中ですが終了しますか？"), QStringLiteral("終了確認"),
                            MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes, true});
  if (answer == MsgResult::Yes) {
    RunCode = RunCode == kCloseRequested ? kClosing : kCloseRequested;
    btnCancelClick(btnCancel);
  }
  // The program ends once the worker has stopped and its end is handled.
  CanClose = false;
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == WM_DEFERRED_START) {
    Guarded([this] { DeferredStart(); });
    return true;
  }
  return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Space must reach the list, not an input method, to toggle the highlighted row.
  if (watched == lstArea && event->type() == QEvent::FocusIn) {
    lstArea->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Restoring from the taskbar is not a new showing.
  if (!event->spontaneous()) FormShow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool can_close = true;
  Guarded([this, &can_close] { FormCloseQuery(can_close); });
  if (can_close) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::ShowException(const std::exception& error) {
  // A damaged, cut-short or foreign database file fails its first statement:
  // the user needs the file, not the statement.
  if (const auto* db_error = dynamic_cast<const DbError*>(&error); db_error && !db_error->file().empty()) {
    ShowMessageBox(this, {QStringLiteral("DBファイルが壊れているか、正しいDBファイルではありません。\n") +
                              QString::fromStdU16String(db_error->file().u16string()) +
                              QStringLiteral("\n管理者に確認してください。"),
                          ProductTitle(), MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok, false});
    return;
  }
  ShowMessageBox(this, {FromCp932(error.what()), ProductTitle(), MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok, false});
}

}  // namespace korvel::app
