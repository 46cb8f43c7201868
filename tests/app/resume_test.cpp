// Going on with an interrupted run: a run cancelled in one window is resumed
// from a restarted window, and a journal that does not belong to the current
// selection is never used.
#include <QApplication>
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

Selection FindSelection(const LocalSite& site) {
  // Rows of a pair's first listing page.
  auto rows = [&site](int row, int kind) { return std::min(site.Count(row, kind), 20); };
  for (int kind = 0; kind < static_cast<int>(kKindNodes.size()); ++kind) {
    const int first = rows(0, kind);
    const int later = rows(1, kind) + rows(2, kind) + rows(3, kind);
    if (first >= 1 && later >= 1) return {kind, first, first + later};
  }
  return {};
}

// A whole run of the window's selection into path; the completion question is answered No.
void RunToTheEnd(RunScene& scene, const QString& path) {
  ChosenFile chosen(path);
  scene.desktop.Answer(MsgResult::No);
  scene.window->btnAction->click();
  QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
}

// A run of the window's selection into path, cancelled when the second pair begins.
void RunAndCancel(RunScene& scene, const QString& path) {
  ChosenFile chosen(path);
  scene.desktop.Answer(MsgResult::Yes);  // the cancel question
  AtProgressStep(*scene.window, 2, [&] { scene.window->btnCancel->click(); });
  scene.window->btnAction->click();
  QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
  QCOMPARE(scene.window->RunCode, int(korvel::app::kCancelled));
}

// Closes the idle window (which stores the selections and options) and opens a new one.
void Restart(RunScene& scene) {
  QVERIFY(scene.window->close());
  scene.window.reset();
  scene.window = OpenWindow();
}

bool Asked(const Desktop& desktop, const QString& text) {
  for (const MessageBoxRequest& box : desktop.boxes) {
    if (box.text == text) return true;
  }
  return false;
}

}  // namespace

class ResumeTest : public QObject {
  Q_OBJECT

 private slots:
  // Yes goes on from the journal; No starts anew. Either way the file ends as
  // one uninterrupted run writes it.
  void startAfterACancelledRun_data() {
    QTest::addColumn<bool>("resume");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
  }
  void startAfterACancelledRun() {
    QFETCH(bool, resume);
    RunScene scene;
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
    const int rows_before = scene.window->LastRunReport.rows_written;
    QCOMPARE(rows_before, selection.first_row_count);
    QVERIFY(rows_before < selection.total);
    QVERIFY(std::filesystem::exists(journal));
    Restart(scene);

    scene.desktop.boxes.clear();
    scene.desktop.Answer(resume ? MsgResult::Yes : MsgResult::No);
    std::optional<std::size_t> rows_at_first_step;
    AtProgressStep(*scene.window, 1, [&] {
      const auto rows = CompleteRows(path.toStdString());
      rows_at_first_step = rows ? rows->size() : 9999;
    });
    RunToTheEnd(scene, path);

    QVERIFY(!scene.desktop.boxes.empty());
    const MessageBoxRequest& asked = scene.desktop.boxes.front();
    QCOMPARE(asked.text, kResumeText);
    QCOMPARE(asked.caption, QStringLiteral("再開確認"));
    QCOMPARE(asked.icon, MsgIcon::Question);
    QCOMPARE(asked.buttons, MsgButtons::YesNo);
    QVERIFY(asked.topmost);
    // It came instead of the question about replacing the file, not after it:
    // the only other box is the completion question.
    QCOMPARE(scene.desktop.boxes.size(), std::size_t{2});
    QCOMPARE(scene.window->RunCode, int(korvel::app::kCompleted));
    // Resumed, the file kept its rows and the run wrote only the others.
    QCOMPARE(rows_at_first_step, std::optional<std::size_t>(resume ? rows_before : 0));
    QCOMPARE(scene.window->LastRunReport.rows_written, resume ? selection.total - rows_before : selection.total);
    QVERIFY(ReadBytes(path.toStdString()) == ReadBytes(whole.toStdString()));
    QVERIFY(!std::filesystem::exists(journal));
    QVERIFY(RunEnded(*scene.window));  // the window has joined its worker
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
    RunScene scene;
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
      scene.window->SetNodeChecked(Node(*scene.window, kKindNodes.at(static_cast<std::size_t>(other))), true);
    } else if (change == QStringLiteral("option")) {
      scene.window->Options.no_duplicates = true;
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
    scene.desktop.boxes.clear();
    bool fresh_at_first_step = false;
    AtProgressStep(*scene.window, 1, [&] {
      const auto rows = CompleteRows(path.toStdString());
      const auto state = korvel::ReadJournal(journal);
      fresh_at_first_step = rows && rows->empty() && state && state->completed_pairs.empty();
    });
    RunToTheEnd(scene, path);

    QVERIFY(!Asked(scene.desktop, kResumeText));
    QVERIFY(fresh_at_first_step);
    QCOMPARE(scene.window->RunCode, int(korvel::app::kCompleted));
    const auto rows = CompleteRows(path.toStdString());
    QVERIFY(rows.has_value());
    QCOMPARE(static_cast<int>(rows->size()), scene.window->LastRunReport.rows_written);
    QVERIFY(!std::filesystem::exists(journal));
    QVERIFY(RunEnded(*scene.window));  // the window has joined its worker
  }
};

QTEST_MAIN(ResumeTest)
#include "resume_test.moc"
