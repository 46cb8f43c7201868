/*
 * Stages the window tests: a program folder with a small SQLite database, a desktop that answers
 * dialogs from queued replies, and helpers that reach into the open window. A test makes the
 * ProgramFolder before the window, because its constructor points the whole process at that folder
 * until the destructor takes this back. Boxes, sounds, flashes and opened paths go into one events
 * list, so their order can be checked. The helpers that read the window look things up afresh at
 * each call.
 */
#include "window_fixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <SQLiteCpp/SQLiteCpp.h>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include "app/prefectures.h"
#include "common/program_paths.h"

namespace korvel::app::testing {
namespace {

struct CityRow {
  int area;
  std::string code;
  std::string name;
};

// Area 13 is stored out of code order, 13104 first, so a list in stored order differs from
// TokyoMunicipalities. Areas other than 13 and 27 have no rows.
std::vector<CityRow> SmallCityTable() {
  return {{13, "13104", "新宿区"}, {13, "13101", "千代田区"}, {13, "13103", "港区"}, {13, "13102", "中央区"},
          {27, "27102", "大阪市都島区"}};
}

void CreateDatabase(const std::filesystem::path& file, const std::vector<CategoryRow>& categories) {
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("CREATE TABLE T01_AREA (AreaID INTEGER, AreaName TEXT)");
  db.exec("CREATE TABLE T02_CITY (AreaID INTEGER, CityID TEXT, CityName TEXT)");
  db.exec("CREATE TABLE T03_CATEGORY (ID INTEGER PRIMARY KEY AUTOINCREMENT, CatCode TEXT, CatName TEXT)");
  // The tables are already in place here; the rows go in together, and an exception before the
  // commit rolls them all back.
  SQLite::Transaction transaction(db);
  SQLite::Statement area(db, "INSERT INTO T01_AREA (AreaID, AreaName) VALUES (?, ?)");
  for (int id = 1; id <= kPrefectureCount; ++id) {
    area.bind(1, id);
    // Ids count from 1 and names from 0, so id 13 takes the name at index 12.
    area.bind(2, PrefectureNames()[id - 1].toStdString());
    area.exec();
    // A finished statement must be reset before it can be bound and run again.
    area.reset();
  }
  SQLite::Statement city(db, "INSERT INTO T02_CITY (AreaID, CityID, CityName) VALUES (?, ?, ?)");
  for (const CityRow& row : SmallCityTable()) {
    city.bind(1, row.area);
    city.bind(2, row.code);
    city.bind(3, row.name);
    city.exec();
    city.reset();
  }
  SQLite::Statement category(db, "INSERT INTO T03_CATEGORY (CatCode, CatName) VALUES (?, ?)");
  for (const CategoryRow& row : categories) {
    category.bind(1, row.code);
    category.bind(2, row.name);
    category.exec();
    category.reset();
  }
  transaction.commit();
}

}  // namespace

// Longer codes extend a shorter one, as 0011 and 0012 extend 001; 003 has none, which leaves a
// heading with nothing under it.
std::vector<CategoryRow> SmallCategoryTree() {
  return {{"001", "グルメ"}, {"0011", "ラーメン"}, {"0012", "寿司"}, {"002", "買い物"},
          {"0021", "書店"},   {"0022", "花屋"},     {"0023", "家電"}, {"003", "空ジャンル"}};
}

// Area 13 of SmallCityTable in ascending code order, 13101 to 13104; the two must change together.
QStringList TokyoMunicipalities() {
  return {QStringLiteral("千代田区"), QStringLiteral("中央区"), QStringLiteral("港区"), QStringLiteral("新宿区")};
}

ProgramFolder::ProgramFolder(Database database, const std::vector<CategoryRow>& categories) {
  const std::filesystem::path db_folder = Folder() / "db";
  // Made even when no database is wanted, since WriteSettings opens its file here and a stream
  // does not create folders.
  std::filesystem::create_directories(db_folder);
  if (database == Database::Present) CreateDatabase(db_folder / "krv_data.db", categories);
  if (database == Database::Damaged) std::ofstream(db_folder / "krv_data.db") << "not a database file\n";
  SetProgramFolderForTesting(Folder());
}

// Hands over an empty path, not the one set before, so two of these must not overlap in lifetime.
ProgramFolder::~ProgramFolder() { SetProgramFolderForTesting({}); }

std::filesystem::path ProgramFolder::Folder() const { return dir_.path().toStdString(); }

std::filesystem::path ProgramFolder::SettingsFile() const { return Folder() / "db" / "krv.ini"; }

void ProgramFolder::WriteSettings(const std::string& text) const {
  // Replaces the whole file; binary mode here and in ReadSettings keeps line ends byte for byte.
  std::ofstream(SettingsFile(), std::ios::binary) << text;
}

std::string ProgramFolder::ReadSettings() const {
  std::ifstream in(SettingsFile(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// A title the user reads in Japanese: no Latin letter in it.
bool JapaneseTitle(const QString& title) {
  if (title.isEmpty()) return false;
  // Digits, punctuation and full-width letters pass, since just letters below 0x80 count.
  return std::none_of(title.begin(), title.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; });
}

}  // namespace

// A bad title marks the test failed but does not stop it: qFail returns, and the box is still
// recorded and answered.
MsgResult RecordingDesktop::showMessage(QWidget*, const MessageBoxRequest& request) {
  // Every box any test brings up is checked: none is titled in English.
  if (!JapaneseTitle(BoxTitle(request)))
    QTest::qFail(qPrintable(QStringLiteral("box titled \"%1\": %2").arg(BoxTitle(request), request.text)), __FILE__, __LINE__);
  shown.push_back(request);
  events.push_back(QStringLiteral("box ") + request.text);
  if (answers.empty()) return request.buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
  // Taken off the queue before it is called, so if the answer brings up another box, that one gets
  // the next entry.
  const auto answer = std::move(answers.front());
  answers.pop_front();
  return answer(request);
}

void RecordingDesktop::withdrawQuestion() { events.push_back(QStringLiteral("withdraw")); }

std::optional<QString> RecordingDesktop::askSaveFileName(QWidget*, const SaveDialogRequest& request) {
  asked.push_back(request);
  return chooseFile ? chooseFile(request) : std::nullopt;
}

QStringList RecordingDesktop::askKnownFiles(QWidget*) {
  return knownFilePicks.isEmpty() ? QStringList() : knownFilePicks.takeFirst();
}

void RecordingDesktop::playQuestionSound() { events.push_back(QStringLiteral("beep")); }

void RecordingDesktop::flashUntilForeground(QWidget* window) {
  events.push_back(QStringLiteral("flash"));
  flashed = window;
}

bool RecordingDesktop::openWithAssociatedProgram(const QString& path) {
  events.push_back(QStringLiteral("open ") + path);
  return opens;
}

// Answers are used in the order queued: after Answer(Yes) and Answer(Ok), the first box gets Yes.
void RecordingDesktop::Answer(MsgResult result) {
  answers.push_back([result](const MessageBoxRequest&) { return result; });
}

std::unique_ptr<MainWindow> OpenWindow(Desktop& desktop) { return OpenWindow(desktop, korvel::DefaultSiteRoot()); }

std::unique_ptr<MainWindow> OpenWindow(Desktop& desktop, const std::string& built_in_site_root) {
  auto window = std::make_unique<MainWindow>(desktop, built_in_site_root);
  window->show();
  // Delivers the events posted while the window was built and shown, so the test does not start
  // ahead of them.
  QCoreApplication::sendPostedEvents();
  return window;
}

// Type and object name must both match, at any depth. A miss ends the whole test program through
// qFatal, so callers need no null check.
template <class Control>
Control* Child(const MainWindow& window, const char* name) {
  auto* control = window.findChild<Control*>(QString::fromLatin1(name));
  if (control == nullptr) qFatal("no control named %s", name);
  return control;
}

Controls::Controls(const MainWindow& window)
    : statusLabel(Child<QLabel>(window, "statusLabel")),
      startButton(Child<QPushButton>(window, "startButton")),
      cancelButton(Child<QPushButton>(window, "cancelButton")),
      clearButton(Child<QPushButton>(window, "clearButton")),
      optionsButton(Child<QPushButton>(window, "optionsButton")),
      refreshKindsButton(Child<QPushButton>(window, "refreshKindsButton")),
      refreshAreasButton(Child<QPushButton>(window, "refreshAreasButton")),
      prefectureBox(Child<QComboBox>(window, "prefectureBox")),
      allAreasBox(Child<QCheckBox>(window, "allAreasBox")),
      allKindsBox(Child<QCheckBox>(window, "allKindsBox")),
      areaList(Child<QListWidget>(window, "areaList")),
      kindTree(Child<QTreeWidget>(window, "kindTree")),
      expandButton(Child<QToolButton>(window, "expandButton")),
      collapseButton(Child<QToolButton>(window, "collapseButton")),
      progressBar(Child<QProgressBar>(window, "progressBar")),
      areaPicker(Child<AreaPicker>(window, "areaPicker")),
      kindPicker(Child<KindPicker>(window, "kindPicker")) {}

// Searches by type alone, so the job must be a QObject child of the window and the single one of
// its type to be unambiguous.
template <class Job>
Job& JobOf(const MainWindow& window) {
  auto* job = window.findChild<Job*>();
  if (job == nullptr) qFatal("no job of that kind");
  return *job;
}

HarvestJob& Harvest(const MainWindow& window) { return JobOf<HarvestJob>(window); }
RefreshJob& Refresh(const MainWindow& window) { return JobOf<RefreshJob>(window); }
bool Busy(const MainWindow& window) { return Harvest(window).running() || Refresh(window).running(); }

void PickPrefecture(const MainWindow& window, int index) {
  QComboBox* box = Ui(window).prefectureBox;
  box->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is sent by
  // hand once the new index is in place.
  emit box->activated(index);
}

// Parents come before their children, collapsed ones included: a first top node with two children
// takes positions 0 to 2, the next top node 3. NodeMarks, CurrentNodeIndex and Node share this
// numbering.
std::vector<QTreeWidgetItem*> Nodes(const MainWindow& window) {
  std::vector<QTreeWidgetItem*> nodes;
  for (QTreeWidgetItemIterator it(Ui(window).kindTree); *it != nullptr; ++it) nodes.push_back(*it);
  return nodes;
}

// A partially checked node counts as unchecked, and so shows as 0 in NodeMarks.
bool Checked(const QTreeWidgetItem* node) { return node->checkState(0) == Qt::Checked; }

void Toggle(QTreeWidgetItem* node, bool checked) { node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); }

// One digit per row from the top: 1001 means the first and last of four rows are checked. An empty
// list gives an empty string.
QString AreaMarks(const MainWindow& window) {
  QString marks;
  QListWidget* list = Ui(window).areaList;
  for (int row = 0; row < list->count(); ++row) {
    marks += list->item(row)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
  }
  return marks;
}

QString NodeMarks(const MainWindow& window) {
  QString marks;
  for (QTreeWidgetItem* node : Nodes(window)) marks += Checked(node) ? QLatin1Char('1') : QLatin1Char('0');
  return marks;
}

int CurrentNodeIndex(const MainWindow& window) {
  const std::vector<QTreeWidgetItem*> nodes = Nodes(window);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] == Ui(window).kindTree->currentItem()) return static_cast<int>(i);
  }
  return -1;
}

// A position outside the tree throws; so does the -1 that CurrentNodeIndex returns for no current
// node, as the cast makes it huge.
QTreeWidgetItem* Node(const MainWindow& window, int index) { return Nodes(window).at(static_cast<std::size_t>(index)); }

bool DrawsInRed(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // A pixel of (200, 40, 40) counts, while a pale (255, 128, 128) fails on green and blue.
      if (pixel.red() > 180 && pixel.green() < 80 && pixel.blue() < 80) return true;
    }
  }
  return false;
}

// Asks the style where it draws the check box, so the point follows the platform's look. Under a
// collapsed parent visualItemRect is empty, so the node must be visible first. The point is in
// viewport coordinates.
QPoint CheckBoxPoint(QTreeWidget* tree, QTreeWidgetItem* node) {
  QStyleOptionViewItem option;
  option.initFrom(tree);
  option.rect = tree->visualItemRect(node);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = node->text(0);
  option.checkState = node->checkState(0);
  return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
}

QPoint LabelPoint(QTreeWidget* tree, QTreeWidgetItem* node) {
  const QRect row = tree->visualItemRect(node);
  // Measured from the check box, so it moves with the node's indentation: a box centred at x 30
  // gives 70.
  return {CheckBoxPoint(tree, node).x() + 40, row.center().y()};
}

}  // namespace korvel::app::testing
