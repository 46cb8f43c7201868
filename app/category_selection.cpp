// What a run looks for: genres and their kinds of business as a two-level
// tree with a check box on every node, and the select-all box.
#include <QCheckBox>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include "app/category_tree_view.h"
#include "app/repaint_suspended.h"
#include "app/text_edge.h"
#include "app/main_window.h"
#include "refdb/readers.h"

namespace korvel::app {
namespace {

// Position alone decides: a top-level node is never a kind, whatever its text says.
bool IsKindNode(const QTreeWidgetItem* node) { return node->parent() != nullptr; }

}  // namespace

void MainWindow::LoadCategoryTree() {
  RepaintSuspended suspended(TreeView);
  TreeView->clear();
  // clear() deletes the items, so a node remembered from the old tree would dangle.
  HotNode = nullptr;

  QList<QTreeWidgetItem*> top_level;
  QTreeWidgetItem* genre = nullptr;
  // A kind before any genre comes at level 0 and stands on its own at the top;
  // every kind after a genre comes at level 1, under the genre before it.
  for (const CategoryNode& category : ReadCategoryTree(DbQuery)) {
    auto* node = new QTreeWidgetItem(QStringList{FromCp932(category.text)});
    node->setData(0, kCategoryCodeRole, QByteArray::fromStdString(category.code));
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Levels 0, 1, 1, 0, 1 give two top-level nodes, the first with two children and the second
    // with one.
    if (category.level == 1 && genre != nullptr) {
      genre->addChild(node);
    } else {
      top_level.append(node);
      genre = node;
    }
  }
  TreeView->addTopLevelItems(top_level);
}

// A new item has no check data and Qt draws no box for it until a state is set, so this has to
// follow LoadCategoryTree; it also clears existing ticks.
void MainWindow::ShowNodeCheckBoxes() {
  for (QTreeWidgetItem* node : NodesInTreeOrder()) node->setCheckState(0, Qt::Unchecked);
}

// Parents come before their children, and collapsed nodes are included.
std::vector<QTreeWidgetItem*> MainWindow::NodesInTreeOrder() const {
  std::vector<QTreeWidgetItem*> nodes;
  for (QTreeWidgetItemIterator it(TreeView); *it != nullptr; ++it) nodes.push_back(*it);
  return nodes;
}

std::vector<CategoryNode> MainWindow::CategoryTreeNodes() const {
  std::vector<CategoryNode> nodes;
  for (QTreeWidgetItem* item : NodesInTreeOrder()) {
    CategoryNode node;
    node.level = IsKindNode(item) ? 1 : 0;
    if (item->parent() != nullptr) node.parent_text = ToCp932(item->parent()->text(0));
    node.text = ToCp932(item->text(0));
    node.code = item->data(0, kCategoryCodeRole).toByteArray().toStdString();
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::vector<CategoryNode> MainWindow::CheckedKinds() const {
  const std::vector<QTreeWidgetItem*> items = NodesInTreeOrder();
  const std::vector<CategoryNode> nodes = CategoryTreeNodes();
  std::vector<CategoryNode> checked;
  // Both lists come from the same walk of an unchanged tree, so index i means the same node in
  // each.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (IsKindNode(items[i]) && GetNodeChecked(items[i])) checked.push_back(nodes[i]);
  return checked;
}

// A partially checked node counts as checked.
bool MainWindow::GetNodeChecked(QTreeWidgetItem* node) const { return node->checkState(0) != Qt::Unchecked; }

void MainWindow::SetNodeChecked(QTreeWidgetItem* node, bool checked) {
  node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Keeps a genre ticked only while all its kinds are. With three kinds, two of them ticked, ticking
// the third ticks the genre; unticking one then clears the genre and leaves the other two alone.
void MainWindow::PropagateToParent(QTreeWidgetItem* node, bool checked) {
  while (node->parent() != nullptr) {
    QTreeWidgetItem* parent = node->parent();
    if (checked) {
      for (int i = 0; i < parent->childCount(); ++i) {
        if (!GetNodeChecked(parent->child(i))) return;
      }
    }
    SetNodeChecked(parent, checked);
    node = parent;
  }
}

void MainWindow::ApplyCheckToGroup(QTreeWidgetItem* node, bool checked) {
  SetNodeChecked(node, checked);
  PropagateToParent(node, checked);
  for (int i = 0; i < node->childCount(); ++i) {
    SetNodeChecked(node->child(i), checked);
    ApplyCheckToGroup(node->child(i), checked);
  }
}

void MainWindow::SyncCategoryCheckBox() {
  // Signals stay blocked because a change made here must not reach a slot that copies the box's
  // state to the nodes.
  const QSignalBlocker detached(chkAllKinds);
  const std::vector<QTreeWidgetItem*> nodes = NodesInTreeOrder();
  if (chkAllKinds->isChecked()) {
    for (QTreeWidgetItem* node : nodes) {
      if (!GetNodeChecked(node)) {
        chkAllKinds->setChecked(false);
        return;
      }
    }
    return;
  }
  // Clearing the box above takes one unticked node of either level; ticking it looks at the kinds
  // alone.
  for (QTreeWidgetItem* node : nodes) {
    if (IsKindNode(node) && !GetNodeChecked(node)) return;
  }
  chkAllKinds->setChecked(true);
}

// Records the state before the view handles a button, which is what TreeViewMouseDown compares
// against. Over empty space the node is null and the click is ignored.
void MainWindow::TreeViewMouseMove(int X, int Y) {
  HotNode = TreeView->itemAt(X, Y);
  if (HotNode != nullptr) HotNodeChecked = GetNodeChecked(HotNode);
}

// Runs after the view has handled a button event; a changed flag on the node
// under the pointer means the press or release was on its check box.
void MainWindow::TreeViewMouseDown() {
  if (HotNode == nullptr) return;
  if (GetNodeChecked(HotNode) == HotNodeChecked) return;
  // The record must follow the change, or the release after a handled press would see the same
  // difference and apply it again.
  HotNodeChecked = !HotNodeChecked;
  ApplyCheckToGroup(HotNode, HotNodeChecked);
  SyncCategoryCheckBox();
}

void MainWindow::TreeViewKeyUp(int Key) {
  if (Key != Qt::Key_Space) return;
  QTreeWidgetItem* node = TreeView->currentItem();
  if (node == nullptr) return;
  // The view has already toggled the node on the key press, so its state is read here, not
  // inverted.
  ApplyCheckToGroup(node, GetNodeChecked(node));
  SyncCategoryCheckBox();
}

void MainWindow::TreeViewEnter() {
  // Space must reach the tree, not an input method.
  TreeView->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void MainWindow::chkAllKindsClick() {
  const bool checked = chkAllKinds->isChecked();
  // Every node gets the same value, so no propagation between levels is needed.
  for (QTreeWidgetItem* node : NodesInTreeOrder()) SetNodeChecked(node, checked);
}

void MainWindow::spbExpandClick(QObject* Sender) {
  auto* button = qobject_cast<QToolButton*>(Sender);
  if (button == nullptr || TreeView->topLevelItemCount() == 0) return;
  {
    RepaintSuspended suspended(TreeView);
    // A button without the property reads as 0 and collapses the tree.
    if (button->property("Tag").toInt() == 1) {
      TreeView->expandAll();
    } else {
      TreeView->collapseAll();
    }
  }
  QTreeWidgetItem* first = TreeView->topLevelItem(0);
  HighlightNode(first);
  // HighlightNode scrolls just far enough to make the node visible; this puts it at the top edge.
  TreeView->scrollToItem(first, QAbstractItemView::PositionAtTop);
  TreeView->setFocus();
}

void MainWindow::HighlightNode(QTreeWidgetItem* node) {
  TreeView->setCurrentItem(node);
  TreeView->scrollToItem(node);
}

}  // namespace korvel::app
