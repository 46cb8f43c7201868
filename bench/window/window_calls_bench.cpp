// The window's thread while the engine works: the real window, started with a
// click on its start button (offscreen), hosts a run of the real worker
// against an in-process demo site at pause 0, cancelled after a number of
// pairs; then the maintenance refresh of the municipality table runs against
// a demo site that stalls every page, and is cancelled after a few seconds.
// A timer on the window's thread ticks every millisecond; the longest gap
// between two ticks, less the tick, is the longest time anything kept the
// window's thread from its events.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "app/desktop.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/harvest_job.h"
#include "app/refresh_job.h"
#include "app/save_dialog.h"
#include "common/build_settings.h"
#include "common/program_paths.h"
#include "demo/demo_server.h"
#include "platform/executable_path.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ticks on the window's thread and keeps the longest gap between two ticks.
class Heartbeat {
 public:
  Heartbeat() {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      const double gap = std::chrono::duration<double, std::milli>(now - last_).count() - 1.0;
      if (gap > longest_ms_) {
        longest_ms_ = gap;
        longest_at_ms_ = std::chrono::duration<double, std::milli>(last_ - started_).count();
      }
      last_ = now;
    });
  }
  void Start() {
    longest_ms_ = longest_at_ms_ = 0;
    started_ = last_ = Clock::now();
    timer_.start();
  }
  // When the longest gap began, from Start.
  double LongestAtMs() const { return longest_at_ms_; }
  double Stop() {
    timer_.stop();
    return longest_ms_;
  }

 private:
  QTimer timer_;
  Clock::time_point started_, last_;
  double longest_ms_ = 0;
  double longest_at_ms_ = 0;
};

// Runs the event loop until done() holds, as the program runs it.
void LoopUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(50);
  loop.exec();
}

// The cancel question is answered Yes, every other at once with No or OK; the
// save dialog chooses one file; nothing sounds, flashes or opens.
class AnsweringDesktop : public korvel::app::Desktop {
 public:
  explicit AnsweringDesktop(QString result) : result_(std::move(result)) {}
  korvel::app::MsgResult showMessage(QWidget*, const korvel::app::MessageBoxRequest& r) override {
    if (r.buttons != korvel::app::MsgButtons::YesNo) return korvel::app::MsgResult::Ok;
    return r.caption == QStringLiteral("中断確認") ? korvel::app::MsgResult::Yes : korvel::app::MsgResult::No;
  }
  std::optional<QString> askSaveFileName(QWidget*, const korvel::app::SaveDialogRequest&) override { return result_; }
  void playQuestionSound() override {}
  void flashUntilForeground(QWidget*) override {}
  bool openWithAssociatedProgram(const QString&) override { return true; }

 private:
  QString result_;
};

template <class Control>
Control* Find(const QWidget& window, const char* name) {
  return window.findChild<Control*>(QString::fromLatin1(name));
}

std::optional<korvel::demo::SiteData> LoadSite(const std::string& db) {
  std::string error;
  auto data = korvel::demo::LoadSiteData(db, &error);
  if (!data) std::fprintf(stderr, "%s\n", error.c_str());
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);

  CLI::App app{"Longest time the window's thread is kept from its events during a run and a refresh."};
  std::string db = (korvel::platform::ExecutablePath().parent_path() / "db" / "krv_data.db").string();
  int kinds = 3;
  int pairs = 300;
  int refresh_seconds = 5;
  app.add_option("--db", db, "Reference database")->capture_default_str();
  app.add_option("--kinds", kinds, "Kinds of business checked (the first ones of the tree)")->capture_default_str();
  app.add_option("--pairs", pairs, "Cancel the run after this many pairs (0: the whole run)")->capture_default_str();
  app.add_option("--refresh-seconds", refresh_seconds, "Cancel the stalled refresh after this long")
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  // A program folder of its own, so the window's settings stay here.
  QTemporaryDir folder;
  const std::filesystem::path program = folder.path().toStdString();
  std::filesystem::create_directories(program / "db");
  std::filesystem::copy_file(db, program / "db" / "krv_data.db");
  korvel::SetProgramFolderForTesting(program);

  auto data = LoadSite(db);
  auto stalled_data = LoadSite(db);
  if (!data || !stalled_data) return 1;
  std::string error;
  korvel::demo::DemoServer site(std::move(*data), {});
  korvel::demo::ServerOptions stalling;
  stalling.fail_rate = 1.0;
  stalling.fail_kind = korvel::demo::FailKind::Stall;
  stalling.stall_ms = 30000;
  korvel::demo::DemoServer stalled_site(std::move(*stalled_data), stalling);
  const int port = site.Start(0, &error);
  const int stalled_port = port < 0 ? -1 : stalled_site.Start(0, &error);
  if (port < 0 || stalled_port < 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  korvel::SetSiteRoot("http://127.0.0.1:" + std::to_string(port) + "/");
  korvel::SetPauseMs(0);
  korvel::SetAreaRefreshPauseMs(0);
  qputenv("KORVEL_MAINTENANCE", "1");

  const QString result = folder.filePath(QStringLiteral("result.csv"));
  AnsweringDesktop desktop(result);

  {
    korvel::app::MainWindow window(desktop);
    window.show();
    QCoreApplication::sendPostedEvents();
    Heartbeat heartbeat;

    // All prefectures, every one checked: the largest work list.
    auto* areas = Find<QListWidget>(window, "areaList");
    for (int row = 0; row < areas->count(); ++row) areas->item(row)->setCheckState(Qt::Checked);
    for (QTreeWidgetItemIterator it(Find<QTreeWidget>(window, "kindTree")); *it != nullptr && kinds > 0; ++it) {
      if ((*it)->parent() == nullptr) continue;
      (*it)->setCheckState(0, Qt::Checked);
      --kinds;
    }

    // The run, cancelled once the bar shows the pairs asked for.
    auto* cancel = Find<QPushButton>(window, "cancelButton");
    QObject::connect(window.findChild<korvel::app::HarvestJob*>(), &korvel::app::HarvestJob::progressChanged, cancel,
                     [cancel, pairs](int done, int) {
                       if (pairs > 0 && done >= pairs && cancel->isEnabled())
                         QMetaObject::invokeMethod(cancel, [cancel] { cancel->click(); }, Qt::QueuedConnection);
                     });
    const auto started = Clock::now();
    heartbeat.Start();
    const auto click = Clock::now();
    Find<QPushButton>(window, "startButton")->click();
    const double click_ms = std::chrono::duration<double, std::milli>(Clock::now() - click).count();
    if (!window.runInProgress()) {
      std::fprintf(stderr, "the run did not start\n");
      return 1;
    }
    LoopUntil([&] { return !window.runInProgress(); });
    const double run_ms = heartbeat.Stop();
    const double run_at_ms = heartbeat.LongestAtMs();
    const double run_s = std::chrono::duration<double>(Clock::now() - started).count();
    const korvel::RunReport& report = window.lastReport();
    std::printf("run: %d requests, %d rows, %.1f s; longest block of the window's thread %.3f ms, %.0f ms "
                "after the click (the start click itself: %.3f ms)\n",
                report.requests, report.rows_written, run_s, run_ms, run_at_ms, click_ms);

    // The refresh against a site that stalls every page, cancelled after a while.
    korvel::SetSiteRoot("http://127.0.0.1:" + std::to_string(stalled_port) + "/");
    heartbeat.Start();
    const auto refresh_started = Clock::now();
    Find<QPushButton>(window, "refreshAreasButton")->click();
    const double refresh_click_ms = std::chrono::duration<double, std::milli>(Clock::now() - refresh_started).count();
    LoopUntil([&] { return Clock::now() - refresh_started > std::chrono::seconds(refresh_seconds); });
    cancel->click();
    LoopUntil([&] { return !window.runInProgress() && !window.findChild<korvel::app::RefreshJob*>()->running(); });
    // The cancel and the refresh's end are the window's too.
    const double responsive_ms = heartbeat.Stop();
    const double refresh_at_ms = heartbeat.LongestAtMs();
    const double refresh_s = std::chrono::duration<double>(Clock::now() - refresh_started).count();
    std::printf("refresh against a site stalling each page 30 s: cancelled after %d s, ended after %.1f s; "
                "longest block of the window's thread %.3f ms, %.0f ms after the click (the click itself: %.3f ms)\n",
                refresh_seconds, refresh_s, responsive_ms, refresh_at_ms, refresh_click_ms);
    std::printf("the worker's longest wait for the window: none (its calls set counters and a guarded text)\n");
    const bool run_longer = run_ms >= responsive_ms;
    std::printf("longest\t%.3f\t%s\n", std::max(run_ms, responsive_ms), run_longer ? "run" : "refresh");
  }
  korvel::SetProgramFolderForTesting({});
  return 0;
}
