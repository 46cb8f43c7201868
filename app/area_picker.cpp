#include "app/area_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>

#include "app/item_roles.h"
#include "app/prefectures.h"
#include "app/repaint_suspended.h"
#include "app/view_style.h"
#include "app/window_font.h"
#include "app/window_layout.h"
#include "app/window_settings.h"
#include "refdb/refdb.h"

namespace korvel::app {
namespace {

constexpr int kAreaRowHeight = 16;

const std::vector<QString>& ControlNames() {
  static const std::vector<QString> names = {QStringLiteral("allAreasBox"), QStringLiteral("prefectureBox"),
                                             QStringLiteral("areaCountLabel"), QStringLiteral("areaList")};
  return names;
}

// The wheel turns the prefecture box only while it has the focus, as on
// Windows: a notch on the way elsewhere must not replace the area list. A
// prefecture picked in place, by the wheel or a key on the closed box, keeps
// the focus here for the next one; a pick from the drop-down moves it to the list.
class PrefectureBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  bool turnedInPlace() const { return turned_in_place_; }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (!hasFocus()) {
      event->ignore();
      return;
    }
    TurnInPlace([&] { QComboBox::wheelEvent(event); });
  }
  void keyPressEvent(QKeyEvent* event) override {
    TurnInPlace([&] { QComboBox::keyPressEvent(event); });
  }

 private:
  template <typename Turn>
  void TurnInPlace(Turn turn) {
    turned_in_place_ = true;
    turn();
    turned_in_place_ = false;
  }
  bool turned_in_place_ = false;
};

// Rows of the area list have one fixed height.
class FixedRowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kAreaRowHeight};
  }
};

void AddAreaRow(QListWidget* list, const QString& name, const std::string& code, bool checked) {
  auto* row = new QListWidgetItem(name, list);
  row->setData(kCodeRole, QByteArray::fromStdString(code));
  row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

std::string CodeOf(const QListWidgetItem* row) { return row->data(kCodeRole).toByteArray().toStdString(); }

// One character per entry: "1" checked, "0" not.
bool Marked(const std::string& marks, std::size_t index) { return index < marks.size() && marks[index] == '1'; }

}  // namespace

AreaPicker::AreaPicker(korvel::Database& database, QWidget* parent) : QWidget(parent), database_(database) {
  setObjectName(QStringLiteral("areaPicker"));
  setGeometry(PlaceOfAll(ControlNames()));
  createControls();
  // A check box's slot runs whenever its state changes, also from the
  // program; the prefecture box's runs only when the user picks an item.
  connect(allAreasBox_, &QCheckBox::toggled, this, &AreaPicker::onAllAreasToggled);
  connect(prefectureBox_, &QComboBox::activated, this, &AreaPicker::onPrefectureActivated);
  connect(areaList_, &QListWidget::itemChanged, this, [this] {
    showCounts();
    emit selectionChanged();
  });
}

void AreaPicker::createControls() {
  const QPoint origin = pos();
  allAreasBox_ = Place<QCheckBox>(this, QStringLiteral("allAreasBox"), origin);
  allAreasBox_->setText(QStringLiteral(" エリアの選択 : "));
  allAreasBox_->setStyleSheet(CaptionWithItsOwnBlank());

  prefectureBox_ = Place<PrefectureBox>(this, QStringLiteral("prefectureBox"), origin);
  prefectureBox_->setEditable(false);
  prefectureBox_->setFocusPolicy(Qt::StrongFocus);
  // A list-style popup: the menu-style one of some styles ignores the 20 rows.
  prefectureBox_->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  prefectureBox_->setMaxVisibleItems(20);
  prefectureBox_->addItem(AllPrefecturesItem());
  prefectureBox_->addItems(PrefectureNames());
  prefectureBox_->setCurrentIndex(0);

  areaCountLabel_ = Place<QLabel>(this, QStringLiteral("areaCountLabel"), origin);

  areaList_ = Place<QListWidget>(this, QStringLiteral("areaList"), origin);
  areaList_->setFont(WindowFont(13));
  areaList_->setSelectionMode(QAbstractItemView::SingleSelection);
  areaList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  areaList_->setUniformItemSizes(true);
  areaList_->setItemDelegate(new FixedRowHeightDelegate(areaList_));
  ShowSelectionAndFocus(areaList_);
  KeepInputMethodOff(areaList_);
  // The prefectures are there before the database is read.
  for (int number = 1; number <= kPrefectureCount; ++number)
    AddAreaRow(areaList_, PrefectureNames()[number - 1], std::to_string(number), false);
}

void AreaPicker::loadAreaList() {
  // Prefecture mode below 1, else the municipalities of the prefecture in the box.
  const int index = prefectureBox_->currentIndex();
  const std::set<std::string>& kept = kept_checks_[index];
  {
    RepaintSuspended suspended(areaList_);
    const QSignalBlocker quiet(areaList_);
    areaList_->clear();
    if (index < 1) {
      const std::vector<std::string> names = ReadPrefectureNames(database_);
      for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string code = std::to_string(i + 1);
        AddAreaRow(areaList_, QString::fromStdString(names[i]), code, kept.count(code) > 0);
      }
    } else {
      for (const Municipality& town : ReadMunicipalities(database_, index))
        AddAreaRow(areaList_, QString::fromStdString(town.name), town.code, kept.count(town.code) > 0);
    }
  }
  shown_prefecture_ = index;
  // The select-all box is each prefecture's own: another's tick never carries over.
  const QSignalBlocker quiet(allAreasBox_);
  allAreasBox_->setChecked(all_ticked_.count(index) > 0);
  showCounts();
}

void AreaPicker::keepShownChecks() {
  const std::vector<std::string> codes = checkedCodes();
  kept_checks_[shown_prefecture_] = std::set<std::string>(codes.begin(), codes.end());
}

void AreaPicker::onPrefectureActivated() {
  try {
    keepShownChecks();
    loadAreaList();
    emit selectionChanged();
    if (areaList_->count() == 0) return;
    highlightRow(0);
    if (!static_cast<PrefectureBox*>(prefectureBox_)->turnedInPlace()) areaList_->setFocus();
  } catch (const std::exception&) {
    emit failed(std::current_exception());
  }
}

// Acts on the rows shown, the prefecture in the box only.
void AreaPicker::onAllAreasToggled(bool checked) {
  if (checked) {
    all_ticked_.insert(shown_prefecture_);
  } else {
    all_ticked_.erase(shown_prefecture_);
  }
  {
    const QSignalBlocker quiet(areaList_);
    for (int row = 0; row < areaList_->count(); ++row)
      areaList_->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  areaList_->viewport()->update();
  showCounts();
  emit selectionChanged();
}

void AreaPicker::highlightRow(int row) {
  areaList_->setCurrentRow(row);
  areaList_->scrollToItem(areaList_->item(row));
}

void AreaPicker::highlightFirstRow() {
  if (areaList_->count() > 0) highlightRow(0);
}

void AreaPicker::setEditable(bool editable) {
  for (QWidget* control : std::initializer_list<QWidget*>{allAreasBox_, prefectureBox_, areaList_})
    control->setEnabled(editable);
}

std::vector<std::string> AreaPicker::checkedCodes() const {
  std::vector<std::string> codes;
  for (int row = 0; row < areaList_->count(); ++row) {
    const QListWidgetItem* item = areaList_->item(row);
    if (item->checkState() == Qt::Checked) codes.push_back(CodeOf(item));
  }
  return codes;
}

std::vector<int> AreaPicker::tickedPrefectures() const {
  std::vector<std::string> codes = checkedCodes();
  if (shown_prefecture_ >= 1) {
    const auto kept = kept_checks_.find(0);
    codes = kept == kept_checks_.end() ? std::vector<std::string>{}
                                       : std::vector<std::string>(kept->second.begin(), kept->second.end());
  }
  std::vector<int> prefectures;
  for (const std::string& code : codes) prefectures.push_back(std::stoi(code));
  std::sort(prefectures.begin(), prefectures.end());
  return prefectures;
}

std::map<int, std::vector<std::string>> AreaPicker::tickedMunicipalities() const {
  std::map<int, std::vector<std::string>> ticked;
  for (const auto& [prefecture, codes] : kept_checks_) {
    if (prefecture < 1 || prefecture == shown_prefecture_ || codes.empty()) continue;
    ticked[prefecture].assign(codes.begin(), codes.end());
  }
  if (shown_prefecture_ >= 1) {
    std::vector<std::string> shown = checkedCodes();
    if (!shown.empty()) ticked[shown_prefecture_] = std::move(shown);
  }
  return ticked;
}

// Every tick counts, whichever list shows it: the whole prefectures ticked in
// the prefecture list and the municipalities ticked in any prefecture.
AreaSelection AreaPicker::selection() const {
  AreaSelection selection;
  selection.prefectures = tickedPrefectures();
  for (const auto& [prefecture, codes] : tickedMunicipalities())
    selection.municipalities.insert(selection.municipalities.end(), codes.begin(), codes.end());
  return selection;
}

QStringList AreaPicker::prefectureNames() const {
  QStringList names;
  if (!tickedPrefectures().empty()) return names;
  for (const auto& [prefecture, codes] : tickedMunicipalities()) names << PrefectureNames().value(prefecture - 1);
  if (names.isEmpty() && shown_prefecture_ >= 1) names << PrefectureNames().value(shown_prefecture_ - 1);
  return names;
}

// 「東京都 3・神奈川県 1」: where the municipalities the run covers are ticked,
// and 「大阪府 全域」 for a whole prefecture ticked while another list is shown,
// so no view hides a tick made in another.
void AreaPicker::showCounts() {
  std::map<int, QString> counts;
  for (const auto& [prefecture, codes] : tickedMunicipalities()) counts[prefecture] = QString::number(codes.size());
  if (shown_prefecture_ >= 1)
    for (const int prefecture : tickedPrefectures()) counts[prefecture] = QStringLiteral("全域");
  QStringList entries;
  for (const auto& [prefecture, count] : counts)
    entries << PrefectureNames().value(prefecture - 1) + QLatin1Char(' ') + count;
  const QString text = entries.join(QStringLiteral("・"));
  areaCountLabel_->setToolTip(text);
  areaCountLabel_->setText(areaCountLabel_->fontMetrics().elidedText(text, Qt::ElideRight, areaCountLabel_->width()));
}

void AreaPicker::restore(const WindowSettings& settings) {
  // The ticks of every prefecture, by code; the list shown takes its own below.
  if (settings.city_codes) {
    const std::set<std::string> codes(settings.city_codes->begin(), settings.city_codes->end());
    for (const ReferenceTables::City& city : ReadReferenceTables(database_).cities)
      if (codes.count(city.code) > 0) kept_checks_[city.area_id].insert(city.code);
  }
  // Only a prefecture's number selects it; anything else keeps prefecture mode.
  if (settings.prefecture >= 1 && settings.prefecture <= kPrefectureCount) {
    prefectureBox_->setCurrentIndex(settings.prefecture);
    loadAreaList();
  }
  // Codes, when kept, name the rows; otherwise row i takes mark i.
  bool all_checked = true;
  const std::set<std::string> codes = settings.area_codes
                                          ? std::set<std::string>(settings.area_codes->begin(), settings.area_codes->end())
                                          : std::set<std::string>{};
  if (settings.area_codes || !settings.area_marks.empty()) {
    for (int row = 0; row < areaList_->count(); ++row) {
      const bool checked = settings.area_codes ? codes.count(CodeOf(areaList_->item(row))) > 0
                                               : Marked(settings.area_marks, static_cast<std::size_t>(row));
      areaList_->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      all_checked = all_checked && checked;
    }
  }
  // Every row checked (or no marks at all) goes through the select-all box.
  int highlighted = 0;
  if (all_checked) {
    allAreasBox_->setChecked(true);
  } else {
    for (int row = 0; row < areaList_->count(); ++row) {
      if (areaList_->item(row)->checkState() == Qt::Checked) {
        highlighted = row;
        break;
      }
    }
  }
  if (areaList_->count() > 0) highlightRow(highlighted);
}

void AreaPicker::store(WindowSettings& settings) {
  keepShownChecks();
  settings.prefecture = prefectureBox_->currentIndex();
  settings.area_marks.clear();
  for (int row = 0; row < areaList_->count(); ++row)
    settings.area_marks += areaList_->item(row)->checkState() == Qt::Checked ? '1' : '0';
  settings.area_codes = checkedCodes();
  std::vector<std::string> city_codes;
  for (const auto& [prefecture, codes] : tickedMunicipalities())
    city_codes.insert(city_codes.end(), codes.begin(), codes.end());
  settings.city_codes = std::move(city_codes);
}

void AreaPicker::clear() {
  allAreasBox_->setChecked(false);
  kept_checks_.clear();
  all_ticked_.clear();
  if (prefectureBox_->currentIndex() != 0) {
    prefectureBox_->setCurrentIndex(0);
    loadAreaList();
  }
  {
    const QSignalBlocker quiet(areaList_);
    for (int row = 0; row < areaList_->count(); ++row) areaList_->item(row)->setCheckState(Qt::Unchecked);
  }
  areaList_->viewport()->update();
  showCounts();
  emit selectionChanged();
  highlightFirstRow();
  areaList_->setFocus();
}

}  // namespace korvel::app
