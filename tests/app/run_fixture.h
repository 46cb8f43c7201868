// Runs of the window against the demo site on a local port: the site serves the
// test folder's own municipalities and kinds; boxes, sounds, flashing and
// opening the file are recorded by the window's desktop in the order they happen.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/build_settings.h"
#include "local_site.h"
#include "window_fixture.h"

namespace korvel::app::testing {

// Tokyo's rows in the area list, by CityID order, and the kinds' tree nodes.
inline constexpr int kTokyo = 13;
inline const std::vector<int> kKindNodes = {1, 2, 4, 5, 6};  // kinds 0..4 of the site, in tree order

using korvel::testing::DemoSite;

// The municipalities of Tokyo the site lists.
inline int TokyoRows(const DemoSite& site) {
  const demo::SiteData& data = site.data();
  return static_cast<int>(data.areas[data.FindArea(kTokyo)].cities.size());
}

// The save dialog of desktop answers with one path, or with one answer per
// showing (and then cancels), while this lives.
class ChosenFile {
 public:
  ChosenFile(RecordingDesktop& desktop, std::optional<QString> path) : desktop_(desktop) {
    desktop_.chooseFile = [this, path](const SaveDialogRequest& request) {
      asked.push_back(request);
      return path;
    };
  }
  ChosenFile(RecordingDesktop& desktop, std::vector<std::optional<QString>> answers) : desktop_(desktop) {
    desktop_.chooseFile = [this, answers](const SaveDialogRequest& request) -> std::optional<QString> {
      asked.push_back(request);
      return asked.size() <= answers.size() ? answers[asked.size() - 1] : std::nullopt;
    };
  }
  ChosenFile(const ChosenFile&) = delete;
  ChosenFile& operator=(const ChosenFile&) = delete;
  ~ChosenFile() { desktop_.chooseFile = nullptr; }
  std::vector<SaveDialogRequest> asked;

 private:
  RecordingDesktop& desktop_;
};

// A site that answers each page after a while, so a run lasts past a few of
// the window's progress draws and a cancel at a given pair lands before its end.
inline demo::ServerOptions Paced(int latency_ms = 50) {
  demo::ServerOptions options;
  options.latency_ms = latency_ms;
  return options;
}

// A program folder, the demo site over its database, and the window, with no
// pause between pages.
struct RunScene {
  explicit RunScene(demo::ServerOptions options = {},
                    const std::vector<CategoryRow>& categories = SmallCategoryTree())
      : folder(ProgramFolder::Database::Present, categories),
        site(std::move(options), folder.Folder() / "db" / "krv_data.db") {
    SetSiteRoot(site.Root());
    SetPauseMs(0);
    window = OpenWindow(desktop);
    // Drawn at once, so an action at a given pair lands while that pair is read.
    Harvest(*window).setDrawInterval(1);
  }

  ProgramFolder folder;
  RecordingDesktop desktop;
  DemoSite site;
  std::unique_ptr<MainWindow> window;
};

// Tokyo with the given rows and kinds (the site's kind indices) checked.
inline void SelectTokyo(MainWindow& window, const std::vector<int>& rows, const std::vector<int>& kinds) {
  PickPrefecture(window, kTokyo);
  for (int row : rows) Ui(window).areaList->item(row)->setCheckState(Qt::Checked);
  for (int kind : kinds) Toggle(Node(window, kKindNodes.at(static_cast<std::size_t>(kind))), true);
}

// Runs action on the window's thread once the run has begun pair number step
// (the bar is drawn a few times a second, so it may pass a step without
// showing it); once. The bar counts the pairs read to their end: pair step
// has begun once step - 1 are done.
inline void AtProgressStep(MainWindow& window, int step, std::function<void()> action) {
  HarvestJob* job = &Harvest(window);
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(job, &HarvestJob::progressChanged, job,
                                 [connection, step, action = std::move(action)](int done, int total) {
                                   if (total == 0 || done + 1 < step) return;
                                   QObject::disconnect(*connection);
                                   action();
                                 });
}

inline bool RunEnded(const MainWindow& window) { return !window.runInProgress(); }

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file's lines after the header, when it holds the header and complete rows only.
inline std::optional<std::vector<std::string>> CompleteRows(const std::filesystem::path& path) {
  const std::string bytes = ReadBytes(path);
  if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) return std::nullopt;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  if (lines.empty() || lines.front().rfind("\"", 0) != 0) return std::nullopt;
  lines.erase(lines.begin());
  for (const std::string& row : lines) {
    // Every value quoted and followed by a comma.
    if (row.size() < 3 || row.front() != '"' || row.compare(row.size() - 2, 2, "\",") != 0) return std::nullopt;
  }
  return lines;
}

}  // namespace korvel::app::testing

#if defined(__SANITIZE_THREAD__)
// Qt is not built for ThreadSanitizer and orders its threads through futexes
// it cannot see. Left out: what Qt allocates while posting a call to the
// window's thread and frees there, Qt's own thread pools (drawing, with their
// strings), the end of Qt Test's watchdog, and memory calls made inside QtCore
// and QtGui themselves.
// The run's worker hands its data over through marked points (HandOver).
extern "C" const char* __tsan_default_suppressions() {
  return "race:QMetaObject::invokeMethodImpl\n"
         "race:QRunnable::create\n"
         "race:QThreadPoolPrivate::enqueueTask\n"
         "race:QArrayData::allocate\n"
         "race:QWaitCondition::~QWaitCondition\n"
         "race:QTest::qRun\n"
         "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libQt6Core.so.6\n";
}
#endif
