// Where a run looks: the prefecture box, the area list, its select-all box and
// the count of ticks per prefecture. Each row keeps its code (prefecture number
// or municipality code), so checks survive a change of prefecture and a rebuilt
// municipality table; the ticks of every prefecture make the run's selection.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include "app/main_window.h"
#include "app/prefectures.h"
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
  {
    RepaintSuspended suspended(areaList);
    const QSignalBlocker quiet(areaList);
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
  }
  shown_prefecture_ = index;
  // The select-all box is each prefecture's own: another's tick never carries over.
  const QSignalBlocker quiet(allAreasBox);
  allAreasBox->setChecked(all_areas_ticked_.count(index) > 0);
  showAreaCounts();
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

// Acts on the rows shown, the prefecture in the box only.
void MainWindow::onAllAreasToggled(bool checked) {
  if (checked) {
    all_areas_ticked_.insert(shown_prefecture_);
  } else {
    all_areas_ticked_.erase(shown_prefecture_);
  }
  for (int row = 0; row < areaList->count(); ++row) areaList->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  showAreaCounts();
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

std::map<int, std::vector<std::string>> MainWindow::tickedMunicipalities() const {
  std::map<int, std::vector<std::string>> ticked;
  for (const auto& [prefecture, codes] : kept_area_checks_) {
    if (prefecture < 1 || prefecture == shown_prefecture_ || codes.empty()) continue;
    ticked[prefecture].assign(codes.begin(), codes.end());
  }
  if (shown_prefecture_ >= 1) {
    std::vector<std::string> shown = checkedAreaCodes();
    if (!shown.empty()) ticked[shown_prefecture_] = std::move(shown);
  }
  return ticked;
}

AreaSelection MainWindow::currentAreaSelection() const {
  AreaSelection selection;
  // The prefecture list selects whole prefectures; a prefecture's list, the
  // municipalities ticked in every prefecture.
  if (shown_prefecture_ < 1) {
    for (const std::string& code : checkedAreaCodes()) selection.prefectures.push_back(std::stoi(code));
    return selection;
  }
  for (const auto& [prefecture, codes] : tickedMunicipalities())
    selection.municipalities.insert(selection.municipalities.end(), codes.begin(), codes.end());
  return selection;
}

QStringList MainWindow::selectedPrefectureNames() const {
  QStringList names;
  if (shown_prefecture_ < 1) return names;
  for (const auto& [prefecture, codes] : tickedMunicipalities()) names << PrefectureNames().value(prefecture - 1);
  if (names.isEmpty()) names << PrefectureNames().value(shown_prefecture_ - 1);
  return names;
}

// 「東京都 3・神奈川県 1」: where the municipalities the run covers are ticked.
void MainWindow::showAreaCounts() {
  QString text;
  if (shown_prefecture_ >= 1) {
    for (const auto& [prefecture, codes] : tickedMunicipalities()) {
      if (!text.isEmpty()) text += QStringLiteral("・");
      text += PrefectureNames().value(prefecture - 1) + QLatin1Char(' ') + QString::number(codes.size());
    }
  }
  areaCountLabel->setToolTip(text);
  areaCountLabel->setText(areaCountLabel->fontMetrics().elidedText(text, Qt::ElideRight, areaCountLabel->width()));
}

}  // namespace korvel::app
