// What a run looks for: the select-all box, the buttons that open and close
// every genre, and the tree of genres and their kinds with a check box on
// every node. A toggle spreads through its genre; the select-all box follows.
#pragma once

#include <QWidget>
#include <vector>

#include "refdb/readers.h"

class QCheckBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvel::app {

struct WindowSettings;

class KindPicker : public QWidget {
  Q_OBJECT

 public:
  explicit KindPicker(QWidget* parent = nullptr);

  // Fills the tree from the categories in tree order, nothing ticked.
  void load(const std::vector<korvel::CategoryNode>& categories);

  // The ticked kinds in tree order, and every node as the database names it.
  std::vector<korvel::CategoryNode> checkedKinds() const;
  std::vector<korvel::CategoryNode> nodes() const;

  // The ticks kept in settings, and the ticks into settings.
  void restore(const WindowSettings& settings);
  void store(WindowSettings& settings) const;
  // Nothing ticked, every genre closed, the first node highlighted.
  void clear();
  void highlightFirstNode();

 signals:
  // A tick changed what checkedKinds() gives.
  void selectionChanged();

 private:
  void createControls();
  void onNodeChanged(QTreeWidgetItem* node);
  void onAllKindsToggled(bool checked);
  void showAll(bool expanded);
  void setAll(bool checked);
  std::vector<QTreeWidgetItem*> nodesInTreeOrder() const;
  void syncAllKindsBox();
  void highlightNode(QTreeWidgetItem* node);

  QCheckBox* allKindsBox_ = nullptr;
  QTreeWidget* kindTree_ = nullptr;
  QToolButton* expandButton_ = nullptr;
  QToolButton* collapseButton_ = nullptr;
  bool propagating_checks_ = false;  // the tree is being set by the program
};

}  // namespace korvel::app
