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

#include "app/main_window.h"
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

// The controls a run locks: everything but the cancel button.
std::vector<const QWidget*> SelectionControls(const MainWindow& window) {
  const Controls ui = Ui(window);
  return {ui.clearButton, ui.prefectureBox, ui.allAreasBox, ui.allKindsBox, ui.areaList,
          ui.kindTree,    ui.collapseButton, ui.expandButton, ui.optionsButton};
}

void VerifyLocked(const MainWindow& window) {
  QVERIFY(!Ui(window).startButton->isEnabled());
  QVERIFY(Ui(window).cancelButton->isEnabled());
  for (const QWidget* control : SelectionControls(window)) {
    QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
  }
  QVERIFY(!Ui(window).refreshKindsButton->isEnabled());
  QVERIFY(QApplication::overrideCursor() != nullptr);
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
}

// Back to idle: everything usable but the cancel button, status line and bar cleared.
void VerifyIdleAfterRun(const MainWindow& window) {
  QVERIFY(!window.runInProgress());
  QVERIFY(Ui(window).startButton->isEnabled());
  QVERIFY(!Ui(window).cancelButton->isEnabled());
  for (const QWidget* control : SelectionControls(window)) {
    QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
  }
  QCOMPARE(Ui(window).progressBar->value(), 0);
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void VerifyNotice(const MessageBoxRequest& box, const QString& text, const QString& caption,
                  MsgIcon icon = MsgIcon::Information) {
  QCOMPARE(box.text, text);
  QCOMPARE(box.caption, caption);
  QCOMPARE(box.icon, icon);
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
    QTest::newRow("Yes, no program for CSV") << "Yes, no program";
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
    scene.desktop.opens = answer != QStringLiteral("Yes, no program");

    Ui(*scene.window).startButton->click();
    VerifyLocked(*scene.window);
    QCOMPARE(Ui(*scene.window).statusLabel->text(), QStringLiteral("ページ情報を取得中です。しばらくお待ちください。"));
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
    // The question about replacing the old file came before the run.
    QCOMPARE(scene.desktop.boxes.front().icon, MsgIcon::Warning);
    scene.desktop.boxes.erase(scene.desktop.boxes.begin());
    scene.desktop.events.erase(scene.desktop.events.begin());

    QStringList expected = {QStringLiteral("beep"), QStringLiteral("flash"), Box(kCompletedText)};
    if (answer.startsWith(QStringLiteral("Yes")) && answer != QStringLiteral("Yes, file gone"))
      expected << QStringLiteral("open ") + path;
    if (answer == QStringLiteral("Yes, no program"))
      expected << Box(QStringLiteral("ファイルを開けませんでした。\nCSVファイルを開くプログラムが設定されているか確認してください。"));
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
    // The question says what was written; the status line keeps it afterwards.
    const int written = scene.site.Count(pair.row, pair.kind);
    QVERIFY2(scene.desktop.boxes.front().details.contains(QStringLiteral("保存した件数：%1件").arg(written)),
             qPrintable(scene.desktop.boxes.front().details));
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    VerifyIdleAfterRun(*scene.window);
    QVERIFY2(Ui(*scene.window).statusLabel->text().startsWith(QStringLiteral("完了：%1件を保存しました").arg(written)),
             qPrintable(Ui(*scene.window).statusLabel->text()));
    QCOMPARE(scene.window->resultPath(), path.toStdString());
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

    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    QCOMPARE(scene.desktop.boxes.size(), std::size_t{1});
    VerifyNotice(scene.desktop.boxes.front(), QStringLiteral("該当する情報は見つかりませんでした。"),
                 QStringLiteral("検索終了"));
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::NothingFound));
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
    RunScene scene(Paced());
    const auto [first, second] = FindTwoRowsOfOneKind(scene.site);
    QVERIFY(second.row >= 0);
    SelectTokyo(*scene.window, {first.row, second.row}, {first.kind});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("cancelled.csv"));
    ChosenFile chosen(path);
    scene.desktop.Answer(confirm ? MsgResult::Yes : MsgResult::No);
    scene.desktop.Answer(MsgResult::No);  // the completion question, when the run goes on
    // The second pair begins: the first pair's rows are all written.
    AtProgressStep(*scene.window, 2, [&] { Ui(*scene.window).cancelButton->click(); });

    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    VerifyQuestion(scene.desktop.boxes.front(), kCancelText, QStringLiteral("中断確認"), MsgResult::Yes);
    const auto rows = CompleteRows(path.toStdString());
    QVERIFY(rows.has_value());
    QCOMPARE(static_cast<int>(rows->size()), scene.window->lastReport().rows_written);
    QVERIFY(static_cast<int>(rows->size()) >= scene.site.Count(first.row, first.kind));
    if (confirm) {
      // The end says how many rows were kept and that the run can go on.
      const QString kept = QStringLiteral("取得を中断しました。\n保存済みの%1件はファイルに残っています。").arg(rows->size());
      QCOMPARE(scene.desktop.events, (std::vector<QString>{Box(kCancelText), Box(kept)}));
      QVERIFY(scene.desktop.boxes.back().details.contains(QStringLiteral("続きから取得できます")));
      QVERIFY(Ui(*scene.window).statusLabel->text().startsWith(QStringLiteral("中断：%1件を保存済み").arg(rows->size())));
      QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Cancelled));
      QVERIFY(scene.window->lastReport().stopped);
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
    RunScene scene(Paced());
    const auto [first, second] = FindTwoRowsOfOneKind(scene.site);
    QVERIFY(second.row >= 0);
    SelectTokyo(*scene.window, {first.row, second.row}, {first.kind});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("closed.csv"));
    ChosenFile chosen(path);
    QSignalSpy ended(scene.window.get(), &MainWindow::terminateRequested);
    bool stayed_open = false;
    AtProgressStep(*scene.window, 1, [&] {
      // No keeps the run going; Yes stops it, and the window stays, locked,
      // until the worker has stopped.
      scene.desktop.Answer(MsgResult::No);
      const bool closed_on_no = scene.window->close();
      const bool running_on = !scene.window->closingAfterRun() && !scene.window->controller().stopRequested();
      scene.desktop.Answer(MsgResult::Yes);
      const bool closed = scene.window->close();
      stayed_open = !closed_on_no && running_on && !closed && scene.window->isVisible() &&
                    Ui(*scene.window).cancelButton->isEnabled() && scene.window->closingAfterRun() &&
                    scene.window->runInProgress();
    });

    Ui(*scene.window).startButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kRunTimeoutMs);

    QVERIFY(stayed_open);
    QVERIFY(RunEnded(*scene.window));
    // The question, twice, and the settings written once the worker stopped.
    QCOMPARE(scene.desktop.events, (std::vector<QString>{Box(kCloseText), Box(kCloseText)}));
    VerifyQuestion(scene.desktop.boxes.front(), kCloseText, QStringLiteral("終了確認"), MsgResult::Yes);
    const std::string settings = scene.folder.ReadSettings();
    QVERIFY(settings.find("Area=13") != std::string::npos);
    QVERIFY(!Ui(*scene.window).cancelButton->isEnabled());
    QVERIFY(!Ui(*scene.window).startButton->isEnabled());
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
    QTest::addColumn<bool>("closing");
    QTest::newRow("cancel, cancel") << QStringList{"cancel", "cancel"} << QStringList{kCancelText} << false;
    QTest::newRow("close, cancel") << QStringList{"close", "cancel"} << QStringList{kCloseText} << true;
    QTest::newRow("cancel, close") << QStringList{"cancel", "close"} << QStringList{kCancelText, kCloseText} << true;
    QTest::newRow("close, close") << QStringList{"close", "close"} << QStringList{kCloseText, kCloseText} << true;
  }
  void stopRequestPending() {
    QFETCH(QStringList, actions);
    QFETCH(QStringList, questions);
    QFETCH(bool, closing);
    RunScene scene(Paced());
    const auto [first, second] = FindTwoRowsOfOneKind(scene.site);
    QVERIFY(second.row >= 0);
    SelectTokyo(*scene.window, {first.row, second.row}, {first.kind});
    QTemporaryDir out;
    ChosenFile chosen(out.filePath(QStringLiteral("pending.csv")));
    QSignalSpy ended(scene.window.get(), &MainWindow::terminateRequested);
    bool reached = false;
    bool kept_running = true;
    AtProgressStep(*scene.window, 1, [&] {
      reached = true;
      for (const QString& action : actions) {
        scene.desktop.Answer(MsgResult::Yes);
        if (action == QStringLiteral("cancel")) {
          Ui(*scene.window).cancelButton->click();
        } else {
          scene.window->close();
        }
        kept_running = kept_running && scene.window->runInProgress() && Ui(*scene.window).cancelButton->isEnabled() &&
                       !Ui(*scene.window).startButton->isEnabled();
      }
    });

    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    QVERIFY(reached);
    QVERIFY(kept_running);
    QStringList asked;
    for (const MessageBoxRequest& box : scene.desktop.boxes)
      if (box.buttons == MsgButtons::YesNo) asked << box.text;
    QCOMPARE(asked, questions);
    QCOMPARE(scene.window->closingAfterRun(), closing);
    QCOMPARE(ended.count(), closing ? 1 : 0);
    if (!closing) {
      QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Cancelled));
      VerifyIdleAfterRun(*scene.window);
    }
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
    RunScene scene(Paced());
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
              Ui(*scene.window).cancelButton->click();
            } else {
              scene.window->close();
            }
          },
          Qt::QueuedConnection);
    });

    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window) && scene.desktop.boxes.size() == 2, kRunTimeoutMs);

    QCOMPARE(scene.desktop.boxes.front().text, question);
    QCOMPARE(scene.desktop.boxes.back().text, kCompletedText);
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    QCOMPARE(scene.window->closingAfterRun(), action == QStringLiteral("close"));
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
    korvel::RunOptions options = scene.window->runOptions();
    options.wait_for_site_minutes = 0;  // end at once instead of waiting for the site
    scene.window->setRunOptions(options);
    QTemporaryDir out;
    ChosenFile chosen(out.filePath(QStringLiteral("unreachable.csv")));

    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    QCOMPARE(scene.desktop.boxes.size(), std::size_t{1});
    VerifyNotice(scene.desktop.boxes.front(),
                 QStringLiteral("サイトへのアクセスができませんでした。\r\nしばらく時間を置いてから再度実行してください。"),
                 QStringLiteral("Error"), MsgIcon::Warning);
    // It names the address it tried.
    const QString tried = QStringLiteral("127.0.0.1:%1/").arg(closed_port);
    QVERIFY2(scene.desktop.boxes.front().details.contains(tried), qPrintable(scene.desktop.boxes.front().details));
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Unreachable));
    VerifyIdleAfterRun(*scene.window);
    // Not a failed page: the run ends and a resume fetches it; the report names it.
    QCOMPARE(scene.window->lastReport().failed_pages, 0);
    QVERIFY(!scene.window->lastReport().unreachable_address.empty());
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

    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    const int failed = scene.window->lastReport().failed_pages;
    QVERIFY(failed > 0);
    QCOMPARE(scene.desktop.boxes.size(), std::size_t{1});
    VerifyNotice(scene.desktop.boxes.front(),
                 QStringLiteral("サイトがエラーを返したため、情報を取得できませんでした。\n取得できなかったページ：%1件\n"
                                "しばらく時間を置いてから再度実行してください。")
                     .arg(failed),
                 QStringLiteral("Error"), MsgIcon::Warning);
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::FailedPages));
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

    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    QCOMPARE(scene.desktop.boxes.size(), std::size_t{1});
    VerifyNotice(scene.desktop.boxes.front(),
                 QStringLiteral("取得情報をファイルに保存できませんでした。\n保存先の空き容量と書き込み権限を確認してください。"),
                 QStringLiteral("Error"), MsgIcon::Warning);
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::FileError));
    VerifyIdleAfterRun(*scene.window);
    VerifyWorkerJoined(*scene.window);
  }
};

QTEST_MAIN(RunEndTest)
#include "run_end_test.moc"
