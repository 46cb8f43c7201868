// Start-up: the single-instance rule, the build's settings, the window's
// layout, and a missing or damaged reference database.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/category_tree_view.h"
#include "app/start_checks.h"
#include "app/window_font.h"
#include "common/build_settings.h"
#include "platform/single_instance.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

class StartTest : public QObject {
  Q_OBJECT

 private slots:
  void secondInstanceExitsWithOneAndShowsNothing() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    korvel::platform::SingleInstanceLock first("Korvel_Search");
    QVERIFY(first.Acquire());
    QCOMPARE(QString::fromStdString(korvel::platform::LockFilePath("Korvel_Search").string()),
             runtime.path() + QStringLiteral("/Korvel_Search.lock"));

    QProcess second;
    second.start(QStringLiteral(KORVEL_APP_EXE), {});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QVERIFY(second.readAllStandardError().isEmpty());

    // Another holder fails while the lock is held, and succeeds once it is gone.
    korvel::platform::SingleInstanceLock other("Korvel_Search");
    QVERIFY(!other.Acquire());
    first.Release();
    QVERIFY(other.Acquire());
    qunsetenv("XDG_RUNTIME_DIR");
  }

  void missingDatabaseShowsMessageAndEnds() {
    ProgramFolder folder(ProgramFolder::Database::Missing);
    const std::string settings = "[Config]\nArea=13\nSelArea=1\n";
    folder.WriteSettings(settings);
    MessageBoxes boxes;
    MainWindow window;
    QSignalSpy ended(&window, &MainWindow::terminateRequested);
    QVERIFY(!window.DbReady);
    QCOMPARE(window.TreeView->topLevelItemCount(), 0);

    window.show();
    QVERIFY(boxes.shown.empty());  // only once the window is on screen
    QCoreApplication::sendPostedEvents();

    QCOMPARE(boxes.shown.size(), std::size_t{1});
    const MessageBoxRequest& shown = boxes.shown.front();
    QCOMPARE(shown.text, QStringLiteral("DBファイルの設定が正しくありません。\n管理者に確認してください。"));
    QCOMPARE(shown.caption, QStringLiteral("設定エラー"));
    QCOMPARE(shown.icon, MsgIcon::Information);
    QCOMPARE(shown.buttons, MsgButtons::Ok);
    QVERIFY(shown.topmost);
    QCOMPARE(ended.count(), 1);
    // The settings are neither read nor written.
    QCOMPARE(window.cmbArea->currentIndex(), 0);
    QCOMPARE(AreaMarks(window), QString(47, QLatin1Char('0')));
    QCOMPARE(folder.ReadSettings(), settings);
  }

  // A site address that cannot work ends the program with exit code 2 before
  // the window is created.
  void siteRootIsCheckedAtStart_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("refused");
    QTest::newRow("http") << "http://127.0.0.1:8931/" << false;
    QTest::newRow("https") << "https://example.jp/" << false;
    QTest::newRow("no scheme") << "example.jp/" << true;
    QTest::newRow("another scheme") << "ftp://example.jp/" << true;
    QTest::newRow("no final slash") << "https://example.jp" << true;
    QTest::newRow("no host") << "https:///" << true;
    QTest::newRow("a space") << "http://127.0.0.1:8931/a b/" << true;
    QTest::newRow("credentials") << "http://user:secret@127.0.0.1:8931/" << true;
  }
  void siteRootIsCheckedAtStart() {
    QFETCH(QString, root);
    QFETCH(bool, refused);
    const std::string kept = korvel::SiteRoot();
    korvel::SetSiteRoot(root.toStdString());
    MessageBoxes boxes;
    const std::optional<int> exit_code = RefuseInvalidBuildSettings();
    const std::optional<std::string> reason = korvel::ValidateSiteRoot(root.toStdString());
    korvel::SetSiteRoot(kept);

    if (!refused) {
      QVERIFY(!exit_code);
      QVERIFY(boxes.shown.empty());
      return;
    }
    QCOMPARE(exit_code, std::optional<int>(2));
    QVERIFY(reason.has_value());
    QCOMPARE(boxes.shown.size(), std::size_t{1});
    const MessageBoxRequest& shown = boxes.shown.front();
    QCOMPARE(shown.text, QStringLiteral("サイトのアドレスの設定が正しくありません。\n") + QString::fromStdString(*reason));
    // The root as given, but never a password in it.
    if (root.contains(QLatin1Char('@'))) {
      QVERIFY(!shown.text.contains(QStringLiteral("secret")));
    } else {
      QVERIFY(shown.text.contains(root));
    }
    QCOMPARE(shown.caption, QStringLiteral("設定エラー"));
    QCOMPARE(shown.icon, MsgIcon::Information);
    QCOMPARE(shown.buttons, MsgButtons::Ok);
    QVERIFY(shown.topmost);
  }

  void damagedDatabaseIsReportedAndTheWindowStaysUsable() {
    ProgramFolder folder(ProgramFolder::Database::Damaged);
    MessageBoxes boxes;
    auto window = OpenWindow();
    QVERIFY(window->DbReady);
    QCOMPARE(window->TreeView->topLevelItemCount(), 0);
    QCOMPARE(boxes.shown.size(), std::size_t{1});
    QCOMPARE(boxes.shown.front().icon, MsgIcon::Error);
    QCOMPARE(boxes.shown.front().caption, ProductTitle());
    // In Japanese, naming the file, without the statement that failed.
    const QString text = boxes.shown.front().text;
    QVERIFY2(text.startsWith(QStringLiteral("DBファイルが壊れているか")), qPrintable(text));
    QVERIFY2(text.contains(QString::fromStdString((folder.Folder() / "db" / "krv_data.db").string())), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("SELECT")), qPrintable(text));
    QVERIFY(window->isVisible());
  }

  void saveDialogIsAnsweredThroughItsSeam() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    std::vector<SaveDialogRequest> asked;
    SetSaveDialogHandler([&asked](const SaveDialogRequest& request) -> std::optional<QString> {
      asked.push_back(request);
      return asked.size() == 1 ? std::optional<QString>(QStringLiteral("/tmp/out.csv")) : std::nullopt;
    });
    window->saveDlg.FileName = QStringLiteral("コルベル一覧_東京都.csv");
    QVERIFY(window->saveDlg.Execute(window.get()));
    QCOMPARE(window->saveDlg.FileName, QStringLiteral("/tmp/out.csv"));
    QVERIFY(!window->saveDlg.Execute(window.get()));  // cancelled
    SetSaveDialogHandler({});

    const SaveDialogRequest& first = asked.front();
    QCOMPARE(first.title, QStringLiteral("取得情報の保存先を指定してください"));
    QCOMPARE(first.filter, QStringLiteral("CSVファイル (*.csv)|*.csv"));
    QCOMPARE(first.file_name, QStringLiteral("コルベル一覧_東京都.csv"));
    QVERIFY(first.overwrite_prompt && first.hide_read_only && first.resizable);
    QCOMPARE(ToQtNameFilters(first.filter), QStringLiteral("CSVファイル (*.csv)"));
    QCOMPARE(ToQtNameFilters(QStringLiteral("Text|*.txt;*.log")), QStringLiteral("Text (*.txt *.log)"));
  }

  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("shown");
    QTest::newRow("chkArea") << "chkArea" << QRect(11, 13, 102, 14) << " エリアの選択 : " << true << true;
    QTest::newRow("cmbArea") << "cmbArea" << QRect(138, 10, 125, 20) << "（全都道府県）" << true << true;
    QTest::newRow("lstArea") << "lstArea" << QRect(8, 32, 255, 292) << "" << true << true;
    QTest::newRow("chkAllKinds") << "chkAllKinds" << QRect(272, 13, 145, 14) << " ジャンル・業種の選択 :" << true << true;
    QTest::newRow("TreeView") << "TreeView" << QRect(269, 32, 315, 356) << "" << true << true;
    QTest::newRow("spbCollapse") << "spbCollapse" << QRect(553, 15, 15, 15) << "+" << true << true;
    QTest::newRow("spbExpand") << "spbExpand" << QRect(569, 15, 15, 15) << "-" << true << true;
    QTest::newRow("btnOptions") << "btnOptions" << QRect(430, 10, 110, 20) << "オプション (&O)..." << true << true;
    QTest::newRow("btnAction") << "btnAction" << QRect(8, 329, 128, 29) << "取得開始 (&R)" << true << true;
    QTest::newRow("btnClear") << "btnClear" << QRect(136, 329, 127, 29) << "クリア (&N)" << true << true;
    QTest::newRow("btnCancel") << "btnCancel" << QRect(8, 358, 255, 29) << "キャンセル (&C)" << false << true;
    QTest::newRow("lblStatus") << "lblStatus" << QRect(568, 391, 16, 12) << "\u3000\u3000" << true << true;
    QTest::newRow("prgBar") << "prgBar" << QRect(0, 405, 592, 16) << "" << true << true;
    QTest::newRow("btnGetCtgr") << "btnGetCtgr" << QRect(538, -5, 25, 17) << "ｶﾃ" << false << false;
    QTest::newRow("btnGetAreas") << "btnGetAreas" << QRect(565, -5, 25, 17) << "ｴﾘｱ" << false << false;
  }
  void layout() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(bool, shown);
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    auto* control = window->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->isEnabled(), enabled);
    QCOMPARE(control->isVisible(), shown);
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* combo = qobject_cast<QComboBox*>(control)) text = combo->currentText();
    QCOMPARE(text, caption);
  }

  void windowAndTabOrder() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    QCOMPARE(window->size(), QSize(592, 421));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->pos(), QPoint(0, 0));
    QCOMPARE(window->windowTitle(), ProductTitle());
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->font().family(), WindowFontFamily());
    QCOMPARE(window->font().pixelSize(), 12);
    QCOMPARE(window->lstArea->font().pixelSize(), 13);
    QCOMPARE(window->TreeView->font().pixelSize(), 13);
    QCOMPARE(window->TreeView->indentation(), 15);
    QCOMPARE(window->spbExpand->property("Tag").toInt(), 1);
    QCOMPARE(window->spbCollapse->property("Tag").toInt(), 2);

    const QStringList expected = {"chkArea", "cmbArea", "lstArea", "chkAllKinds", "TreeView", "btnAction",
                                  "btnClear", "btnCancel", "btnOptions", "btnGetCtgr", "btnGetAreas"};
    // The chain also runs through the controls' own parts and controls that take no
    // focus; only the components that take it count.
    QStringList order;
    QWidget* control = window->chkArea;
    do {
      if (expected.contains(control->objectName())) order << control->objectName();
      control = control->nextInFocusChain();
    } while (control != window->chkArea && order.size() < expected.size());
    QCOMPARE(order, expected);
  }
};

QTEST_MAIN(StartTest)
#include "start_test.moc"
