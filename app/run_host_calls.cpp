// The window as the host of a run: the worker's calls run here, on the
// window's thread, while the worker waits for each to return.
#include <QComboBox>
#include <QListWidget>
#include <QMetaObject>
#include <QProgressBar>
#include <exception>

#include "app/text_edge.h"
#include "app/main_window.h"
#include "app/worker_threads.h"
#include "platform/taskbar.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace korvel::app {
namespace {

// Qt's blocking call hands over through futexes that ThreadSanitizer cannot
// see; these mark the two hand-overs so the run's data is seen as ordered.
void HandOver(void* token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(token);
#else
  (void)token;
#endif
}

void TakeOver(void* token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(token);
#else
  (void)token;
#endif
}

}  // namespace

void MainWindow::RunOnHostThread(const std::function<void()>& call) {
  NoteCurrentThreadIsWorker();
  // An error inside the call goes back to the worker, which reports it at its end.
  std::exception_ptr error;
  HandOver(&error);
  QMetaObject::invokeMethod(
      this,
      [&call, &error] {
        TakeOver(&error);
        try {
          call();
        } catch (...) {
          error = std::current_exception();
        }
        HandOver(&error);
      },
      Qt::BlockingQueuedConnection);
  TakeOver(&error);
  // Nothing of the window is touched from here on: after the last call the
  // window may already be gone.
  if (error) std::rethrow_exception(error);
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

std::vector<std::string> MainWindow::BuildWorkList() { return ::korvel::BuildWorkList(DbQuery, CurrentAreaSelection()); }

void MainWindow::ResetProgress(int progress_max) {
  // A bar whose maximum is 0 would show "busy" instead of an empty bar.
  prgBar->setRange(0, std::max(progress_max, 1));
  prgBar->setValue(0);
}

void MainWindow::StepProgress() {
  prgBar->setValue(prgBar->value() + 1);
  if (TaskbarProgress) {
    platform::SetTaskbarProgressValue(static_cast<std::uint64_t>(prgBar->value()),
                                      static_cast<std::uint64_t>(prgBar->maximum()));
  }
}

void MainWindow::ShowListingStatus(const std::string& status_line) { SetStatusText(FromCp932(status_line)); }

// Until the next listing status: the wait before another try can be long.
void MainWindow::ShowRetryStatus(int try_number) {
  SetStatusText(QStringLiteral("再試行中... (%1回目)").arg(try_number));
}

void MainWindow::NotifyRunEnd(const RunReport& report) {
  LastRunReport = report;
  FoundMarker = report.found_marker;
  // The worker has cleared its own flag before this call.
  Running = false;
  // The worker is no QObject; the handler decides by RunOutcome and Running alone.
  Guarded([this] { btnCancelClick(nullptr); });
}

}  // namespace korvel::app
