// Runs of the window against the demo site on a local port: the site serves the
// test folder's own municipalities and kinds; boxes, sounds, flashing and
// opening the file are recorded in the order they happen.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/desktop_actions.h"
#include "app/save_dialog.h"
#include "common/build_settings.h"
#include "demo/demo_server.h"
#include "window_fixture.h"

namespace korvel::app::testing {

// Tokyo's rows in the area list, by CityID order, and the kinds' tree nodes.
inline constexpr int kTokyo = 13;
inline const std::vector<int> kKindNodes = {1, 2, 4, 5, 6};  // kinds 0..4 of the site, in tree order

class LocalSite {
 public:
  explicit LocalSite(const std::filesystem::path& db, demo::ServerOptions options = {}) {
    std::string error;
    std::optional<demo::SiteData> data = demo::LoadSiteData(db, &error);
    if (!data) throw std::runtime_error(error);
    server_ = std::make_unique<demo::DemoServer>(std::move(*data), std::move(options));
    port_ = server_->Start(0, &error);
    if (port_ < 0) throw std::runtime_error(error);
  }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Businesses of Tokyo's row `row` of kind `kind` (the site's indices).
  int Count(int row, int kind) const { return server_->model().Count(row, kind); }
  int TokyoRows() const {
    const demo::SiteData& data = server_->data();
    return static_cast<int>(data.areas[data.FindArea(kTokyo)].cities.size());
  }
  const demo::SiteModel& model() const { return server_->model(); }

 private:
  std::unique_ptr<demo::DemoServer> server_;
  int port_ = -1;
};

// Everything the user sees or hears at the end of a run, in order.
class Desktop {
 public:
  Desktop() {
    SetMessageBoxHandler([this](const MessageBoxRequest& request) {
      boxes.push_back(request);
      events.push_back(QStringLiteral("box ") + request.text);
      if (answers.empty()) return request.buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
      auto answer = std::move(answers.front());
      answers.pop_front();
      return answer(request);
    });
    DesktopActions actions;
    actions.play_question_sound = [this] { events.push_back(QStringLiteral("beep")); };
    actions.flash_until_foreground = [this](QWidget* window) {
      events.push_back(QStringLiteral("flash"));
      flashed = window;
    };
    actions.open_with_associated_program = [this](const QString& path) {
      events.push_back("open " + path);
      return opens;
    };
    SetDesktopActions(std::move(actions));
  }
  ~Desktop() {
    SetMessageBoxHandler({});
    SetDesktopActions({});
  }
  void Answer(MsgResult result) {
    answers.push_back([result](const MessageBoxRequest&) { return result; });
  }

  std::vector<MessageBoxRequest> boxes;
  std::vector<QString> events;
  std::deque<std::function<MsgResult(const MessageBoxRequest&)>> answers;
  QWidget* flashed = nullptr;
  bool opens = true;  // a program is set for the file's type
};

// The save dialog answers with one path, or with one answer per showing (and
// then cancels).
class ChosenFile {
 public:
  explicit ChosenFile(std::optional<QString> path) {
    SetSaveDialogHandler([this, path](const SaveDialogRequest& request) {
      asked.push_back(request);
      return path;
    });
  }
  explicit ChosenFile(std::vector<std::optional<QString>> answers) {
    SetSaveDialogHandler([this, answers](const SaveDialogRequest& request) -> std::optional<QString> {
      asked.push_back(request);
      return asked.size() <= answers.size() ? answers[asked.size() - 1] : std::nullopt;
    });
  }
  ~ChosenFile() { SetSaveDialogHandler({}); }
  std::vector<SaveDialogRequest> asked;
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
        site(folder.Folder() / "db" / "krv_data.db", std::move(options)) {
    SetSiteRoot(site.Root());
    SetPauseMs(0);
    window = OpenWindow();
    // Drawn at once, so an action at a given pair lands while that pair is read.
    window->controller().setDrawInterval(1);
  }
  std::filesystem::path PageFile() const { return folder.Folder() / "db" / "tmp.dat"; }

  ProgramFolder folder;
  Desktop desktop;
  LocalSite site;
  std::unique_ptr<MainWindow> window;
};

// Tokyo with the given rows and kinds (the site's kind indices) checked.
inline void SelectTokyo(MainWindow& window, const std::vector<int>& rows, const std::vector<int>& kinds) {
  PickPrefecture(window, kTokyo);
  for (int row : rows) Ui(window).areaList->item(row)->setCheckState(Qt::Checked);
  for (int kind : kinds) Toggle(Node(window, kKindNodes.at(static_cast<std::size_t>(kind))), true);
}

// Runs action on the window's thread once the bar has reached step (the bar
// is drawn a few times a second, so it may pass a step without showing it); once.
inline void AtProgressStep(MainWindow& window, int step, std::function<void()> action) {
  QProgressBar* bar = Ui(window).progressBar;
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(bar, &QProgressBar::valueChanged, bar,
                                 [connection, step, action = std::move(action)](int value) {
                                   if (value < step) return;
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
