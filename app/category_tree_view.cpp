#include "app/category_tree_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace korvel::app {

void TCategoryTreeView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MouseMoved(at.x(), at.y());
  QTreeWidget::mouseMoveEvent(event);
}

void TCategoryTreeView::mousePressEvent(QMouseEvent* event) {
  // The pointer may have got here without a move (scrolling, a first click).
  const QPoint at = event->position().toPoint();
  emit MouseMoved(at.x(), at.y());
  QTreeWidget::mousePressEvent(event);
  emit MouseButtonHandled();
}

void TCategoryTreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  emit MouseButtonHandled();
}

void TCategoryTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  emit MouseButtonHandled();
}

void TCategoryTreeView::keyPressEvent(QKeyEvent* event) {
  // Without a highlighted node Space would start a type-ahead search for " ",
  // which every node text begins with, and so highlight a node.
  if (event->key() == Qt::Key_Space && currentItem() == nullptr) {
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void TCategoryTreeView::keyReleaseEvent(QKeyEvent* event) {
  QTreeWidget::keyReleaseEvent(event);
  emit KeyUp(event->key());
}

void TCategoryTreeView::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  emit Entered();
}

}  // namespace korvel::app
