// バージョン情報: F1 opens it, with the version and the licence notices shipped beside the program.
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/about_dialog.h"
#include "common/program_paths.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

class AboutTest : public QObject {
  Q_OBJECT

 private:
  // The dialog F1 opens on the window, once it shows.
  static AboutDialog* OpenAbout(MainWindow& window) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return nullptr;  // shortcuts go to the active window
    QTest::keyClick(&window, Qt::Key_F1);
    return window.findChild<AboutDialog*>();
  }

 private slots:
  void showsTheNoticesBesideTheProgram() {
    ProgramFolder folder;
    std::ofstream(folder.Folder() / "THIRD-PARTY-NOTICES.txt", std::ios::binary)
        << "\xEF\xBB\xBFQt 6.4.2\r\njp-local-gov 1.8.0: 市区町村\r\n";
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);

    AboutDialog* about = OpenAbout(*window);

    QVERIFY(about != nullptr);
    QCOMPARE(about->windowTitle(), QStringLiteral("バージョン情報"));
    QVERIFY(about->findChild<QLabel*>(QStringLiteral("versionLabel"))->text().startsWith(QStringLiteral("コルベル 1.")));
    QVERIFY(about->findChild<QLabel*>(QStringLiteral("versionLabel"))->text().contains(QStringLiteral("Copyright (C) ")));
    QCOMPARE(about->findChild<QPlainTextEdit*>(QStringLiteral("noticesText"))->toPlainText(),
             QStringLiteral("Qt 6.4.2\njp-local-gov 1.8.0: 市区町村\n"));
    // The same action is on the window's context menu.
    QVERIFY(window->actions().contains(window->findChild<QAction*>(QStringLiteral("aboutAction"))));
    QCOMPARE(window->contextMenuPolicy(), Qt::ActionsContextMenu);
  }

  // The build folder, a portable layout, holds the terms as the package does.
  void theBuildFolderHoldsTheNotices() {
    korvel::SetProgramFolderForTesting(KORVEL_BIN_DIR);
    const std::filesystem::path notices = korvel::LicenceNoticesPath();
    korvel::SetProgramFolderForTesting({});
    QCOMPARE(QString::fromStdString(notices.filename().string()), QStringLiteral("THIRD-PARTY-NOTICES.txt"));
    std::ifstream in(notices, std::ios::binary);
    std::string first_line;
    std::getline(in, first_line);
    QVERIFY2(first_line.find("copyright-format") != std::string::npos, first_line.c_str());
  }

  void saysSoWithoutANoticesFile() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);

    AboutDialog* about = OpenAbout(*window);

    QVERIFY(about != nullptr);
    QCOMPARE(about->findChild<QPlainTextEdit*>(QStringLiteral("noticesText"))->toPlainText(),
             QStringLiteral("ライセンス情報のファイルが見つかりません。"));
  }
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
