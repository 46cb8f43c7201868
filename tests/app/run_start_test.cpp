// The start button's checks, the proposed file name, the extension rule, an
// old file that cannot be deleted, and the clear button.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/main_window.h"
#include "app/result_file_name.h"
#include "run_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

// Nothing of a run began: no worker, idle controls, no busy cursor.
void VerifyIdle(const MainWindow& window) {
  QVERIFY(!window.runInProgress());
  QVERIFY(Ui(window).startButton->isEnabled());
  QVERIFY(!Ui(window).cancelButton->isEnabled());
  QVERIFY(Ui(window).areaList->isEnabled());
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Something still to choose is news (お知らせ); a start that cannot go ahead is an error (エラー).
void VerifyNotice(const MessageBoxRequest& box, const QString& text, MsgIcon icon = MsgIcon::Information) {
  QCOMPARE(box.text, text);
  QCOMPARE(BoxTitle(box), icon == MsgIcon::Information ? QStringLiteral("お知らせ") : QStringLiteral("エラー"));
  QCOMPARE(box.icon, icon);
  QCOMPARE(box.buttons, MsgButtons::Ok);
  QVERIFY(box.topmost);
}

}  // namespace

class RunStartTest : public QObject {
  Q_OBJECT

 private slots:
  // The built-in address as a site set (as --site would set it): with no site set the start says so
  // before the file is chosen, and the checks past that are what these tests are about.
  void init() { korvel::SetSiteRoot(korvel::DefaultSiteRoot()); }
  void cleanup() { korvel::SetSiteRoot(""); }

  void selectionErrors_data() {
    QTest::addColumn<bool>("areaRow");
    QTest::addColumn<QList<int>>("nodes");
    QTest::addColumn<QString>("message");
    QTest::newRow("no area row") << false << QList<int>{1, 4} << "取得する地域を１つ以上選択してください。";
    // A genre without kinds checked alone.
    QTest::newRow("only a genre without kinds") << true << QList<int>{7} << "取得する業種を１つ以上選択してください。";
  }
  void selectionErrors() {
    QFETCH(bool, areaRow);
    QFETCH(QList<int>, nodes);
    QFETCH(QString, message);
    ProgramFolder folder;
    RecordingDesktop desktop;
    ChosenFile chosen(desktop, QDir::temp().filePath(QStringLiteral("never.csv")));
    auto window = OpenWindow(desktop);
    if (areaRow) Ui(*window).areaList->item(12)->setCheckState(Qt::Checked);
    for (int node : nodes) Toggle(Node(*window, node), true);

    Ui(*window).startButton->click();

    QCOMPARE(desktop.shown.size(), std::size_t{1});
    VerifyNotice(desktop.shown.front(), message);
    QVERIFY(chosen.asked.empty());
    VerifyIdle(*window);
  }

  void proposedFileName_data() {
    QTest::addColumn<QList<int>>("prefectures");  // the first row of each is ticked; the last is shown
    QTest::addColumn<QString>("proposed");
    QTest::newRow("all prefectures") << QList<int>{0} << "コルベル一覧.csv";
    QTest::newRow("東京都") << QList<int>{13} << "コルベル一覧_東京都.csv";
    QTest::newRow("大阪府 and 東京都") << QList<int>{27, 13} << "コルベル一覧_東京都ほか.csv";
  }
  void proposedFileName() {
    QFETCH(QList<int>, prefectures);
    QFETCH(QString, proposed);
    ProgramFolder folder;
    RecordingDesktop desktop;
    ChosenFile cancelled(desktop, std::nullopt);
    auto window = OpenWindow(desktop);
    for (int prefecture : prefectures) {
      PickPrefecture(*window, prefecture);
      Ui(*window).areaList->item(0)->setCheckState(Qt::Checked);
    }
    Toggle(Node(*window, 2), true);

    Ui(*window).startButton->click();

    QCOMPARE(cancelled.asked.size(), std::size_t{1});
    const SaveDialogRequest& asked = cancelled.asked.front();
    QCOMPARE(asked.file_name, proposed);
    QCOMPARE(asked.title, QStringLiteral("取得情報の保存先を指定してください"));
    QCOMPARE(asked.filter, CsvFileFilter());
    QCOMPARE(ToQtNameFilters(asked.filter), QStringLiteral("CSVファイル (*.csv)"));
    // No folder used before: the user's Documents, not wherever the program was started.
    QVERIFY(!asked.folder.isEmpty());
    QCOMPARE(asked.folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The run is to look for the one checked kind, node 2.
    const std::vector<korvel::CategoryNode> kinds = Ui(*window).kindPicker->checkedKinds();
    QCOMPARE(kinds.size(), std::size_t{1});
    QCOMPARE(QByteArray::fromStdString(kinds[0].code), Node(*window, 2)->data(0, kCodeRole).toByteArray());
    // Cancelling the dialog stops without a message.
    QVERIFY(desktop.shown.empty());
    VerifyIdle(*window);
  }

  void extensionRule_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("used");
    QTest::newRow("no extension") << "/d/out" << "/d/out.csv";
    QTest::newRow("another extension") << "/d/out.txt" << "/d/out.txt.csv";
    QTest::newRow(".CSV") << "/d/out.CSV" << "/d/out.CSV";
    QTest::newRow(".Csv") << "/d/out.Csv" << "/d/out.Csv";
    QTest::newRow(".csv") << "/d/一覧.csv" << "/d/一覧.csv";
    QTest::newRow("dot in a folder only") << "/d.csv/out" << "/d.csv/out.csv";
    QTest::newRow("trailing dot") << "/d/out." << "/d/out..csv";
  }
  void extensionRule() {
    QFETCH(QString, chosen);
    QFETCH(QString, used);
    QCOMPARE(WithCsvExtension(chosen), used);
  }

  // A name typed without extension is the .csv file the run would replace:
  // the question comes first, and No goes back to the dialog with that name.
  void replacingAnExistingFileAsksFirst() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    QTemporaryDir out;
    const QString existing = out.filePath(QStringLiteral("run1.csv"));
    std::ofstream(existing.toStdString()) << "old\n";
    ChosenFile chosen(desktop, std::vector<std::optional<QString>>{out.filePath(QStringLiteral("run1"))});
    desktop.Answer(MsgResult::No);
    auto window = OpenWindow(desktop);
    Ui(*window).areaList->item(0)->setCheckState(Qt::Checked);
    Toggle(Node(*window, 1), true);

    Ui(*window).startButton->click();

    QCOMPARE(chosen.asked.size(), std::size_t{2});
    QCOMPARE(chosen.asked.front().default_suffix, QStringLiteral("csv"));
    QCOMPARE(chosen.asked.back().file_name, existing);
    // The dialog comes back in the folder just chosen.
    QCOMPARE(chosen.asked.back().folder, out.path());
    QCOMPARE(desktop.shown.size(), std::size_t{1});
    const MessageBoxRequest& box = desktop.shown.front();
    QCOMPARE(box.text, QStringLiteral("run1.csv already exists.\nDo you want to replace it?"));
    QCOMPARE(box.caption, QStringLiteral("取得情報の保存先を指定してください"));
    QCOMPARE(box.buttons, MsgButtons::YesNo);
    QCOMPARE(box.default_button, MsgResult::No);
    QCOMPARE(ReadBytes(existing.toStdString()), std::string("old\n"));
    VerifyIdle(*window);
  }

  // Tests run as root here, which ignores a read-only folder; a folder where the
  // file should be cannot be deleted by anyone.
  void oldFileThatCannotBeDeleted_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("a folder of that name") << false;
    QTest::newRow("a file in a read-only folder") << true;
  }
  void oldFileThatCannotBeDeleted() {
    QFETCH(bool, readOnlyFolder);
    if (readOnlyFolder && geteuid() == 0) QSKIP("root may delete from a read-only folder");
    ProgramFolder folder;
    RecordingDesktop desktop;
    QTemporaryDir out;
    const std::filesystem::path held = std::filesystem::path(out.path().toStdString()) / "held.txt.csv";
    if (readOnlyFolder) {
      std::ofstream(held) << "old\n";
      std::filesystem::permissions(out.path().toStdString(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    } else {
      std::filesystem::create_directory(held);
      std::ofstream(held / "inside") << "x";
    }
    // The name chosen gains ".csv" before the old file is looked for.
    ChosenFile chosen(desktop, out.filePath(QStringLiteral("held.txt")));
    auto window = OpenWindow(desktop);
    Ui(*window).areaList->item(0)->setCheckState(Qt::Checked);
    Toggle(Node(*window, 1), true);

    Ui(*window).startButton->click();

    QCOMPARE(window->resultPath(), held.string());
    // Yes to replacing it, then the notice.
    QCOMPARE(desktop.shown.size(), std::size_t{2});
    QCOMPARE(desktop.shown.front().icon, MsgIcon::Warning);
    VerifyNotice(desktop.shown.back(),
                 QStringLiteral("選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。"),
                 MsgIcon::Warning);
    VerifyIdle(*window);
    QVERIFY(std::filesystem::exists(held));
    std::filesystem::permissions(out.path().toStdString(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
  }

  // The file dialog opens in the folder last used, also after a restart.
  void fileDialogStartsInTheFolderLastUsed() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    QTemporaryDir out;
    {
      ChosenFile chosen(desktop, std::vector<std::optional<QString>>{out.filePath(QStringLiteral("a.csv"))});
      auto window = OpenWindow(desktop);
      Ui(*window).areaList->item(0)->setCheckState(Qt::Checked);
      Toggle(Node(*window, 1), true);
      std::ofstream(out.filePath(QStringLiteral("a.csv")).toStdString()) << "old\n";
      desktop.Answer(MsgResult::No);  // keep the old file: back to the dialog, which is cancelled
      Ui(*window).startButton->click();
      // No folder used before: the user's Documents.
      QCOMPARE(chosen.asked.front().folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
      QVERIFY(window->close());
    }
    ChosenFile cancelled(desktop, std::nullopt);
    auto window = OpenWindow(desktop);
    Ui(*window).startButton->click();
    QCOMPARE(cancelled.asked.size(), std::size_t{1});
    QCOMPARE(cancelled.asked.front().folder, out.path());
  }

  // Enter on the focused button presses it, as on Windows.
  void enterPressesTheFocusedButton() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    desktop.Answer(MsgResult::No);
    auto window = OpenWindow(desktop);
    QApplication::setActiveWindow(window.get());
    Ui(*window).clearButton->setFocus();
    QTRY_VERIFY(Ui(*window).clearButton->hasFocus());
    QTest::keyClick(Ui(*window).clearButton, Qt::Key_Return);
    QCOMPARE(desktop.shown.size(), std::size_t{1});
    QCOMPARE(desktop.shown.front().caption, QStringLiteral("変更確認"));
  }

  void clearWithTokyoSelected_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
  }
  void clearWithTokyoSelected() {
    QFETCH(bool, yes);
    ProgramFolder folder;
    const std::string settings = "[Config]\r\nArea=13\r\nSelArea=0110\r\nCategory=01100000\r\n";
    folder.WriteSettings(settings);
    RecordingDesktop desktop;
    desktop.Answer(yes ? MsgResult::Yes : MsgResult::No);
    auto window = OpenWindow(desktop);
    QApplication::setActiveWindow(window.get());
    Ui(*window).allAreasBox->setChecked(true);
    Ui(*window).allKindsBox->setChecked(true);
    Ui(*window).kindTree->expandAll();
    Ui(*window).kindTree->setCurrentItem(Node(*window, 6));

    Ui(*window).clearButton->click();

    QCOMPARE(desktop.shown.size(), std::size_t{1});
    const MessageBoxRequest& asked = desktop.shown.front();
    QCOMPARE(asked.text, QStringLiteral("設定した条件を初期化します。\nよろしいですか？"));
    QCOMPARE(asked.caption, QStringLiteral("変更確認"));
    QCOMPARE(asked.icon, MsgIcon::Question);
    QCOMPARE(asked.buttons, MsgButtons::YesNo);
    QVERIFY(asked.topmost);
    QCOMPARE(folder.ReadSettings(), settings);
    if (!yes) {
      QCOMPARE(Ui(*window).prefectureBox->currentIndex(), 13);
      QCOMPARE(AreaMarks(*window), QStringLiteral("1111"));
      QCOMPARE(NodeMarks(*window), QStringLiteral("11111111"));
      return;
    }
    QCOMPARE(Ui(*window).prefectureBox->currentIndex(), 0);
    QCOMPARE(Ui(*window).areaList->count(), 47);
    QCOMPARE(Ui(*window).areaList->item(12)->text().trimmed(), QStringLiteral("東京都"));
    QCOMPARE(AreaMarks(*window), QString(47, QLatin1Char('0')));
    QCOMPARE(NodeMarks(*window), QStringLiteral("00000000"));
    QVERIFY(!Ui(*window).allAreasBox->isChecked());
    QVERIFY(!Ui(*window).allKindsBox->isChecked());
    QVERIFY(Ui(*window).statusLabel->text().isEmpty());
    for (int genre = 0; genre < Ui(*window).kindTree->topLevelItemCount(); ++genre) {
      QVERIFY(!Ui(*window).kindTree->topLevelItem(genre)->isExpanded());
    }
    QCOMPARE(CurrentNodeIndex(*window), 0);
    QCOMPARE(Ui(*window).kindTree->itemAt(1, 1), Node(*window, 0));
    QCOMPARE(Ui(*window).areaList->currentRow(), 0);
    QVERIFY(Ui(*window).areaList->hasFocus());
  }
};

QTEST_MAIN(RunStartTest)
#include "run_start_test.moc"
