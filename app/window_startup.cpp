// Start-up and the session: the database, restoring the last selections and
// the run that was interrupted, and keeping them when the window closes.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/desktop.h"
#include "app/main_window.h"
#include "app/maintenance_commands.h"
#include "app/prefectures.h"
#include "app/shown_path.h"
#include "common/program_paths.h"
#include "harvest/run_journal.h"
#include "platform/path_text.h"
#include "platform/taskbar.h"

namespace korvel::app {
namespace {

// One character per entry: "1" checked, "0" not.
bool Marked(const std::string& marks, std::size_t index) { return index < marks.size() && marks[index] == '1'; }

std::string CodeOf(const QListWidgetItem* row) { return row->data(kCodeRole).toByteArray().toStdString(); }
std::string CodeOf(const QTreeWidgetItem* node) { return node->data(0, kCodeRole).toByteArray().toStdString(); }

}  // namespace

void MainWindow::openDatabase() {
  // The maintenance buttons rebuild tables of the connection's file: installed, that is the user's copy.
  std::string no_user_copy;
  std::filesystem::path database = MaintenanceModeRequested() ? MaintenanceDatabasePath(&no_user_copy) : DatabasePath();
  if (database.empty()) database = DatabasePath();
  taskbar_progress_ = platform::InitializeTaskbarAPI();
  // Without the file the tree stays empty; the start says so and ends.
  if (!database_.SetUp(database)) return;
  database_ready_ = true;
  loadKindTree();
}

void MainWindow::restoreSession() {
  if (!database_ready_) {
    desktop_.showMessage(this, {QStringLiteral("DBファイルの設定が正しくありません。\n管理者に確認してください。"),
                                QStringLiteral("設定エラー"), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, true});
    emit terminateRequested();
    return;
  }
  const std::optional<WindowSettings> saved = WindowSettings::Load(SettingsPath());
  // Without a settings file only the first row and the first node are highlighted.
  if (!saved) {
    if (areaList->count() > 0) highlightAreaRow(0);
    if (kindTree->topLevelItemCount() > 0) highlightNode(kindTree->topLevelItem(0));
    return;
  }
  settings_ = *saved;
  restoreAreas(settings_);
  restoreKinds(settings_);
  offerInterruptedRun();
}

void MainWindow::restoreAreas(const WindowSettings& settings) {
  // The ticks of every prefecture, by code; the list shown takes its own below.
  if (settings.city_codes) {
    const std::set<std::string> codes(settings.city_codes->begin(), settings.city_codes->end());
    for (const ReferenceTables::City& city : ReadReferenceTables(database_).cities)
      if (codes.count(city.code) > 0) kept_area_checks_[city.area_id].insert(city.code);
  }
  // Only a prefecture's number selects it; anything else keeps prefecture mode.
  if (settings.prefecture >= 1 && settings.prefecture <= kPrefectureCount) {
    prefectureBox->setCurrentIndex(settings.prefecture);
    loadAreaList();
  }
  // Codes, when kept, name the rows; otherwise row i takes mark i.
  bool all_checked = true;
  if (settings.area_codes) {
    const std::set<std::string> codes(settings.area_codes->begin(), settings.area_codes->end());
    for (int row = 0; row < areaList->count(); ++row) {
      const bool checked = codes.count(CodeOf(areaList->item(row))) > 0;
      areaList->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      all_checked = all_checked && checked;
    }
  } else if (!settings.area_marks.empty()) {
    for (int row = 0; row < areaList->count(); ++row) {
      const bool checked = Marked(settings.area_marks, static_cast<std::size_t>(row));
      areaList->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      all_checked = all_checked && checked;
    }
  }
  // Every row checked (or no marks at all) goes through the select-all box.
  int highlighted = 0;
  if (all_checked) {
    allAreasBox->setChecked(true);
  } else {
    for (int row = 0; row < areaList->count(); ++row) {
      if (areaList->item(row)->checkState() == Qt::Checked) {
        highlighted = row;
        break;
      }
    }
  }
  if (areaList->count() > 0) highlightAreaRow(highlighted);
}

void MainWindow::restoreKinds(const WindowSettings& settings) {
  const std::vector<QTreeWidgetItem*> nodes = nodesInTreeOrder();
  // No marks: nothing checked and no node highlighted.
  if (!settings.kind_codes && settings.kind_marks.empty()) return;
  bool all_checked = true;
  {
    const QSignalBlocker quiet(kindTree);  // each node as kept, without propagation
    const std::set<std::string> codes = settings.kind_codes
                                            ? std::set<std::string>(settings.kind_codes->begin(), settings.kind_codes->end())
                                            : std::set<std::string>{};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const bool checked = settings.kind_codes ? codes.count(CodeOf(nodes[i])) > 0 : Marked(settings.kind_marks, i);
      nodes[i]->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
      all_checked = all_checked && checked;
    }
  }
  kindTree->viewport()->update();
  if (all_checked) {
    allKindsBox->setChecked(true);
    if (!nodes.empty()) highlightNode(nodes.front());
    return;
  }
  // Open the genres holding checked kinds, highlight the first checked node.
  QTreeWidgetItem* first_checked = nodes.empty() ? nullptr : nodes.front();
  for (QTreeWidgetItem* node : nodes) {
    QTreeWidgetItem* genre = node->parent();
    if (genre != nullptr && node->checkState(0) == Qt::Checked && genre->checkState(0) != Qt::Checked)
      kindTree->expandRecursively(kindTree->indexFromItem(genre));
  }
  for (QTreeWidgetItem* node : nodes) {
    if (node->checkState(0) == Qt::Checked) {
      first_checked = node;
      break;
    }
  }
  if (first_checked != nullptr) highlightNode(first_checked);
}

// The last run was interrupted (the window remembers its file): offer to go on.
void MainWindow::offerInterruptedRun() {
  if (settings_.interrupted_run.empty()) return;
  const std::filesystem::path csv_path = platform::PathFromUtf8(settings_.interrupted_run);
  std::error_code error;
  const std::optional<JournalState> journal = ReadJournal(JournalPathFor(csv_path));
  if (!std::filesystem::is_regular_file(csv_path, error) || !journal || !journal->Resumable()) {
    settings_.interrupted_run.clear();
    return;
  }
  const MsgResult answer = desktop_.showMessage(
      this, {QStringLiteral("前回の取得処理は途中で終わっています。\n続きから取得しますか？"), QStringLiteral("再開確認"),
             MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes, true,
             QStringLiteral("保存先：%1").arg(ShownPath(settings_.interrupted_run))});
  if (answer != MsgResult::Yes) return;
  RunInputs inputs;
  inputs.csv_path = csv_path;
  inputs.journal_path = JournalPathFor(csv_path);
  inputs.selection_key = journal->selection_key;
  inputs.options = journal->options;
  inputs.kinds = journal->categories;
  inputs.resume = true;
  result_path_ = settings_.interrupted_run;
  startRun(std::move(inputs), {});
}

void MainWindow::saveSession() {
  // A settings folder that cannot be had means the settings are silently not saved.
  if (!PrepareSettingsFolder()) return;
  keepAreaChecks();
  settings_.prefecture = prefectureBox->currentIndex();
  settings_.area_marks.clear();
  for (int row = 0; row < areaList->count(); ++row)
    settings_.area_marks += areaList->item(row)->checkState() == Qt::Checked ? '1' : '0';
  settings_.area_codes = checkedAreaCodes();
  std::vector<std::string> city_codes;
  for (const auto& [prefecture, codes] : tickedMunicipalities()) city_codes.insert(city_codes.end(), codes.begin(), codes.end());
  settings_.city_codes = std::move(city_codes);
  settings_.kind_marks.clear();
  std::vector<std::string> kind_codes;
  for (QTreeWidgetItem* node : nodesInTreeOrder()) {
    const bool checked = node->checkState(0) != Qt::Unchecked;
    settings_.kind_marks += checked ? '1' : '0';
    if (checked) kind_codes.push_back(CodeOf(node));
  }
  settings_.kind_codes = std::move(kind_codes);
  settings_.Save(SettingsPath());
}

}  // namespace korvel::app
