// The frame: its controls and panels, what each signal reaches, the start
// once the window is on screen, and closing.
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QShowEvent>
#include <exception>

#include "app/about_dialog.h"
#include "app/desktop.h"
#include "app/guarded.h"
#include "app/maintenance_commands.h"
#include "app/program_icon.h"
#include "app/window_font.h"
#include "app/window_layout.h"
#include "app/shown_path.h"

namespace korvel::app {
namespace {

// Enter presses the focused button, as on Windows.
QPushButton* PlaceButton(QWidget* window, const QString& name, const QString& caption) {
  auto* button = Place<QPushButton>(window, name);
  button->setText(caption);
  button->setAutoDefault(true);
  return button;
}

}  // namespace

MainWindow::MainWindow(Desktop& desktop, std::string built_in_site_root, QWidget* parent)
    : QWidget(parent), desktop_(desktop), built_in_site_root_(std::move(built_in_site_root)) {
  harvest_ = new HarvestJob(this);
  refresh_ = new RefreshJob(this);
  createWidgets();
  connectSignals();
  Guarded(desktop_, this, [this] { openDatabase(); });
}

// The jobs, children, stop and join a worker still running.
MainWindow::~MainWindow() = default;

void MainWindow::createWidgets() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(ProductTitle());
  setWindowIcon(ProgramIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  move(0, 0);
  setFont(WindowFont(12));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  areas_ = new AreaPicker(database_, this);
  kinds_ = new KindPicker(this);
  status_ = new StatusPanel(this);
  startButton = PlaceButton(this, QStringLiteral("startButton"), QStringLiteral("取得開始 (&R)"));
  cancelButton = PlaceButton(this, QStringLiteral("cancelButton"), QStringLiteral("キャンセル (&C)"));
  cancelButton->setEnabled(false);
  clearButton = PlaceButton(this, QStringLiteral("clearButton"), QStringLiteral("クリア (&N)"));
  refreshKindsButton = PlaceButton(this, QStringLiteral("refreshKindsButton"), QStringLiteral("ｶﾃ"));
  refreshAreasButton = PlaceButton(this, QStringLiteral("refreshAreasButton"), QStringLiteral("ｴﾘｱ"));
  // Hidden and disabled unless a maintainer asks for them (KORVEL_MAINTENANCE=1).
  for (QPushButton* refresh : {refreshKindsButton, refreshAreasButton}) {
    refresh->setEnabled(MaintenanceModeRequested());
    refresh->setVisible(MaintenanceModeRequested());
  }
  // The run options, in the free space of the top row, over the kind picker's.
  optionsButton = PlaceButton(this, QStringLiteral("optionsButton"), QStringLiteral("オプション (&O)..."));
  AddAboutAction(this);

  const std::vector<QString>& order = TabOrder();
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    setTabOrder(findChild<QWidget*>(order[i]), findChild<QWidget*>(order[i + 1]));
}

void MainWindow::connectSignals() {
  connect(areas_, &AreaPicker::failed, this,
          [this](std::exception_ptr error) { Guarded(desktop_, this, [&error] { std::rethrow_exception(error); }); });
  connect(optionsButton, &QPushButton::clicked, this, &MainWindow::onOptionsClicked);
  connect(startButton, &QPushButton::clicked, this, &MainWindow::onStartClicked);
  connect(cancelButton, &QPushButton::clicked, this, &MainWindow::onCancelClicked);
  connect(clearButton, &QPushButton::clicked, this, &MainWindow::onClearClicked);
  connect(refreshKindsButton, &QPushButton::clicked, this, [this] { startRefresh(RefreshTable::Categories); });
  connect(refreshAreasButton, &QPushButton::clicked, this, [this] { startRefresh(RefreshTable::Areas); });

  connect(harvest_, &HarvestJob::progressChanged, status_, &StatusPanel::showProgress);
  connect(harvest_, &HarvestJob::statusChanged, status_, &StatusPanel::showRunStatus);
  connect(harvest_, &HarvestJob::ended, this,
          [this](const korvel::RunReport& report) { Guarded(desktop_, this, [&] { finishRun(report); }); });
  connect(refresh_, &RefreshJob::statusChanged, status_, [this](const QString& text) { status_->showText(text); });
  connect(refresh_, &RefreshJob::ended, this, &MainWindow::onRefreshEnded);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Restoring from the taskbar is not a new showing; the start runs once the
  // window is on screen, from the event loop.
  if (event->spontaneous() || deferred_start_done_) return;
  deferred_start_done_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Guarded(desktop_, this, [this] { restoreSession(); }); }, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The program ends once the worker has stopped and its end is handled.
  event->ignore();
  Guarded(desktop_, this, [this, event] {
    if (refresh_->running()) return;  // the refresh is using the database
    if (!harvest_->running()) {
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
    if (!harvest_->running()) return endProgram();
    harvest_->requestStop();
  });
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

}  // namespace korvel::app
