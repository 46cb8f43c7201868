#include "app/kind_picker.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <set>
#include <string>

#include "app/item_roles.h"
#include "app/repaint_suspended.h"
#include "app/view_style.h"
#include "app/window_font.h"
#include "app/window_layout.h"
#include "app/window_settings.h"

namespace korvel::app {
namespace {

const std::vector<QString>& ControlNames() {
  static const std::vector<QString> names = {QStringLiteral("allKindsBox"), QStringLiteral("kindTree"),
                                             QStringLiteral("expandButton"), QStringLiteral("collapseButton")};
  return names;
}

// Without a highlighted node Space would start a type-ahead search for " ",
// which every node text begins with, and so highlight a node.
class KindTreeWidget : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space && currentItem() == nullptr) {
      event->accept();
      return;
    }
    QTreeWidget::keyPressEvent(event);
  }
};

QToolButton* PlaceTreeButton(QWidget* panel, const QString& name, const QString& caption, const QString& tip) {
  auto* button = Place<QToolButton>(panel, name, panel->pos());
  button->setText(caption);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  // Tab reaches it; a click leaves the focus where it was.
  button->setFocusPolicy(Qt::TabFocus);
  button->setFont(WindowFont(20));
  return button;
}

bool IsKind(const QTreeWidgetItem* node) { return node->parent() != nullptr; }
// A part-ticked genre is not ticked: it only shows that some of its kinds are.
bool IsChecked(const QTreeWidgetItem* node) { return node->checkState(0) == Qt::Checked; }
void SetChecked(QTreeWidgetItem* node, bool checked) { node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); }
std::string CodeOf(const QTreeWidgetItem* node) { return node->data(0, kCodeRole).toByteArray().toStdString(); }

// A genre with kinds is ticked when all are, part-ticked when some are (so a
// closed genre still shows its ticks), unticked when none are.
Qt::CheckState GroupState(const QTreeWidgetItem* genre) {
  int ticked = 0, marked = 0;
  for (int i = 0; i < genre->childCount(); ++i) {
    const Qt::CheckState state = genre->child(i)->checkState(0);
    if (state == Qt::Checked) ++ticked;
    if (state != Qt::Unchecked) ++marked;
  }
  if (ticked == genre->childCount()) return Qt::Checked;
  return marked > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// Checking the last unchecked kind of a genre checks the genre; unchecking any kind unticks it.
void PropagateToParent(QTreeWidgetItem* node) {
  for (QTreeWidgetItem* parent = node->parent(); parent != nullptr; parent = parent->parent())
    parent->setCheckState(0, GroupState(parent));
}

void ApplyCheckToGroup(QTreeWidgetItem* node, bool checked) {
  SetChecked(node, checked);
  for (int i = 0; i < node->childCount(); ++i) ApplyCheckToGroup(node->child(i), checked);
  PropagateToParent(node);
}

// An unticked genre with ticked kinds shows them part-ticked; kept marks stay as they were set.
void ShowPartTickedGroups(const std::vector<QTreeWidgetItem*>& nodes) {
  for (QTreeWidgetItem* node : nodes)
    if (node->childCount() > 0 && node->checkState(0) == Qt::Unchecked && GroupState(node) != Qt::Unchecked)
      node->setCheckState(0, Qt::PartiallyChecked);
}

// One character per entry: "1" checked, "0" not.
bool Marked(const std::string& marks, std::size_t index) { return index < marks.size() && marks[index] == '1'; }

}  // namespace

KindPicker::KindPicker(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("kindPicker"));
  setGeometry(PlaceOfAll(ControlNames()));
  createControls();
  connect(allKindsBox_, &QCheckBox::toggled, this, &KindPicker::onAllKindsToggled);
  connect(kindTree_, &QTreeWidget::itemChanged, this, &KindPicker::onNodeChanged);
  connect(expandButton_, &QToolButton::clicked, this, [this] { showAll(true); });
  connect(collapseButton_, &QToolButton::clicked, this, [this] { showAll(false); });
}

void KindPicker::createControls() {
  allKindsBox_ = Place<QCheckBox>(this, QStringLiteral("allKindsBox"), pos());
  allKindsBox_->setText(QStringLiteral(" ジャンル・業種の選択 :"));
  allKindsBox_->setStyleSheet(CaptionWithItsOwnBlank());

  kindTree_ = Place<KindTreeWidget>(this, QStringLiteral("kindTree"), pos());
  kindTree_->setFont(WindowFont(13));
  kindTree_->setColumnCount(1);
  kindTree_->setHeaderHidden(true);
  kindTree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  kindTree_->header()->setStretchLastSection(false);
  kindTree_->setIndentation(15);
  kindTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  kindTree_->setSelectionMode(QAbstractItemView::SingleSelection);
  kindTree_->setUniformRowHeights(true);
  ShowSelectionAndFocus(kindTree_);
  KeepInputMethodOff(kindTree_);

  expandButton_ = PlaceTreeButton(this, QStringLiteral("expandButton"), QStringLiteral("+"),
                                  QStringLiteral("すべてのジャンルを展開"));
  collapseButton_ = PlaceTreeButton(this, QStringLiteral("collapseButton"), QStringLiteral("-"),
                                    QStringLiteral("すべてのジャンルを折りたたむ"));
}

void KindPicker::load(const std::vector<CategoryNode>& categories) {
  RepaintSuspended suspended(kindTree_);
  const QSignalBlocker quiet(kindTree_);
  kindTree_->clear();
  QList<QTreeWidgetItem*> top_level;
  QTreeWidgetItem* genre = nullptr;
  // A kind before any genre comes at level 0 and stands on its own at the top;
  // every kind after a genre comes at level 1, under the genre before it.
  for (const CategoryNode& category : categories) {
    // The tree sets each name off its check box by a blank of its own.
    auto* node = new QTreeWidgetItem(QStringList{QLatin1Char(' ') + QString::fromStdString(category.text)});
    node->setData(0, kCodeRole, QByteArray::fromStdString(category.code));
    node->setData(0, kNameRole, QString::fromStdString(category.text));
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Qt::Unchecked);
    if (category.level == 1 && genre != nullptr) {
      genre->addChild(node);
    } else {
      top_level.append(node);
      genre = node;
    }
  }
  kindTree_->addTopLevelItems(top_level);
}

std::vector<QTreeWidgetItem*> KindPicker::nodesInTreeOrder() const {
  std::vector<QTreeWidgetItem*> nodes;
  for (QTreeWidgetItemIterator it(kindTree_); *it != nullptr; ++it) nodes.push_back(*it);
  return nodes;
}

std::vector<CategoryNode> KindPicker::nodes() const {
  std::vector<CategoryNode> nodes;
  for (QTreeWidgetItem* item : nodesInTreeOrder()) {
    CategoryNode node;
    node.level = IsKind(item) ? 1 : 0;
    if (IsKind(item)) node.parent_text = item->parent()->data(0, kNameRole).toString().toStdString();
    node.text = item->data(0, kNameRole).toString().toStdString();
    node.code = CodeOf(item);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::vector<CategoryNode> KindPicker::checkedKinds() const {
  const std::vector<QTreeWidgetItem*> items = nodesInTreeOrder();
  const std::vector<CategoryNode> all = nodes();
  std::vector<CategoryNode> checked;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (IsKind(items[i]) && IsChecked(items[i])) checked.push_back(all[i]);
  return checked;
}

void KindPicker::onNodeChanged(QTreeWidgetItem* node) {
  // The program's own changes arrive here too; only the user's toggle spreads.
  if (propagating_checks_) return;
  propagating_checks_ = true;
  ApplyCheckToGroup(node, IsChecked(node));
  propagating_checks_ = false;
  syncAllKindsBox();
  emit selectionChanged();
}

// The select-all box follows the tree without running its own slot: off when
// any node is off, on when every kind is on.
void KindPicker::syncAllKindsBox() {
  const QSignalBlocker quiet(allKindsBox_);
  const std::vector<QTreeWidgetItem*> nodes = nodesInTreeOrder();
  if (allKindsBox_->isChecked()) {
    for (QTreeWidgetItem* node : nodes) {
      if (!IsChecked(node)) {
        allKindsBox_->setChecked(false);
        return;
      }
    }
    return;
  }
  for (QTreeWidgetItem* node : nodes)
    if (IsKind(node) && !IsChecked(node)) return;
  allKindsBox_->setChecked(true);
}

void KindPicker::onAllKindsToggled(bool checked) {
  setAll(checked);
  emit selectionChanged();
}

void KindPicker::setAll(bool checked) {
  propagating_checks_ = true;
  for (QTreeWidgetItem* node : nodesInTreeOrder()) SetChecked(node, checked);
  propagating_checks_ = false;
}

// Either button leaves the first node highlighted at the top and the focus in the tree, as a click there does.
void KindPicker::showAll(bool expanded) {
  if (kindTree_->topLevelItemCount() == 0) return;
  {
    RepaintSuspended suspended(kindTree_);
    if (expanded) {
      kindTree_->expandAll();
    } else {
      kindTree_->collapseAll();
    }
  }
  QTreeWidgetItem* first = kindTree_->topLevelItem(0);
  highlightNode(first);
  kindTree_->scrollToItem(first, QAbstractItemView::PositionAtTop);
  kindTree_->setFocus();
}

void KindPicker::highlightNode(QTreeWidgetItem* node) {
  kindTree_->setCurrentItem(node);
  kindTree_->scrollToItem(node);
}

void KindPicker::highlightFirstNode() {
  if (kindTree_->topLevelItemCount() > 0) highlightNode(kindTree_->topLevelItem(0));
}

void KindPicker::restore(const WindowSettings& settings) {
  const std::vector<QTreeWidgetItem*> nodes = nodesInTreeOrder();
  // No marks: nothing checked and no node highlighted.
  if (!settings.kind_codes && settings.kind_marks.empty()) return;
  bool all_checked = true;
  {
    const QSignalBlocker quiet(kindTree_);  // each node as kept, without propagation
    const std::set<std::string> codes = settings.kind_codes
                                            ? std::set<std::string>(settings.kind_codes->begin(), settings.kind_codes->end())
                                            : std::set<std::string>{};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const bool checked = settings.kind_codes ? codes.count(CodeOf(nodes[i])) > 0 : Marked(settings.kind_marks, i);
      SetChecked(nodes[i], checked);
      all_checked = all_checked && checked;
    }
    ShowPartTickedGroups(nodes);
  }
  kindTree_->viewport()->update();
  emit selectionChanged();
  if (all_checked) {
    allKindsBox_->setChecked(true);
    if (!nodes.empty()) highlightNode(nodes.front());
    return;
  }
  // Open the genres holding checked kinds, highlight the first checked node.
  QTreeWidgetItem* first_checked = nodes.empty() ? nullptr : nodes.front();
  for (QTreeWidgetItem* node : nodes) {
    QTreeWidgetItem* genre = node->parent();
    if (genre != nullptr && node->checkState(0) == Qt::Checked && genre->checkState(0) != Qt::Checked)
      kindTree_->expandRecursively(kindTree_->indexFromItem(genre));
  }
  for (QTreeWidgetItem* node : nodes) {
    if (node->checkState(0) == Qt::Checked) {
      first_checked = node;
      break;
    }
  }
  if (first_checked != nullptr) highlightNode(first_checked);
}

void KindPicker::store(WindowSettings& settings) const {
  settings.kind_marks.clear();
  std::vector<std::string> kind_codes;
  for (QTreeWidgetItem* node : nodesInTreeOrder()) {
    const bool checked = IsChecked(node);
    settings.kind_marks += checked ? '1' : '0';
    if (checked) kind_codes.push_back(CodeOf(node));
  }
  settings.kind_codes = std::move(kind_codes);
}

void KindPicker::clear() {
  allKindsBox_->setChecked(false);
  setAll(false);
  kindTree_->collapseAll();
  if (kindTree_->topLevelItemCount() > 0) {
    highlightNode(kindTree_->topLevelItem(0));
    kindTree_->scrollToItem(kindTree_->topLevelItem(0), QAbstractItemView::PositionAtTop);
  }
  emit selectionChanged();
}

}  // namespace korvel::app
