// A program folder with a small reference database, a window opened on it the
// way the program opens it, and recorders for the message boxes shown.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/message_box.h"
#include "app/main_window.h"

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

// Every box shown while it lives; answers come from the queue, else the first button.
class MessageBoxes {
 public:
  MessageBoxes();
  ~MessageBoxes();
  std::vector<MessageBoxRequest> shown;
  std::deque<MsgResult> answers;
};

// Creates the window and shows it, then lets its deferred start run.
std::unique_ptr<MainWindow> OpenWindow();

// "1"/"0" per area row and per tree node, in order.
QString AreaMarks(const MainWindow& window);
QString NodeMarks(const MainWindow& window);
// Index of the highlighted node in tree order, -1 when none.
int CurrentNodeIndex(const MainWindow& window);
QTreeWidgetItem* Node(const MainWindow& window, int index);

// Where a press lands on a node's check box, or on its label.
QPoint CheckBoxPoint(QTreeWidget* tree, QTreeWidgetItem* node);
QPoint LabelPoint(QTreeWidget* tree, QTreeWidgetItem* node);

}  // namespace korvel::app::testing
