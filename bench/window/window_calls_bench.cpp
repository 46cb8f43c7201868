// The window thread's side of a run: a minimal Qt host on the main thread
// serves the worker's five blocking calls (BlockingQueuedConnection) with a
// progress bar, a status label and the reference database, while the real
// TMyThread harvests the in-process demo site at pause 0. Prints how long the
// main thread spent inside each kind of call.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "common/encoding.h"
#include "demo/demo_server.h"
#include "harvest/category_tree.h"
#include "harvest/work_list.h"
#include "harvest/worker.h"
#include "platform/executable_path.h"
#include "platform/taskbar.h"
#include "refdb/refdb.h"
#include "refdb/statements.h"

namespace {

using Clock = std::chrono::steady_clock;

struct CallTimes {
  int count = 0;
  double total_ms = 0, max_ms = 0;
};

class QtHost : public QObject, public korvel::RunHost {
 public:
  QtHost(korvel::Query& query, korvel::AreaSelection selection, int stop_after_pairs)
      : query_(query), selection_(std::move(selection)), stop_after_pairs_(stop_after_pairs) {
    auto* layout = new QVBoxLayout(&window_);
    label_ = new QLabel(&window_);
    bar_ = new QProgressBar(&window_);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    window_.resize(640, 120);
    window_.show();
    taskbar_ = korvel::platform::InitializeTaskbarAPI();
  }

  void SetWorker(korvel::TMyThread* worker) { worker_ = worker; }
  const std::map<std::string, CallTimes>& Times() const { return times_; }
  const korvel::RunReport& Report() const { return report_; }
  double LongestRoundTripMs() const { return longest_round_trip_ms_; }

  void RunOnHostThread(const std::function<void()>& call) override {
    const auto asked = Clock::now();
    QMetaObject::invokeMethod(this, [&call] { call(); }, Qt::BlockingQueuedConnection);
    longest_round_trip_ms_ = std::max(longest_round_trip_ms_, MsSince(asked));  // worker's side
  }

  std::vector<std::string> BuildWorkList() override {
    Timed t(this, "BuildWorkList");
    return korvel::BuildWorkList(query_, selection_);
  }
  void ResetProgress(int progress_max) override {
    Timed t(this, "ResetProgress");
    bar_->setMinimum(0);
    bar_->setMaximum(progress_max);
    bar_->setValue(0);
  }
  void StepProgress() override {
    Timed t(this, "StepProgress");
    bar_->setValue(bar_->value() + 1);
    if (taskbar_) korvel::platform::SetTaskbarProgressValue(uint64_t(bar_->value()), uint64_t(bar_->maximum()));
    if (stop_after_pairs_ > 0 && bar_->value() >= stop_after_pairs_ && worker_) worker_->Terminate();
  }
  void ShowListingStatus(const std::string& status_line) override {
    Timed t(this, "ShowListingStatus");
    label_->setText(QString::fromStdString(korvel::Cp932ToUtf8(status_line)));
  }
  void NotifyRunEnd(const korvel::RunReport& report) override {
    Timed t(this, "NotifyRunEnd");
    report_ = report;
    QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
  }

 private:
  static double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  // Time on the main thread from entering a call to leaving it.
  struct Timed {
    Timed(QtHost* host, const char* name) : host(host), name(name), start(Clock::now()) {}
    ~Timed() {
      CallTimes& c = host->times_[name];
      const double ms = MsSince(start);
      ++c.count;
      c.total_ms += ms;
      c.max_ms = std::max(c.max_ms, ms);
    }
    QtHost* host;
    const char* name;
    Clock::time_point start;
  };

  korvel::Query& query_;
  korvel::AreaSelection selection_;
  int stop_after_pairs_;
  korvel::TMyThread* worker_ = nullptr;
  QWidget window_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  bool taskbar_ = false;
  std::map<std::string, CallTimes> times_;
  korvel::RunReport report_;
  double longest_round_trip_ms_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);

  CLI::App app{"Longest time the window's thread spends inside one of the worker's blocking calls."};
  const auto bin = korvel::platform::ExecutablePath().parent_path();
  std::string db = (bin / "db" / "krv_data.db").string();
  int kinds = 3;
  int pairs = 300;
  app.add_option("--db", db, "Reference database")->capture_default_str();
  app.add_option("--kinds", kinds, "Kinds of business selected (the first ones of the tree)")->capture_default_str();
  app.add_option("--pairs", pairs, "Stop the run after this many pairs (0: the whole run)")->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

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

  korvel::Connection connection;
  if (!connection.SetUp(db)) {
    std::fprintf(stderr, "no database at %s\n", db.c_str());
    return 1;
  }
  korvel::Query query(connection);

  // All-prefectures mode with every prefecture checked: the largest work list.
  korvel::AreaSelection selection;
  query.SetSql(korvel::sql::SelectAreaNames());
  query.Open();
  for (; !query.Eof(); query.Next()) selection.items.push_back({true, " " + query.FieldAsString("AREANAME")});
  query.Close();

  korvel::RunInputs inputs;
  inputs.tree = korvel::ReadCategoryTree(query);
  for (size_t i = 0; i < inputs.tree.size() && kinds > 0; ++i)
    if (inputs.tree[i].level == 1) {
      inputs.selected_categories += std::to_string(i) + ",";
      --kinds;
    }
  const auto dir = std::filesystem::temp_directory_path() / ("korvel-bench-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  inputs.csv_path = dir / "result.csv";
  inputs.page_file = dir / "tmp.dat";
  inputs.site_root = "http://127.0.0.1:" + std::to_string(port) + "/";
  inputs.pause_ms = 0;

  QtHost host(query, selection, pairs);
  korvel::TMyThread worker(host, inputs);
  host.SetWorker(&worker);
  const auto started = Clock::now();
  worker.Start();
  qt.exec();
  worker.WaitFor();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::filesystem::remove_all(dir);

  const korvel::RunReport& r = host.Report();
  std::printf("run: %d requests, %d rows, %.1f s; worker's longest wait for a call: %.3f ms\n", r.requests,
              r.rows_written, seconds, host.LongestRoundTripMs());
  std::printf("%-18s %7s %10s %10s\n", "call", "count", "max ms", "mean ms");
  std::string longest_name;
  double longest = -1;
  for (const auto& [name, t] : host.Times()) {
    std::printf("%-18s %7d %10.3f %10.4f\n", name.c_str(), t.count, t.max_ms, t.total_ms / t.count);
    if (t.max_ms > longest) {
      longest = t.max_ms;
      longest_name = name;
    }
  }
  std::printf("longest\t%.3f\t%s\n", longest, longest_name.c_str());
  return 0;
}
