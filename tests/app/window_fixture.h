// A program folder with a small reference database, a window opened on it the
// way the program opens it, and the desktop it is given: a recorder of the
// boxes, dialogs and other desktop calls, answering them as a test says.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/main_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvel::app::testing {

struct CategoryRow {
  std::string code;
  std::string name;  // UTF-8
};

// Genres 0, 3 and 7 (7 has no kinds); kinds 1, 2 under 0 and 4, 5, 6 under 3.
std::vector<CategoryRow> SmallCategoryTree();

// Tokyo (13) has four municipalities, inserted out of CityID order.
QStringList TokyoMunicipalities();

// A temporary program folder, made the program folder for the window.
class ProgramFolder {
 public:
  enum class Database { Present, Missing, Damaged };
  explicit ProgramFolder(Database database = Database::Present,
                         const std::vector<CategoryRow>& categories = SmallCategoryTree());
  ~ProgramFolder();

  std::filesystem::path Folder() const;
  std::filesystem::path SettingsFile() const;
  void WriteSettings(const std::string& text) const;
  std::string ReadSettings() const;  // "" when missing

 private:
  QTemporaryDir dir_;
};

// Everything the window asks of the desktop, in order. Boxes are answered from
// the queue, else with their first button (Yes or OK); the save dialog answers
// through chooseFile, else it is cancelled. A box whose title is not Japanese
// fails the test that brought it up.
class RecordingDesktop : public Desktop {
 public:
  MsgResult showMessage(QWidget* parent, const MessageBoxRequest& request) override;
  void withdrawQuestion() override;
  std::optional<QString> askSaveFileName(QWidget* parent, const SaveDialogRequest& request) override;
  QStringList askKnownFiles(QWidget* parent) override;
  void playQuestionSound() override;
  void flashUntilForeground(QWidget* window) override;
  bool openWithAssociatedProgram(const QString& path) override;

  // Queues the answer to the next box.
  void Answer(MsgResult result);

  std::vector<MessageBoxRequest> shown;
  std::vector<QString> events;  // "box <text>", "beep", "flash", "open <path>", "withdraw"
  std::deque<std::function<MsgResult(const MessageBoxRequest&)>> answers;
  std::vector<SaveDialogRequest> asked;  // every showing of the save dialog
  std::function<std::optional<QString>(const SaveDialogRequest&)> chooseFile;
  QList<QStringList> knownFilePicks;  // the answers to the choices of earlier files; none cancels
  QWidget* flashed = nullptr;
  bool opens = true;  // a program is set for the file's type
};

// Creates the window on desktop and shows it, then lets its deferred start run.
std::unique_ptr<MainWindow> OpenWindow(Desktop& desktop);
// The same with built_in_site_root standing for the build's own site root.
std::unique_ptr<MainWindow> OpenWindow(Desktop& desktop, const std::string& built_in_site_root);

// The window's controls, found by their object names as a user's tool would.
struct Controls {
  explicit Controls(const MainWindow& window);
  QLabel* statusLabel;
  QPushButton* startButton;
  QPushButton* cancelButton;
  QPushButton* clearButton;
  QPushButton* optionsButton;
  QPushButton* refreshKindsButton;
  QPushButton* refreshAreasButton;
  QComboBox* prefectureBox;
  QCheckBox* allAreasBox;
  QCheckBox* allKindsBox;
  QListWidget* areaList;
  QTreeWidget* kindTree;
  QToolButton* expandButton;
  QToolButton* collapseButton;
  QProgressBar* progressBar;
  AreaPicker* areaPicker;
  KindPicker* kindPicker;
};
inline Controls Ui(const MainWindow& window) { return Controls(window); }

// The window's jobs; a window is busy while either runs.
HarvestJob& Harvest(const MainWindow& window);
RefreshJob& Refresh(const MainWindow& window);
bool Busy(const MainWindow& window);

// Picks a prefecture as the user does (the box's activated signal).
void PickPrefecture(const MainWindow& window, int index);
// Every node of the kinds tree in tree order.
std::vector<QTreeWidgetItem*> Nodes(const MainWindow& window);
bool Checked(const QTreeWidgetItem* node);
// Sets a node's check box as a click on it does (the tree's itemChanged follows).
void Toggle(QTreeWidgetItem* node, bool checked);

// "1"/"0" per area row and per tree node, in order.
QString AreaMarks(const MainWindow& window);
QString NodeMarks(const MainWindow& window);
// Index of the highlighted node in tree order, -1 when none.
int CurrentNodeIndex(const MainWindow& window);
QTreeWidgetItem* Node(const MainWindow& window, int index);

// Some of the widget's pixels, as it draws itself now, are red.
bool DrawsInRed(QWidget* widget);

// Where a press lands on a node's check box, or on its label.
QPoint CheckBoxPoint(QTreeWidget* tree, QTreeWidgetItem* node);
QPoint LabelPoint(QTreeWidget* tree, QTreeWidgetItem* node);

}  // namespace korvel::app::testing
