// The window as the host of a run. The worker calls these on its own thread;
// each hands its work to the window's thread: the work list and the progress
// steps wait for the window, the status line and the run's end are queued.
#include <QComboBox>
#include <QListWidget>
#include <QMetaObject>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "app/main_window.h"
#include "app/text_edge.h"
#include "harvest/worker.h"
#include "platform/taskbar.h"

namespace korvel::app {
namespace {

// The status line is drawn at most this often; the latest text always arrives.
constexpr std::chrono::milliseconds kStatusDrawInterval(200);

}  // namespace

template <class Call>
auto MainWindow::OnWindowThread(Call call) -> decltype(call()) {
  using Result = decltype(call());
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
  bool done = false;
  QMetaObject::invokeMethod(
      this,
      [&] {
        try {
          if constexpr (std::is_void_v<Result>) {
            call();
            result = true;
          } else {
            result = call();
          }
        } catch (...) {
          error = std::current_exception();
        }
        std::lock_guard lock(host_mutex_);
        done = true;
        host_done_.notify_all();
      },
      Qt::QueuedConnection);
  {
    std::unique_lock lock(host_mutex_);
    host_done_.wait(lock, [&] { return done || window_closing_; });
    // A window being destroyed answers no more calls; the run is stopped.
    if (!done) throw std::runtime_error("the window was closed");
  }
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

std::vector<WorkItem> MainWindow::BuildWorkList() {
  return OnWindowThread([this] { return WorkListForRun(); });
}

void MainWindow::ResetProgress(int progress_max) {
  OnWindowThread([this, progress_max] { ResetProgressBar(progress_max); });
}

void MainWindow::StepProgress() {
  OnWindowThread([this] { StepProgressBar(); });
}

void MainWindow::ShowListingStatus(const std::string& status_line) {
  std::lock_guard lock(host_mutex_);
  pending_status_ = status_line;
  if (status_draw_posted_) return;  // the posted draw takes the newest text
  status_draw_posted_ = true;
  QMetaObject::invokeMethod(this, [this] { DrawListingStatusSoon(); }, Qt::QueuedConnection);
}

// Until the next listing status: the wait before another try can be long.
void MainWindow::ShowWait(const korvel::WaitNotice& wait) {
  const int try_number = wait.try_number;
  QMetaObject::invokeMethod(
      this, [this, try_number] { SetStatusText(QStringLiteral("再試行中... (%1回目)").arg(try_number)); },
      Qt::QueuedConnection);
}

void MainWindow::NotifyRunEnd(const RunReport& report) {
  QMetaObject::invokeMethod(this, [this, report] { HandleRunEnd(report); }, Qt::QueuedConnection);
}

AreaSelection MainWindow::CurrentAreaSelection() const {
  AreaSelection selection;
  selection.prefecture_index = cmbArea->currentIndex();
  // The box's first item names no prefecture; left empty, the selection reads
  // like the command line's, so either can resume the other's run.
  if (selection.prefecture_index > 0) selection.prefecture_text = ToCp932(cmbArea->currentText());
  for (int row = 0; row < lstArea->count(); ++row) {
    const QListWidgetItem* item = lstArea->item(row);
    selection.items.push_back({item->checkState() == Qt::Checked, ToCp932(item->text())});
  }
  return selection;
}

std::vector<WorkItem> MainWindow::WorkListForRun() { return ReadWorkList(DbQuery, CurrentAreaSelection()); }

void MainWindow::ResetProgressBar(int progress_max) {
  // A bar whose maximum is 0 would show "busy" instead of an empty bar.
  prgBar->setRange(0, std::max(progress_max, 1));
  prgBar->setValue(0);
}

void MainWindow::StepProgressBar() {
  prgBar->setValue(prgBar->value() + 1);
  if (TaskbarProgress) {
    platform::SetTaskbarProgressValue(static_cast<std::uint64_t>(prgBar->value()),
                                      static_cast<std::uint64_t>(prgBar->maximum()));
  }
}

void MainWindow::DrawListingStatusSoon() {
  const auto since_last = std::chrono::steady_clock::now() - last_status_draw_;
  if (since_last < kStatusDrawInterval) {
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kStatusDrawInterval - since_last), this,
                       [this] { DrawListingStatus(); });
    return;
  }
  DrawListingStatus();
}

void MainWindow::DrawListingStatus() {
  std::string line;
  {
    std::lock_guard lock(host_mutex_);
    if (!status_draw_posted_) return;  // the run's end came first
    status_draw_posted_ = false;
    line = pending_status_;
  }
  // A line that arrives after the run's end is not drawn.
  if (Worker == nullptr) return;
  last_status_draw_ = std::chrono::steady_clock::now();
  ShowListingStatusNow(line);
}

void MainWindow::ShowListingStatusNow(const std::string& status_line) { SetStatusText(FromCp932(status_line)); }

void MainWindow::HandleRunEnd(const RunReport& report) {
  {
    std::lock_guard lock(host_mutex_);
    status_draw_posted_ = false;
  }
  LastRunReport = report;
  Running = false;
  // The worker returns right after its last call; its thread is joined here.
  if (Worker) Worker->WaitFor();
  Guarded([this] { btnCancelClick(nullptr); });
}

void MainWindow::StopWorkerForGood() {
  if (!Worker) return;
  {
    std::lock_guard lock(host_mutex_);
    window_closing_ = true;
    host_done_.notify_all();
  }
  Worker->Terminate();
  Worker.reset();  // joins
}

}  // namespace korvel::app
