// The settings file db/krv.ini: restoring the selections at start and storing
// them when the idle window closes.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app/window_settings.h"
#include "common/file_bytes.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

const QString kNoFile = QStringLiteral("<no file>");
const QString k47Unchecked(47, QLatin1Char('0'));
// The run options' own section, written after the selections.
const std::string kDefaultOptions =
    "\r\n[Options]\r\nAllPages=0\r\nNoDuplicates=0\r\nEncoding=cp932\r\nPageCap=100\r\nSaveWorkbook=0\r\nKnownFiles=0\r\n"
    "CsvGuard=0\r\nPaceFromStart=0\r\nWaitForSiteMinutes=60\r\nSaveMap=0\r\nSaveGone=0\r\nSiteRoot=\r\n"
    "Proxy=system\r\n";
// The keys that follow the marks in [Config]: the same selections by code, the
// folder last used and the run to offer at the next start.
std::string CodeKeys(const std::string& areas, const std::string& kinds, const std::string& cities = "") {
  return "SelAreaCodes=" + areas + "\r\nSelCityCodes=" + cities + "\r\nCategoryCodes=" + kinds +
         "\r\nLastFolder=\r\nInterruptedRun=\r\n";
}

QString ExpandedGenres(const MainWindow& window) {
  QString genres;
  for (int i = 0; i < Ui(window).kindTree->topLevelItemCount(); ++i) {
    if (Ui(window).kindTree->topLevelItem(i)->isExpanded()) genres += QString::number(i);
  }
  return genres;
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void restoresSelections_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("chkArea");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<bool>("chkAllKinds");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("expanded");  // top-level positions of the open genres

    const QString none = QStringLiteral("00000000");
    QTest::newRow("no settings file") << kNoFile << 0 << k47Unchecked << false << 0 << none << false << 0 << "";
    QTest::newRow("Area 13 SelArea 0110") << "[Config]\nArea=13\nSelArea=0110\n"
                                          << 13 << "0110" << false << 1 << none << false << -1 << "";
    QTest::newRow("CR LF lines, other case and blanks") << "[config]\r\narea = 13\r\nSELAREA= 0110 \r\n"
                                                        << 13 << "0110" << false << 1 << none << false << -1 << "";
    QTest::newRow("all 1") << "[Config]\nArea=13\nSelArea=1111\nCategory=11111111\n"
                           << 13 << "1111" << true << 0 << "11111111" << true << 0 << "";
    QTest::newRow("empty SelArea") << "[Config]\nArea=13\nSelArea=\n" << 13 << "1111" << true << 0 << none << false
                                   << -1 << "";
    QTest::newRow("missing SelArea") << "[Config]\nArea=13\n" << 13 << "1111" << true << 0 << none << false << -1 << "";
    QTest::newRow("short SelArea") << "[Config]\nArea=13\nSelArea=01\n" << 13 << "0100" << false << 1 << none << false
                                   << -1 << "";
    QTest::newRow("long SelArea") << "[Config]\nArea=13\nSelArea=0011111\n" << 13 << "0011" << false << 2 << none
                                  << false << -1 << "";
    QTest::newRow("nothing checked") << "[Config]\nArea=13\nSelArea=0000\n" << 13 << "0000" << false << 0 << none
                                     << false << -1 << "";
    QTest::newRow("prefecture rows") << "[Config]\nArea=0\nSelArea=0000000000001\n" << 0
                                     << QString(k47Unchecked).replace(12, 1, QLatin1Char('1')) << false << 12 << none
                                     << false << -1 << "";
    QTest::newRow("Area 48") << "[Config]\nArea=48\nSelArea=0\n" << 0 << k47Unchecked << false << 0 << none << false
                             << -1 << "";
    QTest::newRow("Area -13") << "[Config]\nArea=-13\nSelArea=0\n" << 0 << k47Unchecked << false << 0 << none
                              << false << -1 << "";
    QTest::newRow("Area not a number") << "[Config]\nArea=13x\nSelArea=0\n" << 0 << k47Unchecked << false << 0 << none
                                       << false << -1 << "";
    QTest::newRow("empty Category") << "[Config]\nArea=13\nSelArea=0110\nCategory=\n"
                                    << 13 << "0110" << false << 1 << none << false << -1 << "";
    QTest::newRow("kind without its genre") << "[Config]\nSelArea=0\nCategory=00001\n" << 0 << k47Unchecked << false
                                            << 0 << "00001000" << false << 4 << "1";
    QTest::newRow("genre with its kinds") << "[Config]\nSelArea=0\nCategory=00011110\n" << 0 << k47Unchecked << false
                                          << 0 << "00011110" << false << 3 << "";
    QTest::newRow("marks set without propagation") << "[Config]\nSelArea=0\nCategory=1\n" << 0 << k47Unchecked
                                                   << false << 0 << "10000000" << false << 0 << "";
    QTest::newRow("long Category") << "[Config]\nSelArea=0\nCategory=0100000011\n" << 0 << k47Unchecked << false << 0
                                   << "01000000" << false << 1 << "0";
    // Codes name the rows and nodes, whatever positions a rebuilt table gives them.
    QTest::newRow("codes before marks") << "[Config]\nArea=13\nSelArea=1000\nSelAreaCodes=13103\n"
                                           "Category=11\nCategoryCodes=0022\n"
                                        << 13 << "0010" << false << 2 << "00000100" << false << 5 << "1";
    QTest::newRow("codes of every row") << "[Config]\nArea=13\nSelArea=0\nSelAreaCodes=13101,13102,13103,13104\n"
                                        << 13 << "1111" << true << 0 << none << false << -1 << "";
    QTest::newRow("empty codes") << "[Config]\nArea=13\nSelArea=1111\nSelAreaCodes=\nCategory=1\nCategoryCodes=\n"
                                 << 13 << "0000" << false << 0 << none << false << 0 << "";
  }
  void restoresSelections() {
    QFETCH(QString, ini);
    QFETCH(int, area);
    QFETCH(QString, rows);
    QFETCH(bool, chkArea);
    QFETCH(int, row);
    QFETCH(QString, nodes);
    QFETCH(bool, chkAllKinds);
    QFETCH(int, node);
    QFETCH(QString, expanded);
    ProgramFolder folder;
    if (ini != kNoFile) folder.WriteSettings(ini.toStdString());
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QCOMPARE(Ui(*window).prefectureBox->currentIndex(), area);
    QCOMPARE(AreaMarks(*window), rows);
    QCOMPARE(Ui(*window).allAreasBox->isChecked(), chkArea);
    QCOMPARE(Ui(*window).areaList->currentRow(), row);
    QCOMPARE(NodeMarks(*window), nodes);
    QCOMPARE(Ui(*window).allKindsBox->isChecked(), chkAllKinds);
    QCOMPARE(CurrentNodeIndex(*window), node);
    QCOMPARE(ExpandedGenres(*window), expanded);
    QVERIFY(desktop.shown.empty());
  }

  void closingWritesTheSelectionsAndTheOptions() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QVERIFY(window->close());
    QCOMPARE(folder.ReadSettings(), "[Config]\r\nArea=0\r\nSelArea=" + k47Unchecked.toStdString() +
                                        "\r\nCategory=00000000\r\n" + CodeKeys("", "") + kDefaultOptions);
  }

  void closingStoresTheSelectionAndKeepsOtherLines() {
    ProgramFolder folder;
    folder.WriteSettings("; kept\n[Other]\nArea=5\n\n[Config]\nArea=13\nSelArea=0110\nExtra=x\n");
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    Ui(*window).kindTree->setCurrentItem(Node(*window, 3));
    QTest::keyClick(Ui(*window).kindTree, Qt::Key_Space);
    QVERIFY(window->close());
    QCOMPARE(folder.ReadSettings(),
             std::string("; kept\r\n[Other]\r\nArea=5\r\n\r\n[Config]\r\nArea=13\r\nSelArea=0110\r\nExtra=x\r\n"
                         "Category=00011110\r\n") +
                 CodeKeys("13102,13103", "002,0021,0022,0023", "13102,13103") + kDefaultOptions);
  }

  // The ticks of two prefectures come back by code, whichever prefecture is shown.
  void selectionOfTwoPrefecturesRoundTrips() {
    ProgramFolder folder;
    {
      RecordingDesktop desktop;
      auto window = OpenWindow(desktop);
      PickPrefecture(*window, 13);
      Ui(*window).areaList->item(0)->setCheckState(Qt::Checked);
      Ui(*window).areaList->item(2)->setCheckState(Qt::Checked);
      PickPrefecture(*window, 27);
      Ui(*window).areaList->item(0)->setCheckState(Qt::Checked);
      QVERIFY(window->close());
    }
    QVERIFY(folder.ReadSettings().find("\r\nArea=27\r\nSelArea=1\r\n") != std::string::npos);
    QVERIFY(folder.ReadSettings().find("\r\nSelAreaCodes=27102\r\nSelCityCodes=13101,13103,27102\r\n") !=
            std::string::npos);
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QCOMPARE(Ui(*window).prefectureBox->currentIndex(), 27);
    QCOMPARE(AreaMarks(*window), QStringLiteral("1"));
    QCOMPARE(Ui(*window).areaPicker->selection().municipalities, (std::vector<std::string>{"13101", "13103", "27102"}));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("areaCountLabel"))->text(), QStringLiteral("東京都 2・大阪府 1"));
    PickPrefecture(*window, 13);
    QCOMPARE(AreaMarks(*window), QStringLiteral("1010"));
  }

  // krv.ini is cp932; a path cp932 cannot hold comes back whole through its
  // UTF-8 key, and a cp932 value changed since by another program wins.
  void pathsCp932CannotHoldRoundTrip() {
    ProgramFolder folder;
    const std::filesystem::path ini = folder.SettingsFile();
    WindowSettings settings;
    settings.last_folder = "/home/u/\xF0\xA0\xAE\xB7野";  // 𠮷野
    settings.interrupted_run = settings.last_folder + "/コルベル一覧_東京都.csv";
    settings.options.skip_known = {std::filesystem::path(settings.last_folder) / "前回.csv"};
    QVERIFY(settings.Save(ini));
    const std::string bytes = korvel::ReadFileBytes(ini);
    QVERIFY(bytes.find("LastFolder=/home/u/?\x96\xec\r\n") != std::string::npos);  // ?野 in cp932
    std::optional<WindowSettings> loaded = WindowSettings::Load(ini);
    QVERIFY(loaded.has_value());
    QCOMPARE(loaded->last_folder, settings.last_folder);
    QCOMPARE(loaded->interrupted_run, settings.interrupted_run);
    QCOMPARE(loaded->options.skip_known, settings.options.skip_known);

    // Another program wrote a plain path over the cp932 key only.
    std::string edited = bytes;
    const std::string old_value = "LastFolder=/home/u/?\x96\xec";
    edited.replace(edited.find(old_value), old_value.size(), "LastFolder=/home/u/other");
    folder.WriteSettings(edited);
    loaded = WindowSettings::Load(ini);
    QCOMPARE(loaded->last_folder, std::string("/home/u/other"));
    QCOMPARE(loaded->interrupted_run, settings.interrupted_run);

    // A path cp932 holds leaves no UTF-8 key with a value behind.
    loaded->last_folder = loaded->interrupted_run = "/home/u/東京";
    QVERIFY(loaded->Save(ini));
    const std::string plain = korvel::ReadFileBytes(ini);
    QVERIFY(plain.find("\xF0\xA0\xAE\xB7") == std::string::npos || plain.find("KnownFile1Utf8=") != std::string::npos);
    QVERIFY(plain.find("LastFolderUtf8=\r\n") != std::string::npos);
    QCOMPARE(WindowSettings::Load(ini)->last_folder, std::string("/home/u/東京"));
  }

  void missingSettingsFolderAtCloseSavesNothing() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    std::filesystem::remove_all(folder.Folder() / "db");
    QVERIFY(window->close());
    QVERIFY(!std::filesystem::exists(folder.Folder() / "db"));
    QVERIFY(desktop.shown.empty());
  }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
