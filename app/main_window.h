// The one window of the program: area selection, category tree, run control.
#pragma once

#include <QEvent>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/save_dialog.h"
#include "harvest/run_host.h"
#include "harvest/run_options.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;

namespace korvel {
class HarvestWorker;
}

namespace korvel::app {

class TCategoryTreeView;

// Node data role holding the node's category code (cp932 bytes).
inline constexpr int kCategoryCodeRole = Qt::UserRole;

// The window's codes for a run: what the engine decided (RunOutcome), and the
// window's own for a run ended by closing the window.
enum WindowRunCode : int {
  kCompleted = 0,
  kNothingFound = 1,
  kCancelled = 2,
  kCloseRequested = 5,
  kClosing = 6,
  kResultFileFailed = 7,
  kRunFailed = 8,
  kSiteUnreachable = 9,
  kFailedPages = 10,
};

// The window's code for what the engine decided.
int RunCodeOf(korvel::RunOutcome outcome);

// The window also hosts the run: the worker's calls reach its thread.
class MainWindow : public QWidget, public korvel::RunHost {
  Q_OBJECT

 public:
  // The private message that runs DeferredStart once the window is on screen.
  static constexpr QEvent::Type WM_DEFERRED_START = static_cast<QEvent::Type>(QEvent::User + 100);

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Components, in declaration order; all owned by the window.
  QLabel* lblStatus = nullptr;
  QPushButton* btnAction = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnClear = nullptr;
  QPushButton* btnGetCtgr = nullptr;
  QPushButton* btnGetAreas = nullptr;
  QComboBox* cmbArea = nullptr;
  QCheckBox* chkAllKinds = nullptr;
  QCheckBox* chkArea = nullptr;
  QListWidget* lstArea = nullptr;
  TCategoryTreeView* TreeView = nullptr;
  QToolButton* spbExpand = nullptr;
  QToolButton* spbCollapse = nullptr;
  QPushButton* btnOptions = nullptr;
  QProgressBar* prgBar = nullptr;
  korvel::Database Db;
  korvel::Query DbQuery;
  TSaveDialog saveDlg;

  // Window-wide state.
  bool DbReady = false;
  int RunCode = kCompleted;     // WindowRunCode of the current or last run
  bool CursorSaved = false;     // the busy cursor was put up when the run started
  QTreeWidgetItem* HotNode = nullptr;
  bool HotNodeChecked = false;

  // The current run: the window owns its worker and joins it once the run's
  // end is handled; empty while the window is idle.
  std::unique_ptr<korvel::HarvestWorker> Worker;
  bool TaskbarProgress = false;
  std::atomic<bool> Running{false};
  std::string CsvPath;             // UTF-8
  RunReport LastRunReport;         // what the last run told at its end
  korvel::RunOptions Options;      // the run options, kept in the settings file

  // Start-up, settings and closing.
  void FormCreate();
  void FormShow();
  void DeferredStart();
  void FormCloseQuery(bool& CanClose);
  void LoadSettings();
  void SaveSettings();

  // Area selection.
  void LoadAreaList();
  void cmbAreaClick();
  void chkAreaClick();

  // Category tree.
  void LoadCategoryTree();
  bool GetNodeChecked(QTreeWidgetItem* node) const;
  void SetNodeChecked(QTreeWidgetItem* node, bool checked);
  void PropagateToParent(QTreeWidgetItem* node, bool checked);
  void ApplyCheckToGroup(QTreeWidgetItem* node, bool checked);
  void SyncCategoryCheckBox();
  void TreeViewMouseMove(int X, int Y);
  void TreeViewMouseDown();
  void TreeViewKeyUp(int Key);
  void TreeViewEnter();
  void chkAllKindsClick();
  void spbExpandClick(QObject* Sender);

  // Run control and maintenance commands.
  void btnOptionsClick();
  void btnActionClick();
  void btnCancelClick(QObject* Sender);
  void FinishHarvest(int outcome);
  void btnClearClick();
  void btnGetCtgrClick();
  void btnGetAreasClick();

  // The area selection as a run reads it (cp932 texts).
  AreaSelection CurrentAreaSelection() const;
  // Every node in tree order (each genre followed by its kinds).
  std::vector<QTreeWidgetItem*> NodesInTreeOrder() const;
  // The same nodes as a run reads them: level, genre text, own text, code (cp932).
  std::vector<CategoryNode> CategoryTreeNodes() const;
  // The checked kinds of business (level 1), as a run reads them, in tree order.
  std::vector<CategoryNode> CheckedKinds() const;
  // Highlights (makes current) without checking; scrolls it into view.
  void HighlightAreaRow(int row);
  void HighlightNode(QTreeWidgetItem* node);
  // Status line text; the label keeps its right edge where the layout put it.
  void SetStatusText(const QString& text);

  // The run's calls, made on the worker's thread: the work list and the
  // progress steps wait for the window's thread, the rest are queued to it.
  std::vector<WorkItem> BuildWorkList() override;
  void ResetProgress(int progress_max) override;
  void StepProgress() override;
  void ShowListingStatus(const std::string& status_line) override;
  void ShowWait(const korvel::WaitNotice& wait) override;
  void NotifyRunEnd(const RunReport& report) override;

  // The same calls' work on the window's thread.
  virtual std::vector<WorkItem> WorkListForRun();
  virtual void ResetProgressBar(int progress_max);
  virtual void StepProgressBar();
  virtual void ShowListingStatusNow(const std::string& status_line);
  virtual void HandleRunEnd(const RunReport& report);

 signals:
  // The application is to end now, without asking the window to close.
  void terminateRequested();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateComponents();
  void ConnectHandlers();
  void ShowNodeCheckBoxes();
  // Runs a handler; an error escaping it is shown in a message box and the
  // handler is abandoned, while the window stays usable.
  template <class Handler>
  void Guarded(Handler&& handler);
  void ShowException(const std::exception& error);

  // Runs call on the window's thread and returns its result once it has run.
  template <class Call>
  auto OnWindowThread(Call call) -> decltype(call());
  void DrawListingStatusSoon();
  void DrawListingStatus();
  // Stops and joins a worker that is still running when the window goes.
  void StopWorkerForGood();

  std::mutex host_mutex_;
  std::condition_variable host_done_;
  bool window_closing_ = false;     // no more calls are answered
  std::string pending_status_;      // the newest status line (cp932)
  bool status_draw_posted_ = false;
  std::chrono::steady_clock::time_point last_status_draw_;
};

// The product title: application title and window caption.
QString ProductTitle();

template <class Handler>
void MainWindow::Guarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

}  // namespace korvel::app
