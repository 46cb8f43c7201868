// The window's fixed layout in one table: each control's object name and its
// place and size in pixels at 96 dots per inch, inside the client area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

namespace korvel::app {

inline constexpr int kClientWidth = 592;
inline constexpr int kClientHeight = 421;
// The status line is sized to its text, with its right edge here.
inline constexpr int kStatusRightEdge = 584;
// The room the status line leaves at the window's left edge.
inline constexpr int kStatusLeftMargin = 8;

struct ControlPlace {
  QString name;
  QRect rect;
};

const std::vector<ControlPlace>& WindowLayout();
QRect PlaceOf(const QString& name);
// The smallest rectangle holding the named controls: the place of the panel that holds them.
QRect PlaceOfAll(const std::vector<QString>& names);

// A control named name on parent, at its place in the window; origin is
// where parent itself sits in the window (a panel's top left corner).
template <class Control>
Control* Place(QWidget* parent, const QString& name, QPoint origin = {}) {
  auto* control = new Control(parent);
  control->setObjectName(name);
  control->setGeometry(PlaceOf(name).translated(-origin));
  return control;
}

// The controls that take the focus, in Tab order.
const std::vector<QString>& TabOrder();

}  // namespace korvel::app
