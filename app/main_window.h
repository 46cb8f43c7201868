// The one window of the program: area selection, category tree, run control.
#pragma once

#include <QEvent>
#include <QWidget>
#include <atomic>
#include <string>
#include <vector>

#include "app/save_dialog.h"
#include "harvest/run_host.h"
#include "harvest/run_options.h"
#include "harvest/work_list.h"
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

// Outcomes the window adds to the run's codes, for runs that could not do their
// work: the result file could not be created or written, or another error.
inline constexpr int kResultFileFailed = 7;
inline constexpr int kRunFailed = 8;

// The window also hosts the run: the worker's five calls run on its thread.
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
  int RunOutcome = kCompleted;  // RunOutcomeCode of the current or last run
  bool CursorSaved = false;     // the busy cursor was put up when the run started
  QTreeWidgetItem* HotNode = nullptr;
  bool HotNodeChecked = false;

  // Run state shared with the worker.
  HarvestWorker* WorkerThread = nullptr;  // not owned: the worker frees itself
  std::atomic<int> FoundMarker{0};
  bool TaskbarProgress = false;
  std::atomic<bool> Running{false};
  std::string CsvPath;             // as the file system spells it (UTF-8 here)
  std::string SelectedCategories;  // node indices, each followed by ","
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
  // Highlights (makes current) without checking; scrolls it into view.
  void HighlightAreaRow(int row);
  void HighlightNode(QTreeWidgetItem* node);
  // Status line text; the label keeps its right edge where the layout put it.
  void SetStatusText(const QString& text);

  // The run's calls, on the window's thread while the worker waits.
  void RunOnHostThread(const std::function<void()>& call) override;
  std::vector<std::string> BuildWorkList() override;
  void ResetProgress(int progress_max) override;
  void StepProgress() override;
  void ShowListingStatus(const std::string& status_line) override;
  void ShowRetryStatus(int try_number) override;
  void NotifyRunEnd(const RunReport& report) override;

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
