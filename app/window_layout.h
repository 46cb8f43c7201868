// The window's fixed layout in one table: each control's object name and its
// place and size in pixels at 96 dots per inch, inside the client area.
#pragma once

#include <QRect>
#include <QString>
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

// The controls that take the focus, in Tab order.
const std::vector<QString>& TabOrder();

}  // namespace korvel::app
