// Whole runs of the window against the demo site: completion, cancel, closing
// during a run, a repeated stop request, and the runs that end with a notice
// (nothing found, an unreachable site, a site answering errors, a result file
// that cannot be created).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "app/main_window.h"
#include "folder_files.h"
#include "local_site.h"
#include "run_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;
using korvel::testing::FileNames;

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
Pair FindPair(const DemoSite& site, Wanted wanted) {
  for (int kind = 0; kind < static_cast<int>(kKindNodes.size()); ++kind) {
    for (int row = 0; row < 4; ++row) {
      if (wanted(site.model().Count(row, kind))) return {row, kind};
    }
  }
  return {};
}

// A kind with a few businesses in one row and at least one in a later row.
std::pair<Pair, Pair> FindTwoRowsOfOneKind(const DemoSite& site) {
  for (int kind = 0; kind < static_cast<int>(kKindNodes.size()); ++kind) {
    for (int first = 0; first < 4; ++first) {
      const int count = site.model().Count(first, kind);
      if (count < 1 || count > 20) continue;
      for (int second = first + 1; second < 4; ++second) {
        if (site.model().Count(second, kind) >= 1) return {{first, kind}, {second, kind}};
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
  // The bar stays where the run left it: full after a run that went through
  // every pair, short of full after one that stopped early.
  const std::optional<korvel::RunOutcome> outcome = window.lastOutcome();
  const bool went_through = outcome && !window.lastReport().stopped &&
                            (*outcome == korvel::RunOutcome::Completed || *outcome == korvel::RunOutcome::NothingFound ||
                             *outcome == korvel::RunOutcome::FailedPages || *outcome == korvel::RunOutcome::Incomplete);
  const QProgressBar* bar = Ui(window).progressBar;
  if (went_through) {
    QCOMPARE(bar->value(), bar->maximum());
  } else {
    QVERIFY2(bar->value() < bar->maximum(), qPrintable(QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum())));
  }
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

// What the window shows behind a box at a run's end.
struct BehindTheBox {
  QString status;
  bool cancel_enabled = true;
  int bar = -1;
};

// Records what the window shows when the next box comes, and answers it with its first button.
void WatchBehindTheNextBox(RecordingDesktop& desktop, const MainWindow& window, BehindTheBox& seen) {
  desktop.answers.push_back([&window, &seen](const MessageBoxRequest& box) {
    seen = {Ui(window).statusLabel->text(), Ui(window).cancelButton->isEnabled(), Ui(window).progressBar->value()};
    return box.buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
  });
}

void VerifyNotice(const MessageBoxRequest& box, const QString& text, const QString& caption,
                  MsgIcon icon = MsgIcon::Information) {
  QCOMPARE(box.text, text);
  QCOMPARE(BoxTitle(box), caption);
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

std::vector<std::string> FilesIn(const QTemporaryDir& dir) { return FileNames(dir.path().toStdString()); }

// The database's folder holds the database and the settings, once written: a run leaves nothing there.
void VerifyDatabaseFolderUntouched(const RunScene& scene) {
  std::vector<std::string> expected{"krv_data.db"};
  if (std::filesystem::exists(scene.folder.SettingsFile())) {
    QCOMPARE(scene.folder.SettingsFile().parent_path(), scene.folder.Folder() / "db");
    expected.push_back(scene.folder.SettingsFile().filename().string());
  }
  std::sort(expected.begin(), expected.end());
  const std::vector<std::string> names = FileNames(scene.folder.Folder() / "db");
  QString shown;
  for (const std::string& name : names) shown += QString::fromStdString(name) + QLatin1Char(' ');
  QVERIFY2(names == expected, qPrintable(shown));
}

// Runs that end with one notice: how each is set up, and what the user is told.
struct NoticeCase {
  const char* name;
  std::function<bool(int count)> wanted;  // the pair chosen: its number of businesses suits
  bool site_fails = false;                // every answer of the site is HTTP 500
  bool site_closed = false;               // the site root is a port nobody listens on
  const char* file;                       // the chosen result file, inside a fresh folder
  korvel::RunOutcome outcome;
  QString text;  // %1: the failed pages
  QString caption;
  MsgIcon icon;
  std::vector<std::string> files_after;  // what the result's folder holds afterwards
};

const std::vector<NoticeCase>& NoticeCases() {
  static const std::vector<NoticeCase> cases = {
      {"nothing found", [](int count) { return count == 0; }, false, false, "nothing",
       korvel::RunOutcome::NothingFound, QStringLiteral("該当する情報は見つかりませんでした。"),
       QStringLiteral("検索終了"), MsgIcon::Information, {"nothing.csv"}},
      {"unreachable site", [](int count) { return count >= 1; }, false, true, "unreachable.csv",
       korvel::RunOutcome::Unreachable,
       QStringLiteral("サイトへのアクセスができませんでした。\nファイルに保存した施設はありません。\n"
                      "しばらく時間を置いてから再度実行してください。"),
       QStringLiteral("エラー"), MsgIcon::Warning, {}},  // no page was read: nothing is left
      {"site answering errors", [](int count) { return count >= 1; }, true, false, "errors.csv",
       korvel::RunOutcome::FailedPages,
       QStringLiteral("サイトがエラーを返したため、情報を取得できませんでした。\n取得できなかったページ：%1件\n"
                      "しばらく時間を置いてから再度実行してください。"),
       QStringLiteral("エラー"), MsgIcon::Warning, {"errors.csv", "errors.csv.krvjob"}},
      {"result file cannot be created", [](int count) { return count >= 1; }, false, false, "missing folder/result.csv",
       korvel::RunOutcome::FileError,
       QStringLiteral("取得情報をファイルに保存できませんでした。\n保存先の空き容量と書き込み権限を確認してください。"),
       QStringLiteral("エラー"), MsgIcon::Warning, {}},
  };
  return cases;
}

// The window joins its worker when it handles the run's end.
void VerifyWorkerJoined(const MainWindow& window) { QVERIFY(RunEnded(window)); }

}  // namespace

class RunEndTest : public QObject {
  Q_OBJECT

 private slots:
  // The file error names the path as the user chose it: Japanese, and a
  // folder whose name cp932 cannot hold, shown as they are.
  void fileErrorShowsThePathReadably() {
    RunScene scene;
    const Pair pair = FindPair(scene.site, [](int count) { return count >= 1; });
    QVERIFY(pair.row >= 0);
    SelectTokyo(*scene.window, {pair.row}, {pair.kind});
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("𠮷野"));  // never made: the file cannot be created
    const QString path = folder + QStringLiteral("/コルベル一覧_東京都.csv");
    ChosenFile chosen(scene.desktop, path);
    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::FileError));
    QVERIFY(!scene.desktop.shown.empty());
    const MessageBoxRequest& box = scene.desktop.shown.back();
    QVERIFY2(box.details.contains(QDir::toNativeSeparators(path)) || box.details.contains(path),
             qPrintable(box.details));
    QVERIFY2(!box.details.contains(QChar(0xFFFD)), qPrintable(box.details));
  }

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
    ChosenFile chosen(scene.desktop, path);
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
    QCOMPARE(scene.desktop.shown.front().icon, MsgIcon::Warning);
    scene.desktop.shown.erase(scene.desktop.shown.begin());
    scene.desktop.events.erase(scene.desktop.events.begin());

    QStringList expected = {QStringLiteral("beep"), QStringLiteral("flash"), Box(kCompletedText)};
    if (answer.startsWith(QStringLiteral("Yes")) && answer != QStringLiteral("Yes, file gone"))
      expected << QStringLiteral("open ") + path;
    if (answer == QStringLiteral("Yes, no program"))
      expected << Box(QStringLiteral("ファイルを開けませんでした。\nCSVファイルを開くプログラムが設定されているか確認してください。"));
    if (answer == QStringLiteral("Yes, file gone")) expected << Box(QStringLiteral("該当するファイルが見つかりませんでした。"));
    QCOMPARE(QStringList(scene.desktop.events.begin(), scene.desktop.events.end()), expected);
    QCOMPARE(scene.desktop.flashed, scene.window.get());
    VerifyQuestion(scene.desktop.shown.front(), kCompletedText, QStringLiteral("処理確認"), MsgResult::No);
    if (answer == QStringLiteral("Yes, file gone")) {
      const MessageBoxRequest& gone = scene.desktop.shown.back();
      QCOMPARE(BoxTitle(gone), QStringLiteral("エラー"));
      QCOMPARE(gone.icon, MsgIcon::Warning);
      QVERIFY(!gone.topmost);
    } else {
      // The old file was replaced by the run's rows.
      const auto rows = CompleteRows(path.toStdString());
      QVERIFY(rows.has_value());
      QCOMPARE(static_cast<int>(rows->size()), scene.site.model().Count(pair.row, pair.kind));
    }
    // The question says what was written; the status line keeps it afterwards.
    const int written = scene.site.model().Count(pair.row, pair.kind);
    QVERIFY2(scene.desktop.shown.front().details.contains(QStringLiteral("保存した件数：%1件").arg(written)),
             qPrintable(scene.desktop.shown.front().details));
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    VerifyIdleAfterRun(*scene.window);
    QVERIFY2(Ui(*scene.window).statusLabel->text().startsWith(QStringLiteral("完了：%1件を保存しました").arg(written)),
             qPrintable(Ui(*scene.window).statusLabel->text()));
    QCOMPARE(scene.window->resultPath(), path.toStdString());
    // Nothing beside the result: a whole run removes its journal.
    const std::vector<std::string> none, result{"一覧 (1).csv"};
    QCOMPARE(FilesIn(out), answer == QStringLiteral("Yes, file gone") ? none : result);
    VerifyDatabaseFolderUntouched(scene);
    // The run kept the session as it started and ended: a whole run leaves no run to offer.
    QVERIFY2(scene.folder.ReadSettings().find("InterruptedRun=\r\n") != std::string::npos, scene.folder.ReadSettings().c_str());
    VerifyWorkerJoined(*scene.window);
  }

  // Runs that end with one notice and nothing to open: the window says why and is idle again.
  void runEndsWithANotice_data() {
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < NoticeCases().size(); ++i) QTest::newRow(NoticeCases()[i].name) << static_cast<int>(i);
  }
  void runEndsWithANotice() {
    QFETCH(int, index);
    const NoticeCase& expected = NoticeCases()[static_cast<std::size_t>(index)];
    korvel::demo::ServerOptions site;
    if (expected.site_fails) {
      site.fail_rate = 1.0;
      site.fail_kind = korvel::demo::FailKind::Status500;
    }
    RunScene scene(site);
    const Pair pair = FindPair(scene.site, expected.wanted);
    QVERIFY(pair.row >= 0);
    const int closed_port = korvel::testing::UnusedPort();
    if (expected.site_closed) {
      korvel::SetSiteRoot("http://127.0.0.1:" + std::to_string(closed_port) + "/");
      korvel::RunOptions options = scene.window->runOptions();
      options.wait_for_site_minutes = 0;  // end at once instead of waiting for the site
      scene.window->setRunOptions(options);
    }
    SelectTokyo(*scene.window, {pair.row}, {pair.kind});
    QTemporaryDir out;
    ChosenFile chosen(scene.desktop, out.filePath(QString::fromUtf8(expected.file)));

    BehindTheBox behind;
    WatchBehindTheNextBox(scene.desktop, *scene.window, behind);

    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    const korvel::RunReport& report = scene.window->lastReport();
    QCOMPARE(scene.window->lastOutcome(), std::optional(expected.outcome));
    // Behind the box the window already says the run has ended, in the cause's words.
    QCOMPARE(behind.status, Ui(*scene.window).statusLabel->text());
    QVERIFY2(!behind.status.contains(QStringLiteral("取得中")), qPrintable(behind.status));
    QVERIFY2(!behind.status.contains(QStringLiteral("サイトにアクセスできませんでした")), qPrintable(behind.status));
    QVERIFY(!behind.cancel_enabled);
    QCOMPARE(behind.bar, Ui(*scene.window).progressBar->value());
    QCOMPARE(report.failed_pages > 0, expected.site_fails);
    QCOMPARE(scene.desktop.shown.size(), std::size_t{1});
    const QString text = expected.site_fails ? expected.text.arg(report.failed_pages) : expected.text;
    VerifyNotice(scene.desktop.shown.front(), text, expected.caption, expected.icon);
    // An unreachable site is no failed page (a resume fetches it); the notice names the address tried.
    QCOMPARE(!report.unreachable_address.empty(), expected.site_closed);
    if (expected.site_closed) {
      const QString tried = QStringLiteral("127.0.0.1:%1/").arg(closed_port);
      QVERIFY2(scene.desktop.shown.front().details.contains(tried), qPrintable(scene.desktop.shown.front().details));
    }
    // A result file that was made holds the header alone.
    if (!expected.files_after.empty()) {
      const auto rows = CompleteRows(std::filesystem::path(out.path().toStdString()) / expected.files_after.front());
      QVERIFY(rows.has_value());
      QVERIFY(rows->empty());
    }
    QCOMPARE(FilesIn(out), expected.files_after);
    VerifyDatabaseFolderUntouched(scene);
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
    ChosenFile chosen(scene.desktop, path);
    scene.desktop.Answer(confirm ? MsgResult::Yes : MsgResult::No);
    scene.desktop.Answer(MsgResult::No);  // the completion question, when the run goes on
    // The second pair begins: the first pair's rows are all written.
    AtProgressStep(*scene.window, 2, [&] { Ui(*scene.window).cancelButton->click(); });

    Ui(*scene.window).startButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);

    VerifyQuestion(scene.desktop.shown.front(), kCancelText, QStringLiteral("中断確認"), MsgResult::Yes);
    const auto rows = CompleteRows(path.toStdString());
    QVERIFY(rows.has_value());
    QCOMPARE(static_cast<int>(rows->size()), scene.window->lastReport().rows_written);
    QVERIFY(static_cast<int>(rows->size()) >= scene.site.model().Count(first.row, first.kind));
    if (confirm) {
      // The end says how many rows were kept and that the run can go on.
      const QString kept = QStringLiteral("取得を中断しました。\n保存済みの%1件はファイルに残っています。").arg(rows->size());
      QCOMPARE(scene.desktop.events, (std::vector<QString>{Box(kCancelText), Box(kept)}));
      QVERIFY(scene.desktop.shown.back().details.contains(QStringLiteral("続きから取得できます")));
      QVERIFY(Ui(*scene.window).statusLabel->text().startsWith(QStringLiteral("中断：%1件を保存済み").arg(rows->size())));
      QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Cancelled));
      QVERIFY(scene.window->lastReport().stopped);
    } else {
      QCOMPARE(scene.desktop.shown.back().text, kCompletedText);
      QCOMPARE(static_cast<int>(rows->size()),
               scene.site.model().Count(first.row, first.kind) + scene.site.model().Count(second.row, second.kind));
    }
    // A stopped run keeps its journal for a resume; a whole one removes it.
    const std::vector<std::string> stopped{"cancelled.csv", "cancelled.csv.krvjob"}, whole{"cancelled.csv"};
    QCOMPARE(FilesIn(out), confirm ? stopped : whole);
    VerifyDatabaseFolderUntouched(scene);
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
    ChosenFile chosen(scene.desktop, path);
    QSignalSpy ended(scene.window.get(), &MainWindow::terminateRequested);
    bool stayed_open = false;
    AtProgressStep(*scene.window, 1, [&] {
      // No keeps the run going; Yes stops it, and the window stays, locked,
      // until the worker has stopped.
      scene.desktop.Answer(MsgResult::No);
      const bool closed_on_no = scene.window->close();
      const bool running_on = !scene.window->closingAfterRun() && !Harvest(*scene.window).stopRequested();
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
    VerifyQuestion(scene.desktop.shown.front(), kCloseText, QStringLiteral("終了確認"), MsgResult::Yes);
    const std::string settings = scene.folder.ReadSettings();
    QVERIFY(settings.find("Area=13") != std::string::npos);
    QVERIFY(!Ui(*scene.window).cancelButton->isEnabled());
    QVERIFY(!Ui(*scene.window).startButton->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(CompleteRows(path.toStdString()).has_value());
    const std::vector<std::string> stopped{"closed.csv", "closed.csv.krvjob"};
    QCOMPARE(FilesIn(out), stopped);
    VerifyDatabaseFolderUntouched(scene);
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
    ChosenFile chosen(scene.desktop, out.filePath(QStringLiteral("pending.csv")));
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
    for (const MessageBoxRequest& box : scene.desktop.shown)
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
    ChosenFile chosen(scene.desktop, out.filePath(QStringLiteral("late.csv")));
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
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window) && scene.desktop.shown.size() == 2, kRunTimeoutMs);

    // The question no longer applies: withdrawn, whatever its answer, and the
    // completion told after it, never beside it.
    const std::vector<QString> told = {QStringLiteral("box ") + question, QStringLiteral("withdraw"),
                                       QStringLiteral("box ") + kCompletedText};
    std::vector<QString> events;
    for (const QString& event : scene.desktop.events)
      if (event.startsWith(QStringLiteral("box ")) || event == QStringLiteral("withdraw")) events.push_back(event);
    QCOMPARE(events, told);
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    QVERIFY(!scene.window->closingAfterRun());
    QCOMPARE(ended.count(), 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    VerifyWorkerJoined(*scene.window);
  }
};

QTEST_MAIN(RunEndTest)
#include "run_end_test.moc"
