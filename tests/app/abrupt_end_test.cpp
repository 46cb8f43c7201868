// A window killed without closing (a crash, a power cut): the options accepted
// before and the run it was doing are in krv.ini at the next start. The window
// that is killed is this program itself, started again as a child that opens
// the window on the test's folder and site and runs until the signal.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "child_process.h"
#include "common/build_settings.h"
#include "common/connection_settings.h"
#include "common/program_paths.h"
#include "harvest/run_journal.h"
#include "run_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;
using korvel::testing::ChildOutput;
using korvel::testing::ChildProcess;

namespace {

constexpr int kRunTimeoutMs = 60000;
constexpr int kWaitMinutes = 17;  // not the default, so a kept value shows
const QString kProxyAddress = QStringLiteral("proxy.example.invalid:8080");
const QString kOfferText = QStringLiteral("前回の取得処理は途中で終わっています。\n続きから取得しますか？");

// What the child is told: the scene's folder and site, what to do, where to write.
constexpr const char* kScenarioVariable = "KORVEL_TEST_ABRUPT_SCENARIO";
constexpr const char* kFolderVariable = "KORVEL_TEST_ABRUPT_FOLDER";
constexpr const char* kSiteVariable = "KORVEL_TEST_ABRUPT_SITE";
constexpr const char* kResultVariable = "KORVEL_TEST_ABRUPT_RESULT";

template <class Control>
Control* In(const QDialog& dialog, const char* name) {
  auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
  if (control == nullptr) qFatal("no control named %s", name);
  return control;
}

// The next options dialog, once open, gets act.
void AnswerOptionsDialog(std::function<void(QDialog&)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != QStringLiteral("OptionsDialog")) qFatal("the options dialog is not open");
    act(*dialog);
  });
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The child: the options are set and accepted ("options"), then for "run" a
// run of Tokyo's four rows and two kinds starts; "ready" on standard output
// once that is done, and then the window lives until it is killed.
int RunUntilKilled(const std::string& scenario) {
  korvel::SetProgramFolderForTesting(Variable(kFolderVariable));
  korvel::SetSiteRoot("");  // the site comes from the options, as a user sets it
  korvel::SetPauseMs(0);
  RecordingDesktop desktop;
  auto window = OpenWindow(desktop);
  const QString root = QString::fromStdString(Variable(kSiteVariable));
  AnswerOptionsDialog([root](QDialog& dialog) {
    In<QLineEdit>(dialog, "siteRootEdit")->setText(root);
    In<QSpinBox>(dialog, "waitForSiteBox")->setValue(kWaitMinutes);
    In<QRadioButton>(dialog, "givenProxyButton")->click();
    In<QLineEdit>(dialog, "proxyAddressEdit")->setText(kProxyAddress);
    In<QRadioButton>(dialog, "noProxyButton")->click();
    In<QPushButton>(dialog, "okButton")->click();
  });
  Ui(*window).optionsButton->click();
  if (scenario == "run") {
    SelectTokyo(*window, {0, 1, 2, 3}, {0, 1});
    const QString result = QString::fromStdString(Variable(kResultVariable));
    desktop.chooseFile = [result](const SaveDialogRequest&) { return std::optional<QString>(result); };
    Ui(*window).startButton->click();
    if (!window->runInProgress()) return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  return QApplication::exec();
}

// This program again, as the child of scenario, on folder and site.
std::unique_ptr<ChildProcess> StartChild(const std::string& scenario, const ProgramFolder& folder, const DemoSite& site,
                                         const std::string& result = {}) {
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{QCoreApplication::applicationFilePath().toStdString()}, ChildOutput::Pipe(),
      ChildOutput::Inherit(),
      korvel::testing::EnvironmentChanges{{kScenarioVariable, scenario},
                                          {kFolderVariable, folder.Folder().string()},
                                          {kSiteVariable, site.Root()},
                                          {kResultVariable, result}});
}

// Lines of the file past its header.
int RowsIn(const std::filesystem::path& path) {
  const std::string bytes = ReadBytes(path);
  int lines = 0;
  for (char c : bytes) lines += c == '\n' ? 1 : 0;
  return std::max(lines - 1, 0);
}

}  // namespace

class AbruptEndTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    korvel::SetSiteRoot("");
    korvel::SetPauseMs(0);
  }

  // Accepted options are kept at once: the command line reads 接続先 while the
  // window runs, and a killed window's next start has them all.
  void optionsSurviveAnAbruptEnd() {
    ProgramFolder folder;
    DemoSite site({}, folder.Folder() / "db" / "krv_data.db");
    {
      auto child = StartChild("options", folder, site);
      QCOMPARE(child->ReadLine(), std::string("ready"));
      const korvel::SavedConnection read = korvel::LoadSavedConnection(folder.SettingsFile());
      QCOMPARE(read.site_root, site.Root());
      QVERIFY(read.proxy.mode == korvel::ProxyMode::None);
      child->Signal(SIGKILL);
      QCOMPARE(child->Wait(), -SIGKILL);
    }
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QCOMPARE(window->runOptions().wait_for_site_minutes, kWaitMinutes);
    // 使わない keeps the address given for 指定.
    bool checked = false;
    AnswerOptionsDialog([&](QDialog& dialog) {
      QCOMPARE(In<QLineEdit>(dialog, "siteRootEdit")->text(), QString::fromStdString(site.Root()));
      QVERIFY(In<QRadioButton>(dialog, "noProxyButton")->isChecked());
      QCOMPARE(In<QLineEdit>(dialog, "proxyAddressEdit")->text(), kProxyAddress);
      checked = true;
      dialog.reject();
    });
    Ui(*window).optionsButton->click();
    QVERIFY(checked);
    QVERIFY(desktop.shown.empty());
  }

  // Killed mid-run with rows saved: the next start offers the run with its
  // file, the save dialog proposes that file for the kept selection, and the
  // run goes on to its end.
  void aKilledRunIsOfferedWithItsFile() {
    ProgramFolder folder;
    DemoSite site(Paced(20), folder.Folder() / "db" / "krv_data.db");
    QTemporaryDir out;
    const QString result = out.filePath(QStringLiteral("killed.csv"));
    const std::filesystem::path result_path = result.toStdString();
    {
      auto child = StartChild("run", folder, site, result.toStdString());
      QCOMPARE(child->ReadLine(), std::string("ready"));
      QTRY_VERIFY_WITH_TIMEOUT(RowsIn(result_path) >= 1, kRunTimeoutMs);
      child->Signal(SIGKILL);
      QCOMPARE(child->Wait(), -SIGKILL);
    }
    const std::optional<korvel::JournalState> journal = korvel::ReadJournal(korvel::JournalPathFor(result_path));
    QVERIFY2(journal && journal->Resumable(), "the run ended before it was killed");
    const int rows_before = RowsIn(result_path);

    RecordingDesktop desktop;
    desktop.Answer(MsgResult::No);  // the offer: not now
    auto window = OpenWindow(desktop);
    QTRY_VERIFY(!desktop.shown.empty());
    QCOMPARE(desktop.shown.front().text, kOfferText);
    QCOMPARE(desktop.shown.front().details, QStringLiteral("保存先：") + QDir::toNativeSeparators(result));
    {
      ChosenFile chosen(desktop, std::nullopt);
      Ui(*window).startButton->click();
      QCOMPARE(chosen.asked.size(), std::size_t{1});
      QCOMPARE(chosen.asked.front().file_name, QStringLiteral("killed.csv"));
      QCOMPARE(QDir(chosen.asked.front().folder), QDir(out.path()));
    }
    // The offer taken at the next start: the run goes on from the rows saved.
    window.reset();
    desktop.shown.clear();
    desktop.Answer(MsgResult::Yes);  // the offer
    desktop.Answer(MsgResult::No);   // opening the file at the end
    window = OpenWindow(desktop);
    QTRY_VERIFY_WITH_TIMEOUT(!desktop.shown.empty() && RunEnded(*window) && window->lastOutcome(), kRunTimeoutMs);
    QCOMPARE(window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    QVERIFY(RowsIn(result_path) > rows_before);
    QVERIFY(!std::filesystem::exists(korvel::JournalPathFor(result_path)));
    QVERIFY2(folder.ReadSettings().find("InterruptedRun=\r\n") != std::string::npos, folder.ReadSettings().c_str());
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string scenario = Variable(kScenarioVariable);
  if (!scenario.empty()) return RunUntilKilled(scenario);
  AbruptEndTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "abrupt_end_test.moc"
