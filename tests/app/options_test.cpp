// The options button: its dialog, the options in the settings file's own
// section across a restart, and the options reaching a run.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/options_dialog.h"
#include "common/build_settings.h"
#include "common/connection_settings.h"
#include "common/encoding.h"
#include "harvest/result_file.h"
#include "run_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

constexpr int kRunTimeoutMs = 60000;
const std::string kBom = "\xEF\xBB\xBF";

// Answers the next options dialog once it is on screen: act sets its boxes and
// presses one of its buttons.
void AnswerOptionsDialog(std::function<void(QDialog&)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != QStringLiteral("OptionsDialog")) qFatal("the options dialog is not open");
    act(*dialog);
  });
}

// The same for a dialog the window opens by itself later: act runs once it is open.
void AnswerOptionsDialogWhenOpen(std::function<void(QDialog&)> act) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != QStringLiteral("OptionsDialog")) return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start(10);
}

// A control of the dialog, by its object name.
template <class Control = QCheckBox>
Control* In(const QDialog& dialog, const char* name) {
  auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
  if (control == nullptr) qFatal("no control named %s", name);
  return control;
}

struct Boxes {
  bool all_pages = false;
  bool no_duplicates = false;
  bool utf8 = false;
  bool csv_guard = false;
};

Boxes Shown(const QDialog& dialog) {
  return {In(dialog, "allPagesBox")->isChecked(), In(dialog, "noDuplicatesBox")->isChecked(),
          In(dialog, "utf8Box")->isChecked(), In(dialog, "csvGuardBox")->isChecked()};
}

Boxes Held(const korvel::RunOptions& options) {
  return {options.all_pages, options.no_duplicates, options.encoding == korvel::CsvEncoding::Utf8, options.csv_guard};
}

bool operator==(const Boxes& a, const Boxes& b) {
  return a.all_pages == b.all_pages && a.no_duplicates == b.no_duplicates && a.utf8 == b.utf8 &&
         a.csv_guard == b.csv_guard;
}

// Opens the dialog from the button, records what it showed and answers it.
Boxes ChooseOptions(MainWindow& window, const Boxes& chosen, bool ok) {
  Boxes shown;
  AnswerOptionsDialog([&](QDialog& dialog) {
    shown = Shown(dialog);
    In(dialog, "allPagesBox")->setChecked(chosen.all_pages);
    In(dialog, "noDuplicatesBox")->setChecked(chosen.no_duplicates);
    In(dialog, "utf8Box")->setChecked(chosen.utf8);
    In(dialog, "csvGuardBox")->setChecked(chosen.csv_guard);
    (ok ? In<QPushButton>(dialog, "okButton") : In<QPushButton>(dialog, "cancelButton"))->click();
  });
  Ui(window).optionsButton->click();
  return shown;
}

// Whether the first listing page of a pair shows a business whose name begins
// with a sign a spreadsheet reads as the start of a formula.
bool FirstPageHasASignedName(const korvel::demo::SiteModel& model, int row, int kind) {
  const int shown = std::min(model.Count(row, kind), korvel::demo::SiteModel::kEntriesPerPage);
  for (int n = 1; n <= shown; ++n) {
    const char first = model.MakeBusiness(row, kind, n).name.front();
    if (first == '@' || first == '+') return true;
  }
  return false;
}

// The first seed of the demo site under which some pair of a Tokyo municipality and one of the
// window's kinds suits, in the test folder's small database; 0 when none below 1000 does.
uint64_t FirstSeedWhere(const std::function<bool(const korvel::demo::SiteModel&, int city, int kind)>& suits) {
  ProgramFolder folder;
  const std::optional<korvel::demo::SiteData> data =
      korvel::demo::LoadSiteData(folder.Folder() / "db" / "krv_data.db", nullptr);
  for (uint64_t seed = 1; data && seed < 1000; ++seed) {
    const korvel::demo::SiteModel model(*data, seed);
    for (int city = 0; city < static_cast<int>(data->cities.size()); ++city) {
      for (int kind = 0; kind < static_cast<int>(kKindNodes.size()); ++kind) {
        if (data->cities[city].code.rfind("13", 0) == 0 && suits(model, city, kind)) return seed;
      }
    }
  }
  return 0;
}

uint64_t SeedWithASignedName() { return FirstSeedWhere(FirstPageHasASignedName); }

uint64_t SeedWithALongListing() {
  return FirstSeedWhere([](const korvel::demo::SiteModel& model, int city, int kind) {
    return model.ListingPages(city, kind) > 1;
  });
}

}  // namespace

Q_DECLARE_METATYPE(Boxes)

class OptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogLooksLikeTheWindow() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    AnswerOptionsDialog([&](QDialog& dialog) {
      QCOMPARE(dialog.windowTitle(), QStringLiteral("オプション"));
      QVERIFY(dialog.isModal());
      QCOMPARE(dialog.parentWidget(), window.get());
      QCOMPARE(In(dialog, "allPagesBox")->text(), QStringLiteral("すべての一覧ページを取得する(&A)"));
      QCOMPARE(In(dialog, "noDuplicatesBox")->text(), QStringLiteral("重複する施設を除く(&D)"));
      QCOMPARE(In(dialog, "utf8Box")->text(), QStringLiteral("UTF-8で保存する（BOM付き）(&U)"));
      QCOMPARE(In(dialog, "workbookBox")->text(), QStringLiteral("Excelブックも保存する(&X)"));
      QCOMPARE(In(dialog, "csvGuardBox")->text(), QStringLiteral("数式とみなされる値の先頭に ' を付ける(&G)"));
      QCOMPARE(In(dialog, "skipKnownBox")->text(), QStringLiteral("取得済みの施設を除く(&S)"));
      QCOMPARE(In<QPushButton>(dialog, "okButton")->text(), QStringLiteral("OK"));
      QCOMPARE(In<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("キャンセル(&C)"));
      QCOMPARE(dialog.font(), window->font());
      dialog.reject();
    });
    Ui(*window).optionsButton->click();
    QVERIFY(desktop.shown.empty());
  }

  // OK takes the boxes; キャンセル keeps the options as they were.
  void dialogAnswers_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("キャンセル") << false;
  }
  void dialogAnswers() {
    QFETCH(bool, ok);
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    { korvel::RunOptions o = window->runOptions(); o.page_cap = 7; window->setRunOptions(o); }
    const Boxes shown = ChooseOptions(*window, {true, false, true}, ok);
    QVERIFY(shown == Boxes{});
    QVERIFY(Held(window->runOptions()) == (ok ? Boxes{true, false, true} : Boxes{}));
    QCOMPARE(window->runOptions().page_cap, 7);  // not in the dialog: kept
  }

  void optionsSurviveARestart() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    Ui(*window).areaList->item(12)->setCheckState(Qt::Checked);
    ChooseOptions(*window, {false, true, true, true}, true);
    QVERIFY(window->close());
    window.reset();

    // The selections' section is as it always was; the options have their own.
    QCOMPARE(folder.ReadSettings(), "[Config]\r\nArea=0\r\nSelArea=" + std::string(12, '0') + "1" +
                                        std::string(34, '0') +
                                        "\r\nCategory=00000000\r\nSelAreaCodes=13\r\nSelCityCodes=\r\nCategoryCodes=\r\nLastFolder=\r\n"
                                        "InterruptedRun=\r\n\r\n[Options]\r\nAllPages=0\r\nNoDuplicates=1\r\n"
                                        "Encoding=utf8\r\nPageCap=100\r\nSaveWorkbook=0\r\nKnownFiles=0\r\nCsvGuard=1\r\n"
                                        "PaceFromStart=0\r\nWaitForSiteMinutes=60\r\nSaveMap=0\r\nSaveGone=0\r\n"
                                        "SiteRoot=\r\nProxy=system\r\n");

    auto restarted = OpenWindow(desktop);
    QVERIFY(Held(restarted->runOptions()) == (Boxes{false, true, true, true}));
    const Boxes shown = ChooseOptions(*restarted, {true, true, false}, true);
    QVERIFY(shown == (Boxes{false, true, true, true}));
    QVERIFY(restarted->close());
    restarted.reset();
    QVERIFY(Held(OpenWindow(desktop)->runOptions()) == (Boxes{true, true, false}));
  }

  // The workbook and the earlier result files: chosen in the dialog, kept in
  // [Options] and shown again after a restart. Turning the box on without
  // files asks for them; a cancelled choice leaves it off.
  void workbookAndKnownFilesSurviveARestart() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    const QString may = QString::fromStdString((folder.Folder() / "5月.csv").string());
    const QString april = QString::fromStdString((folder.Folder() / "april.csv").string());
    desktop.knownFilePicks = {{}, {may, april}};
    auto window = OpenWindow(desktop);
    AnswerOptionsDialog([&](QDialog& dialog) {
      QVERIFY(!In(dialog, "workbookBox")->isChecked());
      QVERIFY(!In(dialog, "skipKnownBox")->isChecked());
      In(dialog, "workbookBox")->click();
      In(dialog, "skipKnownBox")->click();  // cancelled
      QVERIFY(!In(dialog, "skipKnownBox")->isChecked());
      In(dialog, "skipKnownBox")->click();
      QVERIFY(In(dialog, "skipKnownBox")->isChecked());
      QCOMPARE(In<QLabel>(dialog, "knownFilesLabel")->text(), QStringLiteral("5月.csv、april.csv"));
      QVERIFY(In(dialog, "goneBox")->isEnabled());
      In(dialog, "goneBox")->click();
      In(dialog, "mapBox")->click();
      In<QPushButton>(dialog, "okButton")->click();
    });
    Ui(*window).optionsButton->click();
    QVERIFY(desktop.knownFilePicks.isEmpty());
    QVERIFY(window->runOptions().save_workbook);
    QCOMPARE(window->runOptions().skip_known.size(), 2u);
    QVERIFY(window->close());
    window.reset();
    const std::string ini = folder.ReadSettings();
    QVERIFY2(ini.find("SaveWorkbook=1\r\nKnownFiles=2\r\nKnownFile1=" + korvel::Utf8ToCp932(may.toStdString()) +
                      "\r\nKnownFile2=" + april.toStdString() + "\r\n") != std::string::npos,
             ini.c_str());
    QVERIFY2(ini.find("SaveMap=1\r\nSaveGone=1\r\n") != std::string::npos, ini.c_str());

    auto restarted = OpenWindow(desktop);
    AnswerOptionsDialog([&](QDialog& dialog) {
      QVERIFY(In(dialog, "workbookBox")->isChecked());
      QVERIFY(In(dialog, "mapBox")->isChecked());
      QVERIFY(In(dialog, "goneBox")->isChecked());
      QVERIFY(In(dialog, "skipKnownBox")->isChecked());
      QCOMPARE(In<QLabel>(dialog, "knownFilesLabel")->toolTip(), may + QLatin1Char('\n') + april);
      In(dialog, "skipKnownBox")->click();  // off: the files are let go
      QVERIFY(!In(dialog, "goneBox")->isEnabled());
      In<QPushButton>(dialog, "okButton")->click();
    });
    Ui(*restarted).optionsButton->click();
    QVERIFY(restarted->runOptions().skip_known.empty());
  }

  // A run with the workbook option leaves NAME.xlsx beside NAME.csv; a second
  // run that skips the first file's businesses finds nothing new.
  void workbookAndKnownFilesReachTheRun() {
    RunScene scene;
    int row = -1, kind = -1;
    for (int k = 0; k < static_cast<int>(kKindNodes.size()) && row < 0; ++k)
      for (int r = 0; r < 4 && row < 0; ++r)
        if (scene.site.model().Count(r, k) >= 2) row = r, kind = k;
    QVERIFY2(row >= 0, "no pair of the demo site suits");
    SelectTokyo(*scene.window, {row}, {kind});
    {
      korvel::RunOptions o = scene.window->runOptions();
      o.save_workbook = o.save_map = true;
      scene.window->setRunOptions(o);
    }
    QTemporaryDir out;
    const std::string first = out.filePath(QStringLiteral("first.csv")).toStdString();
    {
      ChosenFile chosen(scene.desktop, QString::fromStdString(first));
      scene.desktop.Answer(MsgResult::No);
      Ui(*scene.window).startButton->click();
      QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
    }
    const int rows = scene.window->lastReport().rows_written;
    QVERIFY(rows >= 2);
    QVERIFY(std::filesystem::is_regular_file(out.filePath(QStringLiteral("first.xlsx")).toStdString()));
    QVERIFY(std::filesystem::is_regular_file(out.filePath(QStringLiteral("first.kml")).toStdString()));

    // The earlier file cannot be the next run's own.
    {
      korvel::RunOptions o = scene.window->runOptions();
      o.skip_known = {first};
      o.gone_beside_result = true;
      scene.window->setRunOptions(o);
    }
    {
      ChosenFile chosen(scene.desktop, QString::fromStdString(first));
      Ui(*scene.window).startButton->click();
      QCOMPARE(scene.desktop.shown.back().text,
               QStringLiteral("保存先のファイルは取得済みの結果ファイルに指定されています。\n別のファイル名を指定してください。"));
      QVERIFY(Ui(*scene.window).startButton->isEnabled());
    }
    const std::string again = out.filePath(QStringLiteral("again.csv")).toStdString();
    {
      ChosenFile chosen(scene.desktop, QString::fromStdString(again));
      Ui(*scene.window).startButton->click();
      QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
    }
    QCOMPARE(scene.window->lastReport().rows_written, 0);
    QCOMPARE(scene.window->lastReport().skipped_known, rows);
    QCOMPARE(scene.desktop.shown.back().text, QStringLiteral("該当する情報は見つかりませんでした。"));
    QVERIFY(!std::filesystem::exists(out.filePath(QStringLiteral("again.xlsx")).toStdString()));
    // The same site again: nothing gone, and the end message says so.
    QVERIFY(scene.window->lastReport().gone_asked);
    QCOMPARE(scene.window->lastReport().gone_rows, 0);
    QVERIFY(std::filesystem::is_regular_file(out.filePath(QStringLiteral("again_掲載終了.csv")).toStdU16String()));
    QVERIFY2(scene.desktop.shown.back().details.contains(QStringLiteral("掲載終了の施設：0件")),
             qPrintable(scene.desktop.shown.back().details));
  }

  // The pace and the wait for a site that stopped answering: chosen in the
  // dialog, kept as keys of their own in [Options], read back after a restart.
  void paceAndSiteWaitSurviveARestart() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    AnswerOptionsDialog([](QDialog& dialog) {
      QCOMPARE(In(dialog, "paceFromStartBox")->text(), QStringLiteral("リクエストの間隔を開始時点から数える(&P)"));
      QVERIFY(!In(dialog, "paceFromStartBox")->isChecked());
      QSpinBox* wait = In<QSpinBox>(dialog, "waitForSiteBox");
      QCOMPARE(wait->value(), 60);
      QCOMPARE(wait->maximum(), 1440);
      In(dialog, "paceFromStartBox")->click();
      wait->setValue(0);
      In<QPushButton>(dialog, "okButton")->click();
    });
    Ui(*window).optionsButton->click();
    QCOMPARE(window->runOptions().pace, korvel::Pace::FromStart);
    QCOMPARE(window->runOptions().wait_for_site_minutes, 0);
    QVERIFY(window->close());
    window.reset();
    QVERIFY(folder.ReadSettings().find("PaceFromStart=1\r\nWaitForSiteMinutes=0\r\n") != std::string::npos);
    auto restarted = OpenWindow(desktop);
    QCOMPARE(restarted->runOptions().pace, korvel::Pace::FromStart);
    QCOMPARE(restarted->runOptions().wait_for_site_minutes, 0);
  }

  void readsTheOptionsSection_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<Boxes>("options");
    QTest::addColumn<int>("pageCap");
    QTest::newRow("no section") << "[Config]\nArea=13\n" << Boxes{} << 100;
    QTest::newRow("all on") << "[Options]\nAllPages=1\nNoDuplicates=1\nEncoding=utf8\nPageCap=5\nCsvGuard=1\n"
                            << Boxes{true, true, true, true} << 5;
    // Read even when the selections' part stops early (no Category).
    QTest::newRow("after a short Config") << "[Config]\nSelArea=0\n[options]\nencoding = UTF-8\n"
                                          << Boxes{false, false, true} << 100;
    QTest::newRow("values that mean nothing")
        << "[Options]\nAllPages=yes\nNoDuplicates=2\nEncoding=latin1\nPageCap=0\nCsvGuard=on\n" << Boxes{} << 100;
    QTest::newRow("keys in Config do not count") << "[Config]\nAllPages=1\nEncoding=utf8\n" << Boxes{} << 100;
  }
  void readsTheOptionsSection() {
    QFETCH(QString, ini);
    QFETCH(Boxes, options);
    QFETCH(int, pageCap);
    ProgramFolder folder;
    folder.WriteSettings(ini.toStdString());
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QVERIFY(Held(window->runOptions()) == options);
    QCOMPARE(window->runOptions().page_cap, pageCap);
  }

  // The dialog's choices reach the run: a UTF-8 file with its mark; every
  // listing page of a pair longer than one page; a leading ' before names
  // that begin with a formula's sign.
  void choicesReachTheRun_data() {
    QTest::addColumn<Boxes>("options");
    QTest::newRow("UTF-8") << Boxes{false, false, true};
    QTest::newRow("every listing page") << Boxes{true, false, false};
    QTest::newRow("formula guard") << Boxes{false, false, false, true};
  }
  void choicesReachTheRun() {
    QFETCH(Boxes, options);
    korvel::demo::ServerOptions site;
    if (options.all_pages) site.seed = SeedWithALongListing();
    if (options.csv_guard) site.seed = SeedWithASignedName();
    QVERIFY(site.seed != 0);
    RunScene scene(site);
    auto suits = [&](int r, int k) {
      const int count = scene.site.model().Count(r, k);
      if (options.all_pages) return count > korvel::demo::SiteModel::kEntriesPerPage;
      if (options.csv_guard) return FirstPageHasASignedName(scene.site.model(), r, k);
      return count >= 1;
    };
    const int rows = options.csv_guard ? TokyoRows(scene.site) : 4;
    int row = -1, kind = -1;
    for (int k = 0; k < static_cast<int>(kKindNodes.size()) && row < 0; ++k) {
      for (int r = 0; r < rows && row < 0; ++r) {
        if (suits(r, k)) row = r, kind = k;
      }
    }
    QVERIFY2(row >= 0, "no pair of the demo site suits");
    SelectTokyo(*scene.window, {row}, {kind});
    ChooseOptions(*scene.window, options, true);
    QTemporaryDir out;
    const std::string path = out.filePath(QStringLiteral("options.csv")).toStdString();
    ChosenFile chosen(scene.desktop, QString::fromStdString(path));
    scene.desktop.Answer(MsgResult::No);

    Ui(*scene.window).startButton->click();
    QVERIFY(!Ui(*scene.window).optionsButton->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
    QVERIFY(Ui(*scene.window).optionsButton->isEnabled());

    const std::string header = korvel::ResultFile::HeaderLine();
    const std::string start = options.utf8 ? kBom + korvel::Cp932ToUtf8(header) : header;
    QCOMPARE(ReadBytes(path).substr(0, start.size()), start);
    const int expected = options.all_pages ? scene.site.model().Count(row, kind)
                                           : std::min(scene.site.model().Count(row, kind), korvel::demo::SiteModel::kEntriesPerPage);
    QCOMPARE(scene.window->lastReport().rows_written, expected);
    if (options.csv_guard) {
      const std::string csv = ReadBytes(path);
      QVERIFY(csv.find("\"'@") != std::string::npos || csv.find("\"'+") != std::string::npos);
      QVERIFY(csv.find("\"@") == std::string::npos && csv.find("\"+") == std::string::npos);
    }
    QVERIFY(RunEnded(*scene.window));  // the window has joined its worker
  }

  // 接続先 and the proxy: refused beside the fields while they cannot be used,
  // kept in [Options] where the command line reads them, shown after a restart.
  void connectionIsCheckedKeptAndReadByTheCommandLine() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    AnswerOptionsDialog([](QDialog& dialog) {
      QLineEdit* site = In<QLineEdit>(dialog, "siteRootEdit");
      QLineEdit* proxy = In<QLineEdit>(dialog, "proxyAddressEdit");
      QLabel* error = In<QLabel>(dialog, "connectionErrorLabel");
      QVERIFY(site->text().isEmpty());
      QVERIFY(site->placeholderText().contains(QString::fromStdString(korvel::DefaultSiteRoot())));
      QVERIFY(In<QRadioButton>(dialog, "systemProxyButton")->isChecked());
      QVERIFY(!proxy->isEnabled());
      site->setText(QStringLiteral("https://www.example.invalid"));  // no final "/"
      In<QPushButton>(dialog, "okButton")->click();
      QVERIFY(dialog.isVisible());
      QVERIFY2(error->isVisible() && error->text().contains(QStringLiteral("接続先")), qPrintable(error->text()));
      site->setText(QStringLiteral(" https://www.example.invalid/ "));
      In<QRadioButton>(dialog, "givenProxyButton")->click();
      QVERIFY(proxy->isEnabled());
      proxy->setText(QStringLiteral("proxy.example.invalid"));  // no port
      In<QPushButton>(dialog, "okButton")->click();
      QVERIFY(dialog.isVisible());
      QVERIFY2(error->text().contains(QStringLiteral("プロキシ")), qPrintable(error->text()));
      proxy->setText(QStringLiteral("proxy.example.invalid:8080"));
      In<QPushButton>(dialog, "okButton")->click();
    });
    Ui(*window).optionsButton->click();
    QVERIFY(window->close());
    window.reset();
    const std::string ini = folder.ReadSettings();
    QVERIFY2(ini.find("SiteRoot=https://www.example.invalid/\r\nProxy=proxy.example.invalid:8080\r\n") !=
                 std::string::npos,
             ini.c_str());
    // What korvel-cli reads from the same file.
    const korvel::SavedConnection read = korvel::LoadSavedConnection(folder.SettingsFile());
    QCOMPARE(read.site_root, std::string("https://www.example.invalid/"));
    QVERIFY(read.proxy == (korvel::ProxyChoice{korvel::ProxyMode::Given, "proxy.example.invalid:8080"}));

    auto restarted = OpenWindow(desktop);
    AnswerOptionsDialog([](QDialog& dialog) {
      QCOMPARE(In<QLineEdit>(dialog, "siteRootEdit")->text(), QStringLiteral("https://www.example.invalid/"));
      QVERIFY(In<QRadioButton>(dialog, "givenProxyButton")->isChecked());
      QCOMPARE(In<QLineEdit>(dialog, "proxyAddressEdit")->text(), QStringLiteral("proxy.example.invalid:8080"));
      In<QRadioButton>(dialog, "noProxyButton")->click();
      In<QPushButton>(dialog, "okButton")->click();
    });
    Ui(*restarted).optionsButton->click();
    QVERIFY(restarted->close());
    restarted.reset();
    QVERIFY(korvel::LoadSavedConnection(folder.SettingsFile()).proxy.mode == korvel::ProxyMode::None);
  }

  // With nothing set, the build's local demo address answers nothing: the
  // window says no site is set before any file is chosen or run started, and
  // opens the options. The site set as 接続先 then serves the next run.
  void noSiteSetOpensTheOptionsAndTheSiteSetThereServesTheRun() {
    RunScene scene;
    korvel::SetSiteRoot("");  // as the program starts: no site from the command line
    QVERIFY(korvel::NoSiteSet(korvel::ChooseConnection({}, {})));
    // The build's own address at a port nobody listens on, whatever listens on the demo's default port.
    scene.window = OpenWindow(scene.desktop, "http://127.0.0.1:" + std::to_string(korvel::testing::UnusedPort()) + "/");
    Harvest(*scene.window).setDrawInterval(1);
    int row = -1, kind = -1;
    for (int k = 0; k < static_cast<int>(kKindNodes.size()) && row < 0; ++k)
      for (int r = 0; r < 4 && row < 0; ++r)
        if (scene.site.model().Count(r, k) >= 1) row = r, kind = k;
    QVERIFY2(row >= 0, "no pair of the demo site suits");
    SelectTokyo(*scene.window, {row}, {kind});
    QTemporaryDir out;
    const std::string path = out.filePath(QStringLiteral("first.csv")).toStdString();
    // Yes (the recording desktop's answer) opens the options: the site is set there.
    bool opened = false;
    const std::string root = scene.site.Root();
    AnswerOptionsDialogWhenOpen([&](QDialog& dialog) {
      opened = true;
      In<QLineEdit>(dialog, "siteRootEdit")->setText(QString::fromStdString(root));
      In<QPushButton>(dialog, "okButton")->click();
    });
    {
      ChosenFile chosen(scene.desktop, QString::fromStdString(path));
      Ui(*scene.window).startButton->click();
      QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window) && opened, kRunTimeoutMs);
      QVERIFY(chosen.asked.empty());
    }
    QVERIFY(!scene.window->lastOutcome());
    QVERIFY(!DrawsInRed(Ui(*scene.window).statusLabel));
    QCOMPARE(Ui(*scene.window).progressBar->value(), 0);
    QVERIFY(!scene.desktop.shown.empty());
    QVERIFY2(scene.desktop.shown.back().text.startsWith(QStringLiteral("接続先のサイトが設定されていません。")),
             qPrintable(scene.desktop.shown.back().text));
    QCOMPARE(scene.desktop.shown.back().buttons, MsgButtons::YesNo);
    QVERIFY(!std::filesystem::exists(path));
    QVERIFY(!std::filesystem::exists(path + ".krvjob"));

    {
      ChosenFile chosen(scene.desktop, QString::fromStdString(path));
      scene.desktop.Answer(MsgResult::No);
      Ui(*scene.window).startButton->click();
      QTRY_VERIFY_WITH_TIMEOUT(RunEnded(*scene.window), kRunTimeoutMs);
    }
    QCOMPARE(scene.window->lastOutcome(), std::optional(korvel::RunOutcome::Completed));
    QVERIFY(scene.window->lastReport().rows_written >= 1);
  }
};

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
