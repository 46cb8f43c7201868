// The window thread's side of a run: the real window, started with a click on
// its start button (offscreen), hosts a run of the real worker against an
// in-process demo site at pause 0. A subclass times the work of each of the
// run's calls on the window's thread, and the worker's waits for the calls that
// wait; the run is cancelled through the cancel button's handler after a number
// of pairs, as a user would.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "app/desktop_actions.h"
#include "app/message_box.h"
#include "app/save_dialog.h"
#include "app/main_window.h"
#include "common/build_settings.h"
#include "common/program_paths.h"
#include "demo/demo_server.h"
#include "platform/executable_path.h"

namespace {

using Clock = std::chrono::steady_clock;
using korvel::app::MainWindow;

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

struct CallTimes {
  int count = 0;
  double total_ms = 0, max_ms = 0;
};

class TimedWindow : public MainWindow {
 public:
  explicit TimedWindow(int cancel_after_pairs) : cancel_after_pairs_(cancel_after_pairs) {}

  std::map<std::string, CallTimes> times;
  double longest_wait_ms = 0;  // the worker's side: asking until a waiting call has returned

  // The worker's side of the calls that wait for the window's thread.
  std::vector<korvel::WorkItem> BuildWorkList() override {
    Waited w(this);
    return MainWindow::BuildWorkList();
  }
  void ResetProgress(int progress_max) override {
    Waited w(this);
    MainWindow::ResetProgress(progress_max);
  }
  void StepProgress() override {
    Waited w(this);
    MainWindow::StepProgress();
  }

  // The window's side of every call.
  std::vector<korvel::WorkItem> WorkListForRun() override {
    Timed t(this, "BuildWorkList");
    return MainWindow::WorkListForRun();
  }
  void ResetProgressBar(int progress_max) override {
    Timed t(this, "ResetProgress");
    MainWindow::ResetProgressBar(progress_max);
  }
  void StepProgressBar() override {
    Timed t(this, "StepProgress");
    MainWindow::StepProgressBar();
    if (cancel_after_pairs_ > 0 && prgBar->value() == cancel_after_pairs_) {
      // Pressed after this call has returned, like a click.
      QMetaObject::invokeMethod(this, [this] { btnCancelClick(btnCancel); }, Qt::QueuedConnection);
    }
  }
  void ShowListingStatusNow(const std::string& status_line) override {
    Timed t(this, "ShowListingStatus");
    MainWindow::ShowListingStatusNow(status_line);
  }
  void HandleRunEnd(const korvel::RunReport& report) override {
    rows = report.rows_written;
    requests = report.requests;
    Timed t(this, "NotifyRunEnd");
    MainWindow::HandleRunEnd(report);
  }

  int rows = 0, requests = 0;

 private:
  // Time on the worker's thread from asking until the call has returned.
  struct Waited {
    explicit Waited(TimedWindow* w) : w(w), start(Clock::now()) {}
    ~Waited() { w->longest_wait_ms = std::max(w->longest_wait_ms, MsSince(start)); }
    TimedWindow* w;
    Clock::time_point start;
  };

  // Time on the window's thread from entering a call to leaving it.
  struct Timed {
    Timed(TimedWindow* w, const char* name) : w(w), name(name), start(Clock::now()) {}
    ~Timed() {
      CallTimes& c = w->times[name];
      const double ms = MsSince(start);
      ++c.count;
      c.total_ms += ms;
      c.max_ms = std::max(c.max_ms, ms);
    }
    TimedWindow* w;
    const char* name;
    Clock::time_point start;
  };

  int cancel_after_pairs_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);

  CLI::App app{"Longest time the window's thread spends inside one of the worker's blocking calls."};
  std::string db = (korvel::platform::ExecutablePath().parent_path() / "db" / "krv_data.db").string();
  int kinds = 3;
  int pairs = 300;
  app.add_option("--db", db, "Reference database")->capture_default_str();
  app.add_option("--kinds", kinds, "Kinds of business checked (the first ones of the tree)")->capture_default_str();
  app.add_option("--pairs", pairs, "Cancel the run after this many pairs (0: the whole run)")->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  // A program folder of its own, so the window's settings and page file stay here.
  QTemporaryDir folder;
  const std::filesystem::path program = folder.path().toStdString();
  std::filesystem::create_directories(program / "db");
  std::filesystem::copy_file(db, program / "db" / "krv_data.db");
  korvel::SetProgramFolderForTesting(program);

  std::string error;
  auto data = korvel::demo::LoadSiteData(db, &error);
  if (!data) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  korvel::demo::DemoServer site(std::move(*data), {});
  const int port = site.Start(0, &error);
  if (port < 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  korvel::SetSiteRoot("http://127.0.0.1:" + std::to_string(port) + "/");
  korvel::SetPauseMs(0);

  // The end-of-run question is answered at once; nothing is opened or flashed.
  korvel::app::SetMessageBoxHandler([](const korvel::app::MessageBoxRequest& r) {
    return r.buttons == korvel::app::MsgButtons::YesNo ? (r.caption == QStringLiteral("中断確認")
                                                              ? korvel::app::MsgResult::Yes
                                                              : korvel::app::MsgResult::No)
                                                        : korvel::app::MsgResult::Ok;
  });
  korvel::app::SetDesktopActions({[] {}, [](QWidget*) {}, [](const QString&) {}});
  const QString result = folder.filePath(QStringLiteral("result.csv"));
  korvel::app::SetSaveDialogHandler([result](const korvel::app::SaveDialogRequest&) { return result; });

  double seconds = 0;
  TimedWindow* measured = nullptr;
  {
    TimedWindow window(pairs);
    measured = &window;
    window.show();
    QCoreApplication::sendPostedEvents();

    // All prefectures, every one checked: the largest work list.
    window.cmbArea->setCurrentIndex(0);
    window.cmbAreaClick();
    for (int row = 0; row < window.lstArea->count(); ++row) window.lstArea->item(row)->setCheckState(Qt::Checked);
    for (QTreeWidgetItem* node : window.NodesInTreeOrder()) {
      if (kinds > 0 && node->parent() != nullptr) {
        window.SetNodeChecked(node, true);
        --kinds;
      }
    }

    const auto started = Clock::now();
    QTest::mouseClick(window.btnAction, Qt::LeftButton);
    if (window.Worker == nullptr) {
      std::fprintf(stderr, "the run did not start\n");
      return 1;
    }
    // A plain event loop, as the program runs (QTest::qWaitFor would sleep between rounds).
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (window.Worker == nullptr) loop.quit();
    });
    poll.start(50);
    loop.exec();
    seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::printf("run: %d requests, %d rows, %.1f s; the worker's longest wait for a call: %.3f ms\n",
                measured->requests, measured->rows, seconds, measured->longest_wait_ms);
    std::printf("%-18s %7s %10s %10s\n", "call", "count", "max ms", "mean ms");
    std::string longest_name;
    double longest = -1;
    for (const auto& [name, t] : measured->times) {
      std::printf("%-18s %7d %10.3f %10.4f\n", name.c_str(), t.count, t.max_ms, t.total_ms / t.count);
      if (t.max_ms > longest) {
        longest = t.max_ms;
        longest_name = name;
      }
    }
    std::printf("longest\t%.3f\t%s\n", longest, longest_name.c_str());
  }
  korvel::SetProgramFolderForTesting({});
  return 0;
}
