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

#include "app/main_window.h"
#include "app/save_dialog.h"
#include "app/start_checks.h"
#include "app/window_activation.h"
#include "app/window_layout.h"
#include "app/window_font.h"
#include "common/build_settings.h"
#include "platform/single_instance.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

class StartTest : public QObject {
  Q_OBJECT

 private slots:
  // The second launch shows no window of its own: it asks the running one to
  // come to the front, then ends with 1.
  void secondInstanceBringsTheFirstForwardAndExitsWithOne() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    korvel::platform::SingleInstanceLock first("Korvel_Search");
    QVERIFY(first.Acquire());
    QCOMPARE(QString::fromStdString(korvel::platform::LockFilePath("Korvel_Search").string()),
             runtime.path() + QStringLiteral("/Korvel_Search.lock"));
    ActivationListener listener;
    QSignalSpy asked(&listener, &ActivationListener::showRequested);

    QProcess second;
    second.start(QStringLiteral(KORVEL_APP_EXE), {});
    QVERIFY(second.waitForStarted(60000));
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 60000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QVERIFY(second.readAllStandardError().isEmpty());
    QTRY_COMPARE(asked.count(), 1);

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
    RecordingDesktop desktop;
    MainWindow window(desktop);
    QSignalSpy ended(&window, &MainWindow::terminateRequested);
    QVERIFY(!window.databaseReady());
    QCOMPARE(Ui(window).kindTree->topLevelItemCount(), 0);

    window.show();
    QVERIFY(desktop.shown.empty());  // only once the window is on screen
    QCoreApplication::sendPostedEvents();

    QCOMPARE(desktop.shown.size(), std::size_t{1});
    const MessageBoxRequest& shown = desktop.shown.front();
    QCOMPARE(shown.text, QStringLiteral("DBファイルの設定が正しくありません。\n管理者に確認してください。"));
    QCOMPARE(shown.caption, QStringLiteral("設定エラー"));
    QCOMPARE(shown.icon, MsgIcon::Information);
    QCOMPARE(shown.buttons, MsgButtons::Ok);
    QVERIFY(shown.topmost);
    QCOMPARE(ended.count(), 1);
    // The settings are neither read nor written.
    QCOMPARE(Ui(window).prefectureBox->currentIndex(), 0);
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
    RecordingDesktop desktop;
    const std::optional<int> exit_code = RefuseInvalidBuildSettings(desktop);
    const std::optional<std::string> reason = korvel::ValidateSiteRoot(root.toStdString());
    korvel::SetSiteRoot(kept);

    if (!refused) {
      QVERIFY(!exit_code);
      QVERIFY(desktop.shown.empty());
      return;
    }
    QCOMPARE(exit_code, std::optional<int>(2));
    QVERIFY(reason.has_value());
    QCOMPARE(desktop.shown.size(), std::size_t{1});
    const MessageBoxRequest& shown = desktop.shown.front();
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
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QVERIFY(window->databaseReady());
    QCOMPARE(Ui(*window).kindTree->topLevelItemCount(), 0);
    QCOMPARE(desktop.shown.size(), std::size_t{1});
    QCOMPARE(desktop.shown.front().icon, MsgIcon::Error);
    QCOMPARE(desktop.shown.front().caption, ProductTitle());
    // In Japanese, naming the file, without the statement that failed.
    const QString text = desktop.shown.front().text;
    QVERIFY2(text.startsWith(QStringLiteral("DBファイルが壊れているか")), qPrintable(text));
    QVERIFY2(text.contains(QString::fromStdString((folder.Folder() / "db" / "krv_data.db").string())), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("SELECT")), qPrintable(text));
    QVERIFY(window->isVisible());
  }

  // The save dialog's filter is written as description|pattern pairs; Qt's dialogs take their own form.
  void saveDialogFiltersInQtsForm() {
    QCOMPARE(ToQtNameFilters(QStringLiteral("CSVファイル (*.csv)|*.csv")), QStringLiteral("CSVファイル (*.csv)"));
    QCOMPARE(ToQtNameFilters(QStringLiteral("Text|*.txt;*.log")), QStringLiteral("Text (*.txt *.log)"));
  }

  // Every control of the layout's table, found by its object name, sits where the table puts it.
  void controlsSitWhereTheTablePutsThem() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QCOMPARE(window->size(), QSize(kClientWidth, kClientHeight));
    for (const ControlPlace& place : WindowLayout()) {
      auto* control = window->findChild<QWidget*>(place.name);
      QVERIFY2(control != nullptr, qPrintable(place.name));
      QVERIFY2(control->window() == window.get(), qPrintable(place.name));
      // Panels hold some of them: the place is the one in the window.
      QCOMPARE(QRect(control->mapTo(window.get(), QPoint(0, 0)), control->size()), place.rect);
    }
  }

  // Each control shows its caption and state at start.
  void captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("shown");
    const struct {
      const char* name;
      const char* caption;
      bool enabled, shown;
    } controls[] = {
        {"allAreasBox", " エリアの選択 : ", true, true},
        {"prefectureBox", "（全都道府県）", true, true},
        {"areaCountLabel", "", true, true},
        {"areaList", "", true, true},
        {"allKindsBox", " ジャンル・業種の選択 :", true, true},
        {"kindTree", "", true, true},
        {"expandButton", "+", true, true},
        {"collapseButton", "-", true, true},
        {"optionsButton", "オプション (&O)...", true, true},
        {"startButton", "取得開始 (&R)", true, true},
        {"clearButton", "クリア (&N)", true, true},
        {"cancelButton", "キャンセル (&C)", false, true},
        {"statusLabel", "\u3000\u3000", true, true},
        {"progressBar", "", true, true},
        {"refreshKindsButton", "ｶﾃ", false, false},
        {"refreshAreasButton", "ｴﾘｱ", false, false},
    };
    QCOMPARE(std::size(controls), WindowLayout().size());
    for (const auto& control : controls) {
      QTest::newRow(control.name) << QString::fromLatin1(control.name) << QString::fromUtf8(control.caption)
                                  << control.enabled << control.shown;
    }
  }
  void captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(bool, shown);
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    auto* control = window->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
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
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->pos(), QPoint(0, 0));
    QCOMPARE(window->windowTitle(), ProductTitle());
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->font().family(), WindowFontFamily());
    QCOMPARE(window->font().pixelSize(), 12);
    QCOMPARE(Ui(*window).areaList->font().pixelSize(), 13);
    QCOMPARE(Ui(*window).kindTree->font().pixelSize(), 13);
    QCOMPARE(Ui(*window).kindTree->indentation(), 15);

    const QStringList expected = {"allAreasBox", "prefectureBox", "areaList", "allKindsBox", "expandButton",
                                  "collapseButton", "kindTree", "startButton", "clearButton", "cancelButton",
                                  "optionsButton", "refreshKindsButton", "refreshAreasButton"};
    // The chain also runs through the controls' own parts and controls that take no
    // focus; only the components that take it count.
    QStringList order;
    QWidget* control = Ui(*window).allAreasBox;
    do {
      if (expected.contains(control->objectName())) order << control->objectName();
      control = control->nextInFocusChain();
    } while (control != Ui(*window).allAreasBox && order.size() < expected.size());
    QCOMPARE(order, expected);
  }
};

QTEST_MAIN(StartTest)
#include "start_test.moc"
