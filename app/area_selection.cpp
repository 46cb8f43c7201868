// Where a run looks: the prefecture box, the area list and its select-all box.
// Each row keeps its code (prefecture number or municipality code), so checks
// survive a change of prefecture and a rebuilt municipality table.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include "app/main_window.h"
#include "app/repaint_suspended.h"
#include "refdb/readers.h"

namespace korvel::app {
namespace {

void AddAreaRow(QListWidget* list, const std::string& name, const std::string& code, bool checked) {
  auto* row = new QListWidgetItem(QString::fromStdString(name), list);
  row->setData(kCodeRole, QByteArray::fromStdString(code));
  row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

void MainWindow::loadAreaList() {
  // Prefecture mode below 1, else the municipalities of the prefecture in the box.
  const int index = prefectureBox->currentIndex();
  const std::set<std::string>& kept = kept_area_checks_[index];
  RepaintSuspended suspended(areaList);
  areaList->clear();
  if (index < 1) {
    const std::vector<std::string> names = ReadPrefectureNames(database_);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string code = std::to_string(i + 1);
      AddAreaRow(areaList, names[i], code, kept.count(code) > 0);
    }
  } else {
    for (const Municipality& town : ReadMunicipalities(database_, index))
      AddAreaRow(areaList, town.name, town.code, kept.count(town.code) > 0);
  }
  shown_prefecture_ = index;
}

void MainWindow::keepAreaChecks() {
  const std::vector<std::string> codes = checkedAreaCodes();
  kept_area_checks_[shown_prefecture_] = std::set<std::string>(codes.begin(), codes.end());
}

void MainWindow::onPrefectureActivated(int /*index*/) {
  guarded([this] {
    keepAreaChecks();
    loadAreaList();
    if (areaList->count() == 0) return;
    highlightAreaRow(0);
    // A wheel notch over the focused box leaves the focus where it is.
    if (!prefectureBox->property("turnedByWheel").toBool()) areaList->setFocus();
  });
}

void MainWindow::onAllAreasToggled(bool checked) {
  for (int row = 0; row < areaList->count(); ++row) areaList->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void MainWindow::highlightAreaRow(int row) {
  areaList->setCurrentRow(row);
  areaList->scrollToItem(areaList->item(row));
}

std::vector<std::string> MainWindow::checkedAreaCodes() const {
  std::vector<std::string> codes;
  for (int row = 0; row < areaList->count(); ++row) {
    const QListWidgetItem* item = areaList->item(row);
    if (item->checkState() == Qt::Checked) codes.push_back(item->data(kCodeRole).toByteArray().toStdString());
  }
  return codes;
}

AreaSelection MainWindow::currentAreaSelection() const {
  AreaSelection selection;
  selection.prefecture_index = prefectureBox->currentIndex();
  // The box's first item names no prefecture; left empty, the selection reads
  // like the command line's, so either can resume the other's run.
  if (selection.prefecture_index > 0) selection.prefecture_text = prefectureBox->currentText().toStdString();
  for (int row = 0; row < areaList->count(); ++row) {
    const QListWidgetItem* item = areaList->item(row);
    selection.items.push_back({item->checkState() == Qt::Checked, item->text().toStdString()});
  }
  return selection;
}

}  // namespace korvel::app
