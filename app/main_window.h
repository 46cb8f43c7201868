// The one window of the program: the frame that connects where to look (the
// area picker), what to look for (the kind picker), the run's buttons and its
// status panel to the harvest and the refresh jobs.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/area_picker.h"
#include "app/harvest_job.h"
#include "app/item_roles.h"
#include "app/kind_picker.h"
#include "app/product_title.h"
#include "app/refresh_job.h"
#include "app/run_messages.h"
#include "app/status_panel.h"
#include "app/window_settings.h"
#include "common/build_settings.h"
#include "harvest/run_host.h"
#include "harvest/run_options.h"
#include "refdb/refdb.h"

class QPushButton;

namespace korvel::app {

class Desktop;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Boxes, dialogs and the other calls on the desktop go through desktop, which
  // outlives the window. built_in_site_root stands for the build's own site
  // root, the one used when no site is set anywhere.
  explicit MainWindow(Desktop& desktop, std::string built_in_site_root = korvel::DefaultSiteRoot(),
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // What the window knows, for the program's entry and for tests.
  bool databaseReady() const { return database_ready_; }
  bool runInProgress() const { return harvest_->running(); }
  // How the last run ended; nothing before the first.
  std::optional<korvel::RunOutcome> lastOutcome() const { return last_outcome_; }
  const korvel::RunReport& lastReport() const { return last_report_; }
  // The window ends once the run has stopped (a close was confirmed during it).
  bool closingAfterRun() const { return close_after_run_; }
  // The result file of the current or last run (UTF-8).
  const std::string& resultPath() const { return result_path_; }
  const korvel::RunOptions& runOptions() const { return settings_.options; }
  void setRunOptions(const korvel::RunOptions& options) { settings_.options = options; }

 public slots:
  // Brings the window to the front (a second launch asks for this).
  void bringToFront();

 signals:
  // The application is to end now, without asking the window to close.
  void terminateRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The frame (main_window.cpp).
  void createWidgets();
  void connectSignals();
  void endProgram();

  // Start-up and the session (window_startup.cpp).
  void openDatabase();
  void restoreSession();
  void offerInterruptedRun();
  void saveSession();

  // The buttons (run_start.cpp) and a run's end (run_end.cpp).
  void onStartClicked();
  void startRun(korvel::RunInputs inputs, std::vector<korvel::WorkItem> work_list);
  void setLocked(bool locked);
  void onOptionsClicked();
  void onCancelClicked();
  void onClearClicked();
  void finishRun(const korvel::RunReport& report);
  // A question about the running run (run_questions.cpp): the answer, or nothing
  // when the run ended meanwhile; the question is then withdrawn and the end told.
  std::optional<MsgResult> askDuringRun(const MessageBoxRequest& question);

  // The maintenance refresh (maintenance_commands.cpp).
  void startRefresh(RefreshTable table);
  void onRefreshEnded(const RefreshOutcome& outcome);

  Desktop& desktop_;
  const std::string built_in_site_root_;
  korvel::Database database_;
  bool database_ready_ = false;
  bool deferred_start_done_ = false;
  WindowSettings settings_;

  AreaPicker* areas_ = nullptr;
  KindPicker* kinds_ = nullptr;
  StatusPanel* status_ = nullptr;
  QPushButton* startButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* clearButton = nullptr;
  QPushButton* optionsButton = nullptr;
  QPushButton* refreshKindsButton = nullptr;
  QPushButton* refreshAreasButton = nullptr;
  HarvestJob* harvest_ = nullptr;
  RefreshJob* refresh_ = nullptr;

  std::string result_path_;  // UTF-8
  std::optional<korvel::RunOutcome> last_outcome_;
  korvel::RunReport last_report_;
  bool asking_during_run_ = false;
  std::optional<korvel::RunReport> ended_while_asking_;
  bool close_after_run_ = false;
  bool busy_cursor_ = false;
};

}  // namespace korvel::app
