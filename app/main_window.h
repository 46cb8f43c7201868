// The one window of the program: where to look (prefecture box, area list),
// what to look for (kinds tree), and the run's buttons, status line and bar.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/run_controller.h"
#include "app/run_messages.h"
#include "app/window_settings.h"
#include "harvest/run_host.h"
#include "harvest/run_options.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QAction;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvel {
struct RunInputs;
}

namespace korvel::app {

class Desktop;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Boxes, dialogs and the other calls on the desktop go through desktop, which outlives the window.
  explicit MainWindow(Desktop& desktop, QWidget* parent = nullptr);
  ~MainWindow() override;

  // What the window knows, for the program's entry and for tests.
  bool databaseReady() const { return database_ready_; }
  bool runInProgress() const;
  // How the last run ended; nothing before the first.
  std::optional<korvel::RunOutcome> lastOutcome() const { return last_outcome_; }
  const korvel::RunReport& lastReport() const { return last_report_; }
  // The window ends once the run has stopped (a close was confirmed during it).
  bool closingAfterRun() const { return close_after_run_; }
  // The result file of the current or last run (UTF-8).
  const std::string& resultPath() const { return result_path_; }
  const korvel::RunOptions& runOptions() const { return settings_.options; }
  void setRunOptions(const korvel::RunOptions& options) { settings_.options = options; }
  RunController& controller() { return *controller_; }

  // The selection as the engine reads it: the kinds in tree order, the areas
  // by codes (the ticks of every prefecture).
  std::vector<korvel::CategoryNode> checkedKinds() const;
  std::vector<korvel::CategoryNode> categoryNodes() const;
  korvel::AreaSelection currentAreaSelection() const;

 public slots:
  // Brings the window to the front (a second launch asks for this).
  void bringToFront();

 signals:
  // The application is to end now, without asking the window to close.
  void terminateRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void onPrefectureActivated(int index);
  void onAllAreasToggled(bool checked);
  void onKindChanged(QTreeWidgetItem* node, int column);
  void onAllKindsToggled(bool checked);
  void onExpandClicked();
  void onCollapseClicked();
  void onOptionsClicked();
  void onAboutTriggered();
  void onStartClicked();
  void onCancelClicked();
  void onClearClicked();
  void onRefreshKindsClicked();
  void onRefreshAreasClicked();
  void onRunProgress(int done, int total);
  void onRunStatus(const korvel::app::RunStatus& status);
  void onRunEnded(const korvel::RunReport& report);
  void onRefreshStatus(const QString& text);
  void onRefreshEnded(const korvel::app::RefreshOutcome& outcome);

 private:
  // Building the window (main_window_layout.cpp).
  void createWidgets();
  void createAreaControls();
  void createKindControls();
  void createRunControls();
  void createAboutAction();
  void connectSignals();

  // Start-up and settings (window_startup.cpp).
  void openDatabase();
  void restoreSession();
  void restoreAreas(const WindowSettings& settings);
  void restoreKinds(const WindowSettings& settings);
  void offerInterruptedRun();
  void saveSession();

  // Area selection (area_selection.cpp).
  void loadAreaList();
  void keepAreaChecks();
  void highlightAreaRow(int row);
  std::vector<std::string> checkedAreaCodes() const;
  // The ticked municipalities of each prefecture (number) that has any.
  std::map<int, std::vector<std::string>> tickedMunicipalities() const;
  // The prefectures the selection names, for the result file's name; none for whole prefectures.
  QStringList selectedPrefectureNames() const;
  void showAreaCounts();

  // Kinds tree (kind_tree.cpp).
  void loadKindTree();
  std::vector<QTreeWidgetItem*> nodesInTreeOrder() const;
  void applyCheckToGroup(QTreeWidgetItem* node, bool checked);
  void syncAllKindsBox();
  void highlightNode(QTreeWidgetItem* node);
  void showFirstNodeAtTop();

  // Run control (run_start.cpp, run_end.cpp).
  std::optional<bool> chooseResultFile(const std::string& selection_key);
  void startRun(korvel::RunInputs inputs, std::vector<korvel::WorkItem> work_list);
  void setLocked(bool locked);
  void setStatusText(const QString& text, bool alert = false);
  void showStatusText(const QString& text, bool alert);
  void drawRunStatus();
  void finishRun(const korvel::RunReport& report);
  void backToIdle(const korvel::RunReport& report);
  void openResultFile();
  void endProgram();
  // A question about the running run (run_questions.cpp): the answer, or nothing
  // when the run ended meanwhile; the question is then withdrawn and the end told.
  std::optional<MsgResult> askDuringRun(const MessageBoxRequest& question);

  // Error display: a failure escaping a handler is shown and the handler abandoned.
  template <class Handler>
  void guarded(Handler&& handler);
  void showError(const std::exception& error);

  // The run's newest status while it is the status line's text, fitted again when the window's width changes.
  std::optional<RunStatus> run_status_;
  QLabel* statusLabel = nullptr;
  QAction* aboutAction = nullptr;
  QPushButton* startButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* clearButton = nullptr;
  QPushButton* refreshKindsButton = nullptr;
  QPushButton* refreshAreasButton = nullptr;
  QComboBox* prefectureBox = nullptr;
  QLabel* areaCountLabel = nullptr;
  QCheckBox* allKindsBox = nullptr;
  QCheckBox* allAreasBox = nullptr;
  QListWidget* areaList = nullptr;
  QTreeWidget* kindTree = nullptr;
  QToolButton* expandButton = nullptr;
  QToolButton* collapseButton = nullptr;
  QPushButton* optionsButton = nullptr;
  QProgressBar* progressBar = nullptr;

  Desktop& desktop_;
  korvel::Database database_;
  bool database_ready_ = false;
  bool deferred_start_done_ = false;
  RunController* controller_ = nullptr;
  WindowSettings settings_;
  // Each prefecture's checked rows, by code, while the window lives (0: all prefectures).
  std::map<int, std::set<std::string>> kept_area_checks_;
  int shown_prefecture_ = 0;
  // The prefectures (0: all prefectures) whose select-all box is ticked.
  std::set<int> all_areas_ticked_;
  bool propagating_checks_ = false;  // the tree is being set by the program

  std::string result_path_;  // UTF-8
  std::optional<korvel::RunOutcome> last_outcome_;
  korvel::RunReport last_report_;
  RunEndFacts end_facts_;  // what the end of the last run was told beside its report
  bool cancel_requested_ = false;
  bool asking_during_run_ = false;
  std::optional<korvel::RunReport> ended_while_asking_;
  bool close_after_run_ = false;
  bool taskbar_progress_ = false;
  bool busy_cursor_ = false;
};

// The product title: application title and window caption.
QString ProductTitle();

// Node data role holding the node's category code; area rows keep
// their prefecture number or municipality code under the same role.
inline constexpr int kCodeRole = Qt::UserRole;
// Node data role holding the category's name as the database has it (the tree shows it indented).
inline constexpr int kNameRole = Qt::UserRole + 1;

template <class Handler>
void MainWindow::guarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    showError(error);
  }
}

}  // namespace korvel::app
