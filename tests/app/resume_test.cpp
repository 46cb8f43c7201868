// Going on with an interrupted run: a run cancelled in one window is resumed
// from a restarted window, and a journal that does not belong to the current
// selection is never used.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "harvest/run_journal.h"
#include "run_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

constexpr int kRunTimeoutMs = 60000;
const QString kResumeText = QStringLiteral("前回中断した取得処理を途中から再開しますか？");

// Tokyo's four rows with one kind that has businesses in the first row and in a later one.
struct Selection {
  int kind = -1;
  int first_row_count = 0;
  int total = 0;
};

Selection FindSelection(const DemoSite& site) {
  // Rows of a pair's first listing page.
  auto rows = [&site](int row, int kind) { return std::min(site.model().Count(row, kind), 20); };
  for (int kind = 0; kind < static_cast<int>(kKindNodes.size()); ++kind) {
    const int first = rows(0, kind);
    const int later = rows(1, kind) + rows(2, kind) + rows(3, kind);
    if (first >= 1 && later >= 1) return {kind, first, first + later};
  }
  return {};
}

// A whole run of the window's selection into path; the completion question is answered No.
void RunToTheEnd(RunScene& scene, const QString& path) {
  ChosenFile chosen(scene.desktop, path);
  scene.desktop.Answer(MsgResult::No);
  Ui(*scene.window).startButton->click();
  QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
}

// A run of the window's selection into path, cancelled when the second pair begins.
void RunAndCancel(RunScene& scene, const QString& path) {
  ChosenFile chosen(scene.desktop, path);
  scene.desktop.Answer(MsgResult::Yes);  // the cancel question
  AtProgressStep(*scene.window, 2, [&] { Ui(*scene.window).cancelButton->click(); });
  Ui(*scene.window).startButton->click();
  QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
  QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Cancelled));
}

const QString kOfferText = QStringLiteral("前回の取得処理は途中で終わっています。\n続きから取得しますか？");

// Closes the idle window (which stores the selections and options) and opens a
// new one; the offer to go on with an interrupted run is answered with offer.
void Restart(RunScene& scene, MsgResult offer = MsgResult::No) {
  QVERIFY(scene.window->close());
  scene.window.reset();
  scene.desktop.shown.clear();
  scene.desktop.answers.clear();
  scene.desktop.answers.push_back([offer](const MessageBoxRequest& box) {
    return box.text == kOfferText ? offer : MsgResult::No;
  });
  scene.window = OpenWindow(scene.desktop);
  Harvest(*scene.window).setDrawInterval(1);
}

// Restarts the window as Restart does, with LastFolder in krv.ini pointing at folder
// meanwhile, so the folder a proposal opens in tells where it came from.
void RestartWithLastFolder(RunScene& scene, const QString& folder) {
  QVERIFY(scene.window->close());
  std::string settings = scene.folder.ReadSettings();
  const std::size_t key = settings.find("LastFolder=");
  QVERIFY(key != std::string::npos);
  const std::size_t value = key + std::string("LastFolder=").size();
  settings.replace(value, settings.find_first_of("\r\n", value) - value, folder.toStdString());
  scene.folder.WriteSettings(settings);
  Restart(scene);
}

bool Asked(const RecordingDesktop& desktop, const QString& text) {
  for (const MessageBoxRequest& box : desktop.shown) {
    if (box.text == text) return true;
  }
  return false;
}

}  // namespace

class ResumeTest : public QObject {
  Q_OBJECT

 private slots:
  // An interrupted run in a folder whose name cp932 cannot hold is offered
  // again: krv.ini keeps its path whole.
  void interruptedRunInAFolderCp932CannotHoldIsOfferedAgain() {
    RunScene scene(Paced());
    const Selection selection = FindSelection(scene.site);
    QVERIFY(selection.kind >= 0);
    SelectTokyo(*scene.window, {0, 1, 2, 3}, {selection.kind});
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("𠮷野"));
    QVERIFY(QDir().mkpath(folder));
    RunAndCancel(scene, folder + QStringLiteral("/コルベル一覧_東京都.csv"));
    Restart(scene);
    QVERIFY(Asked(scene.desktop, kOfferText));
  }

  // 続きから goes on from the journal; 最初から starts anew once the file may
  // be replaced. Either way the file ends as one uninterrupted run writes it.
  void startAfterACancelledRun_data() {
    QTest::addColumn<bool>("resume");
    QTest::newRow("続きから取得") << true;
    QTest::newRow("最初から取得") << false;
  }
  void startAfterACancelledRun() {
    QFETCH(bool, resume);
    RunScene scene(Paced());
    const Selection selection = FindSelection(scene.site);
    QVERIFY(selection.kind >= 0);
    SelectTokyo(*scene.window, {0, 1, 2, 3}, {selection.kind});
    QTemporaryDir out;
    const QString whole = out.filePath(QStringLiteral("whole.csv"));
    const QString path = out.filePath(QStringLiteral("一覧.csv"));
    const std::filesystem::path journal = korvel::JournalPathFor(path.toStdString());
    RunToTheEnd(scene, whole);
    QVERIFY(!std::filesystem::exists(korvel::JournalPathFor(whole.toStdString())));

    RunAndCancel(scene, path);
    const int rows_before = scene.window->lastReport().rows_written;
    QVERIFY(rows_before >= selection.first_row_count);
    QVERIFY(rows_before < selection.total);
    QVERIFY(std::filesystem::exists(journal));
    Restart(scene);

    QCOMPARE(scene.desktop.shown.size(), std::size_t{1});
    QCOMPARE(scene.desktop.shown.front().text, kOfferText);
    scene.desktop.shown.clear();
    scene.desktop.answers.clear();
    scene.desktop.Answer(resume ? MsgResult::Resume : MsgResult::Restart);
    if (!resume) scene.desktop.Answer(MsgResult::Yes);  // replace the file
    std::optional<std::size_t> rows_at_first_step;
    AtProgressStep(*scene.window, 1, [&] {
      const auto rows = CompleteRows(path.toStdString());
      rows_at_first_step = rows ? rows->size() : 9999;
    });
    RunToTheEnd(scene, path);

    QVERIFY(!scene.desktop.shown.empty());
    const MessageBoxRequest& asked = scene.desktop.shown.front();
    QCOMPARE(asked.text, kResumeText);
    QCOMPARE(asked.caption, QStringLiteral("再開確認"));
    QCOMPARE(asked.icon, MsgIcon::Question);
    QCOMPARE(asked.buttons, MsgButtons::ResumeRestartCancel);
    QCOMPARE(asked.default_button, MsgResult::Resume);
    QVERIFY(asked.topmost);
    // It came instead of the question about replacing the file, which only
    // 最初から asks; then the completion question.
    QCOMPARE(scene.desktop.shown.size(), std::size_t{resume ? 2u : 3u});
    if (!resume) QCOMPARE(scene.desktop.shown[1].icon, MsgIcon::Warning);
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    // Resumed, the file kept its rows and the run wrote only the others.
    QCOMPARE(rows_at_first_step, std::optional<std::size_t>(resume ? rows_before : 0));
    QCOMPARE(scene.window->lastReport().rows_written, resume ? selection.total - rows_before : selection.total);
    QVERIFY(ReadBytes(path.toStdString()) == ReadBytes(whole.toStdString()));
    QVERIFY(!std::filesystem::exists(journal));
    QVERIFY(RunEnded(*scene.window));  // the window has joined its worker
  }

  // Nothing is deleted without a question: キャンセル, and 最初から followed by
  // No to replacing the file, keep the file and its journal as they are.
  void resumeQuestionKeepsTheFile_data() {
    QTest::addColumn<QList<MsgResult>>("answers");
    QTest::newRow("キャンセル") << QList<MsgResult>{MsgResult::Cancel};
    QTest::newRow("最初から, then No") << QList<MsgResult>{MsgResult::Restart, MsgResult::No};
  }
  void resumeQuestionKeepsTheFile() {
    QFETCH(QList<MsgResult>, answers);
    RunScene scene(Paced());
    const Selection selection = FindSelection(scene.site);
    QVERIFY(selection.kind >= 0);
    SelectTokyo(*scene.window, {0, 1, 2, 3}, {selection.kind});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("kept.csv"));
    const std::filesystem::path journal = korvel::JournalPathFor(path.toStdString());
    RunAndCancel(scene, path);
    const std::string kept = ReadBytes(path.toStdString());
    const std::string kept_journal = ReadBytes(journal);
    scene.desktop.shown.clear();
    for (MsgResult answer : answers) scene.desktop.Answer(answer);
    ChosenFile chosen(scene.desktop, std::vector<std::optional<QString>>{path});  // then the dialog is cancelled

    Ui(*scene.window).startButton->click();

    QCOMPARE(scene.desktop.shown.size(), static_cast<std::size_t>(answers.size()));
    QVERIFY(!scene.window->runInProgress());
    QCOMPARE(ReadBytes(path.toStdString()), kept);
    QCOMPARE(ReadBytes(journal), kept_journal);
  }

  // After an interruption 取得開始 proposes the interrupted file (its folder and
  // name), so accepting it leads to the resume question; another selection,
  // whose run could not go on there, gets the usual name in the folder used last.
  void interruptedFileProposed_data() {
    QTest::addColumn<bool>("sameSelection");
    QTest::newRow("same selection") << true;
    QTest::newRow("another selection") << false;
  }
  void interruptedFileProposed() {
    QFETCH(bool, sameSelection);
    RunScene scene(Paced());
    const Selection selection = FindSelection(scene.site);
    QVERIFY(selection.kind >= 0);
    SelectTokyo(*scene.window, {0, 1, 2, 3}, {selection.kind});
    QTemporaryDir out;
    QTemporaryDir elsewhere;
    const QString path = out.filePath(QStringLiteral("中断した一覧.csv"));
    RunAndCancel(scene, path);
    RestartWithLastFolder(scene, elsewhere.path());
    QVERIFY(Asked(scene.desktop, kOfferText));  // declined: the window waits for 取得開始
    scene.desktop.shown.clear();
    if (!sameSelection) {
      const int other = (selection.kind + 1) % static_cast<int>(kKindNodes.size());
      Toggle(Node(*scene.window, kKindNodes.at(static_cast<std::size_t>(other))), true);
    }
    std::vector<SaveDialogRequest> asked;
    // The user accepts what the dialog proposes, once.
    scene.desktop.chooseFile = [&](const SaveDialogRequest& request) -> std::optional<QString> {
      asked.push_back(request);
      if (!sameSelection || asked.size() > 1) return std::nullopt;
      return QDir(request.folder).filePath(request.file_name);
    };
    scene.desktop.Answer(MsgResult::Resume);
    scene.desktop.Answer(MsgResult::No);  // the completion question

    Ui(*scene.window).startButton->click();

    QVERIFY(!asked.empty());
    if (!sameSelection) {
      QCOMPARE(asked.front().folder, elsewhere.path());
      QCOMPARE(asked.front().file_name, QStringLiteral("コルベル一覧_東京都.csv"));
      QVERIFY(scene.desktop.shown.empty());
      QVERIFY(!scene.window->runInProgress());
      return;
    }
    QCOMPARE(asked.front().folder, out.path());
    QCOMPARE(asked.front().file_name, QStringLiteral("中断した一覧.csv"));
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
    QCOMPARE(asked.size(), std::size_t{1});
    QVERIFY(!scene.desktop.shown.empty());
    QCOMPARE(scene.desktop.shown.front().text, kResumeText);
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    QCOMPARE(scene.window->lastReport().rows_in_file, selection.total);
  }

  // The window remembers the file of an interrupted run and offers, when it
  // starts, to go on with it.
  void interruptedRunOfferedAtStart() {
    RunScene scene(Paced());
    const Selection selection = FindSelection(scene.site);
    QVERIFY(selection.kind >= 0);
    SelectTokyo(*scene.window, {0, 1, 2, 3}, {selection.kind});
    QTemporaryDir out;
    const QString whole = out.filePath(QStringLiteral("whole.csv"));
    const QString path = out.filePath(QStringLiteral("offered.csv"));
    RunToTheEnd(scene, whole);
    RunAndCancel(scene, path);

    Restart(scene, MsgResult::Yes);
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window) && scene.desktop.shown.size() == 2, kRunTimeoutMs);

    QCOMPARE(scene.desktop.shown.front().text, kOfferText);
    QVERIFY(scene.desktop.shown.front().details.contains(path));
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    QVERIFY(ReadBytes(path.toStdString()) == ReadBytes(whole.toStdString()));
    // Gone on to its end, it is offered no more.
    Restart(scene);
    QVERIFY(scene.desktop.shown.empty());
  }

  // An interrupted run whose file no longer fits its journal is not offered at
  // start: a file changed since is said, a file gone is forgotten quietly.
  void interruptedRunThatCannotGoOnIsNotOffered_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("said");
    QTest::newRow("rows added to the file") << "changed" << true;
    QTest::newRow("file gone") << "gone" << false;
  }
  void interruptedRunThatCannotGoOnIsNotOffered() {
    QFETCH(QString, change);
    QFETCH(bool, said);
    RunScene scene(Paced());
    const Selection selection = FindSelection(scene.site);
    QVERIFY(selection.kind >= 0);
    SelectTokyo(*scene.window, {0, 1, 2, 3}, {selection.kind});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("changed.csv"));
    RunAndCancel(scene, path);
    if (change == QStringLiteral("changed")) {
      std::ofstream(path.toStdString(), std::ios::binary | std::ios::app) << "\"a\",\r\n\"b\",\r\n";
    } else {
      std::filesystem::remove(path.toStdString());
    }

    Restart(scene, MsgResult::Yes);
    QVERIFY(!Asked(scene.desktop, kOfferText));
    QCOMPARE(scene.desktop.shown.size(), std::size_t(said ? 1 : 0));
    if (said) {
      QVERIFY2(scene.desktop.shown.front().text.startsWith(QStringLiteral("前回中断した取得処理は続きから取得できません。")),
               qPrintable(scene.desktop.shown.front().text));
    }
    QVERIFY(RunEnded(*scene.window));
    // Forgotten: the next start asks nothing.
    Restart(scene, MsgResult::Yes);
    QVERIFY(scene.desktop.shown.empty());
  }

  // A journal of other kinds, other options, one that cannot be continued, or
  // one whose result file is gone: no question; the file and the journal go
  // and the run starts anew.
  void journalThatDoesNotFit_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("another kind") << "kind";
    QTest::newRow("another option") << "option";
    QTest::newRow("not resumable") << "not resumable";
    QTest::newRow("result file gone") << "file gone";
  }
  void journalThatDoesNotFit() {
    QFETCH(QString, change);
    RunScene scene(Paced());
    const Selection selection = FindSelection(scene.site);
    QVERIFY(selection.kind >= 0);
    SelectTokyo(*scene.window, {0, 1, 2, 3}, {selection.kind});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("out.csv"));
    const std::filesystem::path journal = korvel::JournalPathFor(path.toStdString());
    RunAndCancel(scene, path);
    QVERIFY(std::filesystem::exists(journal));
    Restart(scene);

    if (change == QStringLiteral("kind")) {
      const int other = (selection.kind + 1) % static_cast<int>(kKindNodes.size());
      Toggle(Node(*scene.window, kKindNodes.at(static_cast<std::size_t>(other))), true);
    } else if (change == QStringLiteral("option")) {
      korvel::RunOptions options = scene.window->runOptions();
      options.no_duplicates = true;
      scene.window->setRunOptions(options);
    } else if (change == QStringLiteral("not resumable")) {
      // The same selection, stopped before its work list was recorded.
      const std::optional<korvel::JournalState> state = korvel::ReadJournal(journal);
      QVERIFY(state && state->Resumable());
      korvel::RunJournal cut;
      QVERIFY(!cut.Create(journal, state->selection_key, state->site_root, state->options, state->categories));
      cut.Close();
      QVERIFY(!korvel::ReadJournal(journal)->Resumable());
    } else {
      std::filesystem::remove(path.toStdString());
    }
    scene.desktop.shown.clear();
    scene.desktop.answers.clear();
    bool fresh_at_first_step = false;
    AtProgressStep(*scene.window, 1, [&] {
      const auto rows = CompleteRows(path.toStdString());
      const auto state = korvel::ReadJournal(journal);
      fresh_at_first_step = rows && rows->empty() && state && state->completed_pairs.empty();
    });
    RunToTheEnd(scene, path);

    QVERIFY(!Asked(scene.desktop, kResumeText));
    QVERIFY(fresh_at_first_step);
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    const auto rows = CompleteRows(path.toStdString());
    QVERIFY(rows.has_value());
    QCOMPARE(static_cast<int>(rows->size()), scene.window->lastReport().rows_written);
    QVERIFY(!std::filesystem::exists(journal));
    QVERIFY(RunEnded(*scene.window));  // the window has joined its worker
  }
};

QTEST_MAIN(ResumeTest)
#include "resume_test.moc"
