// The user's last selections in db/krv.ini, section Config: Area, SelArea,
// Category; the run options in a section of their own, Options.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <optional>
#include <system_error>

#include "app/category_tree_view.h"
#include "app/prefectures.h"
#include "app/settings_file.h"
#include "app/main_window.h"
#include "common/encoding.h"
#include "common/program_paths.h"
#include "platform/path_text.h"

namespace korvel::app {
namespace {

const std::string kSection = "Config";
const std::string kOptionsSection = "Options";

RunOptions ReadRunOptions(const IniFile& ini) {
  RunOptions options;
  options.all_pages = ini.ReadInteger(kOptionsSection, "AllPages", 0) == 1;
  options.no_duplicates = ini.ReadInteger(kOptionsSection, "NoDuplicates", 0) == 1;
  const QString encoding = QString::fromStdString(ini.ReadString(kOptionsSection, "Encoding", "cp932")).toLower();
  const bool utf8 = encoding == QStringLiteral("utf8") || encoding == QStringLiteral("utf-8");
  options.encoding = utf8 ? CsvEncoding::Utf8 : CsvEncoding::Cp932;
  const int page_cap = ini.ReadInteger(kOptionsSection, "PageCap", options.page_cap);
  if (page_cap > 0) options.page_cap = page_cap;
  options.save_workbook = ini.ReadInteger(kOptionsSection, "SaveWorkbook", 0) == 1;
  options.csv_guard = ini.ReadInteger(kOptionsSection, "CsvGuard", 0) == 1;
  const int known_files = ini.ReadInteger(kOptionsSection, "KnownFiles", 0);
  for (int i = 1; i <= known_files; ++i) {
    const std::string file = ini.ReadString(kOptionsSection, "KnownFile" + std::to_string(i), "");
    if (!file.empty()) options.skip_known.push_back(platform::PathFromUtf8(Cp932ToUtf8(file)));
  }
  return options;
}

void WriteRunOptions(IniFile& ini, const RunOptions& options) {
  ini.WriteInteger(kOptionsSection, "AllPages", options.all_pages ? 1 : 0);
  ini.WriteInteger(kOptionsSection, "NoDuplicates", options.no_duplicates ? 1 : 0);
  ini.WriteString(kOptionsSection, "Encoding", options.encoding == CsvEncoding::Utf8 ? "utf8" : "cp932");
  ini.WriteInteger(kOptionsSection, "PageCap", options.page_cap);
  ini.WriteInteger(kOptionsSection, "SaveWorkbook", options.save_workbook ? 1 : 0);
  ini.WriteInteger(kOptionsSection, "KnownFiles", static_cast<int>(options.skip_known.size()));
  for (size_t i = 0; i < options.skip_known.size(); ++i)
    ini.WriteString(kOptionsSection, "KnownFile" + std::to_string(i + 1), Utf8ToCp932(platform::PathToUtf8(options.skip_known[i])));
  ini.WriteInteger(kOptionsSection, "CsvGuard", options.csv_guard ? 1 : 0);
}

// One character per entry: "1" checked, "0" not.
bool MarkedChecked(const std::string& marks, std::size_t index) {
  return index < marks.size() && marks[index] == '1';
}

}  // namespace

void MainWindow::LoadSettings() {
  // Without a settings file only the first row and the first node are highlighted.
  const std::filesystem::path path = SettingsPath();
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    if (lstArea->count() > 0) HighlightAreaRow(0);
    if (TreeView->topLevelItemCount() > 0) HighlightNode(TreeView->topLevelItem(0));
    return;
  }
  const IniFile ini(path);

  // The run options first: the selections below may stop early.
  Options = ReadRunOptions(ini);

  // Only a prefecture's number selects it; anything else keeps prefecture mode.
  const int area = ini.ReadInteger(kSection, "Area", 0);
  if (area >= 1 && area <= kPrefectureCount) {
    cmbArea->setCurrentIndex(area);
    LoadAreaList();
  }

  // Row i takes character i + 1; rows beyond the marks stay unchecked.
  const std::string sel_area = ini.ReadString(kSection, "SelArea", "");
  bool all_rows_checked = true;
  if (!sel_area.empty()) {
    for (int row = 0; row < lstArea->count(); ++row) {
      const bool checked = MarkedChecked(sel_area, static_cast<std::size_t>(row));
      lstArea->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      if (!checked) all_rows_checked = false;
    }
  }

  // Highlight the first checked row; all checked goes through chkArea.
  int row_to_highlight = 0;
  if (!all_rows_checked) {
    for (int row = 0; row < lstArea->count(); ++row) {
      if (lstArea->item(row)->checkState() == Qt::Checked) {
        row_to_highlight = row;
        break;
      }
    }
  } else {
    chkArea->setChecked(true);
  }
  if (lstArea->count() > 0) HighlightAreaRow(row_to_highlight);

  // No marks: nothing checked and no node highlighted.
  const std::string category = ini.ReadString(kSection, "Category", "");
  if (category.empty()) return;

  // Node i takes character i + 1, without propagation.
  const std::vector<QTreeWidgetItem*> nodes = NodesInTreeOrder();
  bool all_nodes_checked = true;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (MarkedChecked(category, i)) {
      SetNodeChecked(nodes[i], true);
    } else {
      all_nodes_checked = false;
    }
  }

  // Open the genres holding checked kinds, highlight the first checked node.
  QTreeWidgetItem* node_to_highlight = nodes.empty() ? nullptr : nodes.front();
  if (!all_nodes_checked) {
    for (QTreeWidgetItem* node : nodes) {
      QTreeWidgetItem* genre = node->parent();
      if (genre != nullptr && GetNodeChecked(node) && !GetNodeChecked(genre)) {
        TreeView->expandRecursively(TreeView->indexFromItem(genre));
      }
    }
    for (QTreeWidgetItem* node : nodes) {
      if (GetNodeChecked(node)) {
        node_to_highlight = node;
        break;
      }
    }
  } else {
    chkAllKinds->setChecked(true);
  }

  if (node_to_highlight != nullptr) HighlightNode(node_to_highlight);
}

void MainWindow::SaveSettings() {
  // A settings folder that cannot be had means the settings are silently not saved.
  if (!PrepareSettingsFolder()) return;
  const std::filesystem::path path = SettingsPath();
  IniFile ini(path);

  ini.WriteInteger(kSection, "Area", cmbArea->currentIndex());

  std::string sel_area;
  for (int row = 0; row < lstArea->count(); ++row) {
    sel_area += lstArea->item(row)->checkState() == Qt::Checked ? '1' : '0';
  }
  ini.WriteString(kSection, "SelArea", sel_area);

  std::string category;
  for (QTreeWidgetItem* node : NodesInTreeOrder()) category += GetNodeChecked(node) ? '1' : '0';
  ini.WriteString(kSection, "Category", category);

  WriteRunOptions(ini, Options);

  ini.Save();
}

}  // namespace korvel::app
