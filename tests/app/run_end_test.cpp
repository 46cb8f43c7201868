// Whole runs of the window against the demo site: completion, nothing found,
// cancel, closing during a run, a repeated stop request, an unreachable site
// and a result file that cannot be created.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/category_tree_view.h"
#include "run_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

constexpr int kRunTimeoutMs = 60000;
const QString kCompletedText = QStringLiteral("情報の取得が完了しました。\n保存したファイルを開きますか？");
const QString kCancelText = QStringLiteral("取得処理を中断します。\nよろしいですか？");
const QString kCloseText = QStringLiteral("取得処理の実行中ですが終了しますか？");

struct Pair {
  int row = -1;   // Tokyo's row in the area list
  int kind = -1;  // the site's kind index
};

// The first pair of Tokyo's rows and the kinds whose count suits.
template <class Wanted>
Pair FindPair(const LocalSite& site, Wanted wanted) {
  for (int kind = 0; kind < static_cast<int>(kKindNodes.size()); ++kind) {
    for (int row = 0; row < 4; ++row) {
      if (wanted(site.Count(row, kind))) return {row, kind};
    }
  }
  return {};
}

// A kind with a few businesses in one row and at least one in a later row.
std::pair<Pair, Pair> FindTwoRowsOfOneKind(const LocalSite& site) {
  for (int kind = 0; kind < static_cast<int>(kKindNodes.size()); ++kind) {
    for (int first = 0; first < 4; ++first) {
      const int count = site.Count(first, kind);
      if (count < 1 || count > 20) continue;
      for (int second = first + 1; second < 4; ++second) {
        if (site.Count(second, kind) >= 1) return {{first, kind}, {second, kind}};
      }
    }
  }
  return {};
}

void VerifyLocked(const MainWindow& window) {
  QVERIFY(!window.btnAction->isEnabled());
  QVERIFY(window.btnCancel->isEnabled());
  for (const QWidget* control : {static_cast<const QWidget*>(window.btnClear), static_cast<const QWidget*>(window.cmbArea),
                                 static_cast<const QWidget*>(window.chkArea), static_cast<const QWidget*>(window.chkAllKinds),
                                 static_cast<const QWidget*>(window.lstArea), static_cast<const QWidget*>(window.TreeView),
                                 static_cast<const QWidget*>(window.spbCollapse),
                                 static_cast<const QWidget*>(window.spbExpand),
                                 static_cast<const QWidget*>(window.btnOptions)}) {
    QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
  }
  QVERIFY(!window.btnGetCtgr->isEnabled());
  QVERIFY(QApplication::overrideCursor() != nullptr);
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
}

// Back to idle: everything usable but the cancel button, status line and bar cleared.
void VerifyIdleAfterRun(const MainWindow& window) {
  QVERIFY(window.Worker == nullptr);
  QVERIFY(window.btnAction->isEnabled());
  QVERIFY(!window.btnCancel->isEnabled());
  for (const QWidget* control : {static_cast<const QWidget*>(window.btnClear), static_cast<const QWidget*>(window.cmbArea),
                                 static_cast<const QWidget*>(window.chkArea), static_cast<const QWidget*>(window.chkAllKinds),
                                 static_cast<const QWidget*>(window.lstArea), static_cast<const QWidget*>(window.TreeView),
                                 static_cast<const QWidget*>(window.spbCollapse),
                                 static_cast<const QWidget*>(window.spbExpand),
                                 static_cast<const QWidget*>(window.btnOptions)}) {
    QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
  }
  QCOMPARE(window.prgBar->value(), 0);
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void VerifyNotice(const MessageBoxRequest& box, const QString& text, const QString& caption) {
  QCOMPARE(box.text, text);
  QCOMPARE(box.caption, caption);
  QCOMPARE(box.icon, MsgIcon::Information);
  QCOMPARE(box.buttons, MsgButtons::Ok);
  QVERIFY(box.topmost);
}

void VerifyQuestion(const MessageBoxRequest& box, const QString& text, const QString& caption, MsgResult default_button) {
  QCOMPARE(box.text, text);
  QCOMPARE(box.caption, caption);
  QCOMPARE(box.icon, MsgIcon::Question);
  QCOMPARE(box.buttons, MsgButtons::YesNo);
  QCOMPARE(box.default_button, default_button);
  QVERIFY(box.topmost);
}

QString Box(const QString& text) { return QStringLiteral("box ") + text; }

// A port of 127.0.0.1 that was free a moment ago: nothing answers there.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// The window joins its worker when it handles the run's end.
void VerifyWorkerJoined(const MainWindow& window) { QVERIFY(RunEnded(window)); }

}  // namespace

class RunEndTest : public QObject {
  Q_OBJECT

 private slots:
  void completedRun_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("No") << "No";
    QTest::newRow("Yes") << "Yes";
    QTest::newRow("Yes, file gone") << "Yes, file gone";
  }
  void completedRun() {
    QFETCH(QString, answer);
    RunScene scene;
    const Pair pair = FindPair(scene.site, [](int count) { return count >= 1 && count <= 20; });
    QVERIFY(pair.row >= 0);
    SelectTokyo(*scene.window, {pair.row}, {pair.kind});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("一覧 (1).csv"));
    std::ofstream(path.toStdString()) << "an old file of that name\n";
    ChosenFile chosen(path);
    scene.desktop.Answer(MsgResult::Yes);  // replace the old file
    scene.desktop.answers.push_back([&](const MessageBoxRequest&) {
      if (answer == QStringLiteral("No")) return MsgResult::No;
      if (answer == QStringLiteral("Yes, file gone")) std::filesystem::remove(path.toStdString());
      return MsgResult::Yes;
    });

    scene.window->btnAction->click();
    VerifyLocked(*scene.window);
    QCOMPARE(scene.window->lblStatus->text(), QStringLiteral("ページ情報を取得中です。しばらくお待ちください。"));
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
    // The question about replacing the old file came before the run.
    QCOMPARE(scene.desktop.boxes.front().icon, MsgIcon::Warning);
    scene.desktop.boxes.erase(scene.desktop.boxes.begin());
    scene.desktop.events.erase(scene.desktop.events.begin());

    QStringList expected = {QStringLiteral("beep"), QStringLiteral("flash"), Box(kCompletedText)};
    if (answer == QStringLiteral("Yes")) expected << QStringLiteral("open ") + path;
    if (answer == QStringLiteral("Yes, file gone")) expected << Box(QStringLiteral("該当するファイルが見つかりませんでした。"));
    QCOMPARE(QStringList(scene.desktop.events.begin(), scene.desktop.events.end()), expected);
    QCOMPARE(scene.desktop.flashed, scene.window.get());
    VerifyQuestion(scene.desktop.boxes.front(), kCompletedText, QStringLiteral("処理確認"), MsgResult::No);
    if (answer == QStringLiteral("Yes, file gone")) {
      const MessageBoxRequest& gone = scene.desktop.boxes.back();
      QCOMPARE(gone.caption, QStringLiteral("Error"));
      QCOMPARE(gone.icon, MsgIcon::Information);
      QVERIFY(!gone.topmost);
    } else {
      // The old file was replaced by the run's rows.
      const auto rows = CompleteRows(path.toStdString());
      QVERIFY(rows.has_value());
      QCOMPARE(static_cast<int>(rows->size()), scene.site.Count(pair.row, pair.kind));
    }
    QCOMPARE(scene.window->RunCode, int(korvel::app::kCompleted));
    VerifyIdleAfterRun(*scene.window);
    QVERIFY(scene.window->lblStatus->text().isEmpty());
    QCOMPARE(scene.window->CsvPath, path.toStdString());
    QVERIFY(!std::filesystem::exists(scene.PageFile()));
    // Ending a run does not write the settings.
    QVERIFY(!std::filesystem::exists(scene.folder.SettingsFile()));
    VerifyWorkerJoined(*scene.window);
  }

  void runThatFindsNothing() {
    RunScene scene;
    const Pair pair = FindPair(scene.site, [](int count) { return count == 0; });
    QVERIFY(pair.row >= 0);
    SelectTokyo(*scene.window, {pair.row}, {pair.kind});
    QTemporaryDir out;
    ChosenFile chosen(out.filePath(QStringLiteral("nothing")));

    scene.window->btnAction->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    QCOMPARE(scene.desktop.boxes.size(), std::size_t{1});
    VerifyNotice(scene.desktop.boxes.front(), QStringLiteral("該当する情報は見つかりませんでした。"),
                 QStringLiteral("検索終了"));
    QCOMPARE(scene.window->RunCode, int(korvel::app::kNothingFound));
    const auto rows = CompleteRows(out.filePath(QStringLiteral("nothing.csv")).toStdString());
    QVERIFY(rows.has_value());
    QVERIFY(rows->empty());
    VerifyIdleAfterRun(*scene.window);
    VerifyWorkerJoined(*scene.window);
  }

  void cancelDuringARun_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("answered No") << false;
  }
  void cancelDuringARun() {
    QFETCH(bool, confirm);
    RunScene scene;
    const auto [first, second] = FindTwoRowsOfOneKind(scene.site);
    QVERIFY(second.row >= 0);
    SelectTokyo(*scene.window, {first.row, second.row}, {first.kind});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("cancelled.csv"));
    ChosenFile chosen(path);
    scene.desktop.Answer(confirm ? MsgResult::Yes : MsgResult::No);
    scene.desktop.Answer(MsgResult::No);  // the completion question, when the run goes on
    // The second pair begins: the first pair's rows are all written.
    AtProgressStep(*scene.window, 2, [&] { scene.window->btnCancel->click(); });

    scene.window->btnAction->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    VerifyQuestion(scene.desktop.boxes.front(), kCancelText, QStringLiteral("中断確認"), MsgResult::Yes);
    const auto rows = CompleteRows(path.toStdString());
    QVERIFY(rows.has_value());
    QCOMPARE(static_cast<int>(rows->size()), scene.window->LastRunReport.rows_written);
    QVERIFY(static_cast<int>(rows->size()) >= scene.site.Count(first.row, first.kind));
    if (confirm) {
      // No message at the end.
      QCOMPARE(scene.desktop.events, std::vector<QString>{Box(kCancelText)});
      QCOMPARE(scene.window->RunCode, int(korvel::app::kCancelled));
      QVERIFY(scene.window->LastRunReport.stopped);
    } else {
      QCOMPARE(scene.desktop.boxes.back().text, kCompletedText);
      QCOMPARE(static_cast<int>(rows->size()),
               scene.site.Count(first.row, first.kind) + scene.site.Count(second.row, second.kind));
    }
    QVERIFY(!std::filesystem::exists(scene.PageFile()));
    VerifyIdleAfterRun(*scene.window);
    VerifyWorkerJoined(*scene.window);
  }

  void closingDuringARun() {
    RunScene scene;
    const auto [first, second] = FindTwoRowsOfOneKind(scene.site);
    QVERIFY(second.row >= 0);
    SelectTokyo(*scene.window, {first.row, second.row}, {first.kind});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("closed.csv"));
    ChosenFile chosen(path);
    QSignalSpy ended(scene.window.get(), &MainWindow::terminateRequested);
    bool stayed_open = false;
    AtProgressStep(*scene.window, 1, [&] {
      scene.desktop.Answer(MsgResult::Yes);
      const bool closed = scene.window->close();
      // The window stays, locked, until the worker has stopped.
      stayed_open = !closed && scene.window->isVisible() && scene.window->btnCancel->isEnabled() &&
                    scene.window->RunCode == korvel::app::kClosing && scene.window->Worker != nullptr;
    });

    scene.window->btnAction->click();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kRunTimeoutMs);

    QVERIFY(stayed_open);
    QVERIFY(RunEnded(*scene.window));
    // One question, and the settings written once the worker stopped.
    QCOMPARE(scene.desktop.events, std::vector<QString>{Box(kCloseText)});
    const std::string settings = scene.folder.ReadSettings();
    QVERIFY(settings.find("Area=13") != std::string::npos);
    QVERIFY(!scene.window->btnCancel->isEnabled());
    QVERIFY(!scene.window->btnAction->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(CompleteRows(path.toStdString()).has_value());
    QVERIFY(!std::filesystem::exists(scene.PageFile()));
    VerifyWorkerJoined(*scene.window);
  }

  // Clicks on the cancel button or the close box while a stop request is
  // pending change nothing until the worker's last call, which ends the run once.
  void stopRequestPending_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("outcome");
    QTest::newRow("cancel, cancel") << QStringList{"cancel", "cancel"} << QStringList{kCancelText}
                                    << int(korvel::app::kCancelled);
    QTest::newRow("close, cancel") << QStringList{"close", "cancel"} << QStringList{kCloseText}
                                   << int(korvel::app::kClosing);
    QTest::newRow("cancel, close") << QStringList{"cancel", "close"} << QStringList{kCancelText, kCloseText}
                                   << int(korvel::app::kClosing);
    QTest::newRow("close, close") << QStringList{"close", "close"} << QStringList{kCloseText, kCloseText}
                                  << int(korvel::app::kClosing);
  }
  void stopRequestPending() {
    QFETCH(QStringList, actions);
    QFETCH(QStringList, questions);
    QFETCH(int, outcome);
    RunScene scene;
    const auto [first, second] = FindTwoRowsOfOneKind(scene.site);
    QVERIFY(second.row >= 0);
    SelectTokyo(*scene.window, {first.row, second.row}, {first.kind});
    QTemporaryDir out;
    ChosenFile chosen(out.filePath(QStringLiteral("pending.csv")));
    QSignalSpy ended(scene.window.get(), &MainWindow::terminateRequested);
    korvel::HarvestWorker* worker = nullptr;
    bool kept_running = true;
    AtProgressStep(*scene.window, 1, [&] {
      worker = scene.window->Worker.get();
      for (const QString& action : actions) {
        scene.desktop.Answer(MsgResult::Yes);
        if (action == QStringLiteral("cancel")) {
          scene.window->btnCancel->click();
        } else {
          scene.window->close();
        }
        kept_running = kept_running && scene.window->Worker.get() == worker && scene.window->btnCancel->isEnabled() &&
                       !scene.window->btnAction->isEnabled();
      }
    });

    scene.window->btnAction->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    QVERIFY(worker != nullptr);
    QVERIFY(kept_running);
    QStringList asked;
    for (const MessageBoxRequest& box : scene.desktop.boxes) asked << box.text;
    QCOMPARE(asked, questions);
    QCOMPARE(scene.window->RunCode, outcome);
    QCOMPARE(ended.count(), outcome == korvel::app::kClosing ? 1 : 0);
    if (outcome == korvel::app::kCancelled) VerifyIdleAfterRun(*scene.window);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    VerifyWorkerJoined(*scene.window);
  }

  // The run ends while the cancel or close question is still open (its message
  // loop serves the worker's last call): the answer Yes then stops nothing, and
  // a confirmed close still ends the program.
  void runEndsWhileAQuestionIsOpen_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("question");
    QTest::newRow("cancel") << "cancel" << kCancelText;
    QTest::newRow("close") << "close" << kCloseText;
  }
  void runEndsWhileAQuestionIsOpen() {
    QFETCH(QString, action);
    QFETCH(QString, question);
    RunScene scene;
    const Pair pair = FindPair(scene.site, [](int count) { return count >= 1 && count <= 20; });
    QVERIFY(pair.row >= 0);
    SelectTokyo(*scene.window, {pair.row}, {pair.kind});
    QTemporaryDir out;
    ChosenFile chosen(out.filePath(QStringLiteral("late.csv")));
    QSignalSpy ended(scene.window.get(), &MainWindow::terminateRequested);
    scene.desktop.answers.push_back([&](const MessageBoxRequest&) {
      const bool run_ended = QTest::qWaitFor([&] { return RunEnded(*scene.window); }, kRunTimeoutMs);
      return run_ended ? MsgResult::Yes : MsgResult::No;
    });
    scene.desktop.Answer(MsgResult::No);  // the completion question, shown meanwhile
    // The user's click comes from the message loop, not from inside a worker's call.
    AtProgressStep(*scene.window, 1, [&] {
      QMetaObject::invokeMethod(
          scene.window.get(),
          [&] {
            if (action == QStringLiteral("cancel")) {
              scene.window->btnCancel->click();
            } else {
              scene.window->close();
            }
          },
          Qt::QueuedConnection);
    });

    scene.window->btnAction->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window) && scene.desktop.boxes.size() == 2, kRunTimeoutMs);

    QCOMPARE(scene.desktop.boxes.front().text, question);
    QCOMPARE(scene.desktop.boxes.back().text, kCompletedText);
    QCOMPARE(scene.window->RunCode, int(action == QStringLiteral("cancel") ? korvel::app::kCompleted
                                                                             : korvel::app::kCloseRequested));
    QCOMPARE(ended.count(), action == QStringLiteral("cancel") ? 0 : 1);
    QCOMPARE(std::filesystem::exists(scene.folder.SettingsFile()), action == QStringLiteral("close"));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    VerifyWorkerJoined(*scene.window);
  }

  void unreachableSite() {
    RunScene scene;
    const Pair pair = FindPair(scene.site, [](int count) { return count >= 1; });
    QVERIFY(pair.row >= 0);
    const int closed_port = ClosedPort();
    QVERIFY(closed_port > 0);
    korvel::SetSiteRoot("http://127.0.0.1:" + std::to_string(closed_port) + "/");
    SelectTokyo(*scene.window, {pair.row}, {pair.kind});
    QTemporaryDir out;
    ChosenFile chosen(out.filePath(QStringLiteral("unreachable.csv")));

    scene.window->btnAction->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    QCOMPARE(scene.desktop.boxes.size(), std::size_t{1});
    VerifyNotice(scene.desktop.boxes.front(),
                 QStringLiteral("サイトへのアクセスができませんでした。\r\nしばらく時間を置いてから再度実行してください。"),
                 QStringLiteral("Error"));
    QCOMPARE(scene.window->RunCode, int(korvel::app::kSiteUnreachable));
    VerifyIdleAfterRun(*scene.window);
    // Not a failed page: the run ends and a resume fetches it; the report names it.
    QCOMPARE(scene.window->LastRunReport.failed_pages, 0);
    QVERIFY(!scene.window->LastRunReport.unreachable_address.empty());
    VerifyWorkerJoined(*scene.window);
  }

  void siteAnsweringErrors() {
    korvel::demo::ServerOptions failing;
    failing.fail_rate = 1.0;
    failing.fail_kind = korvel::demo::FailKind::Status500;
    RunScene scene(failing);
    SelectTokyo(*scene.window, {0}, {0});
    QTemporaryDir out;
    ChosenFile chosen(out.filePath(QStringLiteral("errors.csv")));

    scene.window->btnAction->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    const int failed = scene.window->LastRunReport.failed_pages;
    QVERIFY(failed > 0);
    QCOMPARE(scene.desktop.boxes.size(), std::size_t{1});
    VerifyNotice(scene.desktop.boxes.front(),
                 QStringLiteral("サイトがエラーを返したため、情報を取得できませんでした。\n取得できなかったページ：%1件\n"
                                "しばらく時間を置いてから再度実行してください。")
                     .arg(failed),
                 QStringLiteral("Error"));
    QCOMPARE(scene.window->RunCode, int(korvel::app::kFailedPages));
    VerifyIdleAfterRun(*scene.window);
    VerifyWorkerJoined(*scene.window);
  }

  void resultFileCannotBeCreated() {
    RunScene scene;
    const Pair pair = FindPair(scene.site, [](int count) { return count >= 1; });
    QVERIFY(pair.row >= 0);
    SelectTokyo(*scene.window, {pair.row}, {pair.kind});
    QTemporaryDir out;
    ChosenFile chosen(out.filePath(QStringLiteral("missing folder/result.csv")));

    scene.window->btnAction->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    QCOMPARE(scene.desktop.boxes.size(), std::size_t{1});
    VerifyNotice(scene.desktop.boxes.front(),
                 QStringLiteral("取得情報をファイルに保存できませんでした。\n保存先の空き容量と書き込み権限を確認してください。"),
                 QStringLiteral("Error"));
    QCOMPARE(scene.window->RunCode, int(kResultFileFailed));
    VerifyIdleAfterRun(*scene.window);
    VerifyWorkerJoined(*scene.window);
  }
};

QTEST_MAIN(RunEndTest)
#include "run_end_test.moc"
