// The window's life: creation, the start once it is on screen, closing, and
// the display of errors that escape a slot.
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

#include "app/desktop.h"
#include "app/run_controller.h"
#include "app/shown_path.h"

namespace korvel::app {

MainWindow::MainWindow(Desktop& desktop, QWidget* parent) : QWidget(parent), desktop_(desktop) {
  controller_ = new RunController(this);
  createWidgets();
  connectSignals();
  guarded([this] { openDatabase(); });
}

// The controller, a child, stops and joins a worker still running.
MainWindow::~MainWindow() = default;

bool MainWindow::runInProgress() const { return controller_->runInProgress(); }

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Restoring from the taskbar is not a new showing; the start runs once the
  // window is on screen, from the event loop.
  if (event->spontaneous() || deferred_start_done_) return;
  deferred_start_done_ = true;
  QMetaObject::invokeMethod(this, [this] { guarded([this] { restoreSession(); }); }, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The program ends once the worker has stopped and its end is handled.
  event->ignore();
  guarded([this, event] {
    if (controller_->refreshInProgress()) return;  // the refresh is using the database
    if (!controller_->runInProgress()) {
      if (close_after_run_) return endProgram();
      saveSession();
      event->accept();
      return;
    }
    const std::optional<MsgResult> answer =
        askDuringRun({QStringLiteral("取得処理の実行中ですが終了しますか？"), QStringLiteral("終了確認"),
                      MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes, true});
    if (answer != MsgResult::Yes) return;
    close_after_run_ = true;
    // The run may have stopped, its end not yet told.
    if (!controller_->runInProgress()) return endProgram();
    controller_->requestStop();
  });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Space must reach the list or the tree, not an input method.
  if (event->type() == QEvent::FocusIn && (watched == areaList || watched == kindTree)) {
    static_cast<QWidget*>(watched)->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::bringToFront() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void MainWindow::endProgram() {
  cancelButton->setEnabled(false);
  saveSession();
  emit terminateRequested();
}

void MainWindow::showError(const std::exception& error) {
  // A damaged, cut-short or foreign database file fails its first statement:
  // the user needs the file, not the statement.
  if (const auto* db_error = dynamic_cast<const DbError*>(&error); db_error && !db_error->file().empty()) {
    desktop_.showMessage(this, {QStringLiteral("DBファイルが壊れているか、正しいDBファイルではありません。\n") +
                                    ShownPath(db_error->file()) +
                                    QStringLiteral("\n管理者に確認してください。"),
                                ProductTitle(), MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok, false});
    return;
  }
  desktop_.showMessage(this,
                       {QString::fromStdString(error.what()), ProductTitle(), MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok, false});
}

}  // namespace korvel::app
