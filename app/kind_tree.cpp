// What a run looks for: genres and their kinds of business as a two-level tree
// with a check box on every node, and the select-all box. A user's toggle of
// one node reaches the window through the tree's itemChanged signal.
#include <QCheckBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/main_window.h"
#include "app/repaint_suspended.h"
#include "refdb/readers.h"

namespace korvel::app {
namespace {

bool IsKind(const QTreeWidgetItem* node) { return node->parent() != nullptr; }
bool IsChecked(const QTreeWidgetItem* node) { return node->checkState(0) != Qt::Unchecked; }
void SetChecked(QTreeWidgetItem* node, bool checked) { node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); }

// Checking the last unchecked kind of a genre checks the genre; unchecking any kind unchecks it.
void PropagateToParent(QTreeWidgetItem* node, bool checked) {
  for (QTreeWidgetItem* parent = node->parent(); parent != nullptr; parent = parent->parent()) {
    if (checked) {
      for (int i = 0; i < parent->childCount(); ++i)
        if (!IsChecked(parent->child(i))) return;
    }
    SetChecked(parent, checked);
  }
}

}  // namespace

void MainWindow::loadKindTree() {
  RepaintSuspended suspended(kindTree);
  const QSignalBlocker quiet(kindTree);
  kindTree->clear();
  QList<QTreeWidgetItem*> top_level;
  QTreeWidgetItem* genre = nullptr;
  // A kind before any genre comes at level 0 and stands on its own at the top;
  // every kind after a genre comes at level 1, under the genre before it.
  for (const CategoryNode& category : ReadCategoryTree(database_)) {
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
  kindTree->addTopLevelItems(top_level);
}

std::vector<QTreeWidgetItem*> MainWindow::nodesInTreeOrder() const {
  std::vector<QTreeWidgetItem*> nodes;
  for (QTreeWidgetItemIterator it(kindTree); *it != nullptr; ++it) nodes.push_back(*it);
  return nodes;
}

std::vector<CategoryNode> MainWindow::categoryNodes() const {
  std::vector<CategoryNode> nodes;
  for (QTreeWidgetItem* item : nodesInTreeOrder()) {
    CategoryNode node;
    node.level = IsKind(item) ? 1 : 0;
    if (IsKind(item)) node.parent_text = item->parent()->data(0, kNameRole).toString().toStdString();
    node.text = item->data(0, kNameRole).toString().toStdString();
    node.code = item->data(0, kCodeRole).toByteArray().toStdString();
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::vector<CategoryNode> MainWindow::checkedKinds() const {
  const std::vector<QTreeWidgetItem*> items = nodesInTreeOrder();
  const std::vector<CategoryNode> nodes = categoryNodes();
  std::vector<CategoryNode> checked;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (IsKind(items[i]) && IsChecked(items[i])) checked.push_back(nodes[i]);
  return checked;
}

void MainWindow::onKindChanged(QTreeWidgetItem* node, int /*column*/) {
  // The program's own changes arrive here too; only the user's toggle spreads.
  if (propagating_checks_) return;
  propagating_checks_ = true;
  applyCheckToGroup(node, IsChecked(node));
  propagating_checks_ = false;
  syncAllKindsBox();
}

void MainWindow::applyCheckToGroup(QTreeWidgetItem* node, bool checked) {
  SetChecked(node, checked);
  PropagateToParent(node, checked);
  for (int i = 0; i < node->childCount(); ++i) applyCheckToGroup(node->child(i), checked);
}

// The select-all box follows the tree without running its own slot: off when
// any node is off, on when every kind is on.
void MainWindow::syncAllKindsBox() {
  const QSignalBlocker quiet(allKindsBox);
  const std::vector<QTreeWidgetItem*> nodes = nodesInTreeOrder();
  if (allKindsBox->isChecked()) {
    for (QTreeWidgetItem* node : nodes) {
      if (!IsChecked(node)) {
        allKindsBox->setChecked(false);
        return;
      }
    }
    return;
  }
  for (QTreeWidgetItem* node : nodes)
    if (IsKind(node) && !IsChecked(node)) return;
  allKindsBox->setChecked(true);
}

void MainWindow::onAllKindsToggled(bool checked) {
  propagating_checks_ = true;
  for (QTreeWidgetItem* node : nodesInTreeOrder()) SetChecked(node, checked);
  propagating_checks_ = false;
}

void MainWindow::onExpandClicked() {
  if (kindTree->topLevelItemCount() == 0) return;
  {
    RepaintSuspended suspended(kindTree);
    kindTree->expandAll();
  }
  showFirstNodeAtTop();
}

void MainWindow::onCollapseClicked() {
  if (kindTree->topLevelItemCount() == 0) return;
  {
    RepaintSuspended suspended(kindTree);
    kindTree->collapseAll();
  }
  showFirstNodeAtTop();
}

void MainWindow::showFirstNodeAtTop() {
  QTreeWidgetItem* first = kindTree->topLevelItem(0);
  highlightNode(first);
  kindTree->scrollToItem(first, QAbstractItemView::PositionAtTop);
  kindTree->setFocus();
}

void MainWindow::highlightNode(QTreeWidgetItem* node) {
  kindTree->setCurrentItem(node);
  kindTree->scrollToItem(node);
}

}  // namespace korvel::app
