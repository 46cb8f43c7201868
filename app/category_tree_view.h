// The category tree control. Qt flips a node's check box inside its own
// handling of a button release or a Space press; this view reports each event
// after that handling, so the window can see what changed.
#pragma once

#include <QTreeWidget>

namespace korvel::app {

class TCategoryTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  using QTreeWidget::QTreeWidget;

 signals:
  void MouseMoved(int x, int y);  // pointer position in the view; also sent for a press
  void MouseButtonHandled();      // after the view has handled a press, release or double click
  void KeyUp(int key);
  void Entered();                 // the view got the keyboard focus

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

}  // namespace korvel::app
