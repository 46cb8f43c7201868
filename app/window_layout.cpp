/*
 * Holds the places of the window's controls in a table built at first use and looks them up by
 * object name. The name is the link between the table, TabOrder and the code that calls Place, so
 * a control must be renamed in all of them together.
 */
#include "app/window_layout.h"

namespace korvel::app {

const std::vector<ControlPlace>& WindowLayout() {
  // Each rectangle is x, y, width, height. The progress bar's 405 + 16 ends at kClientHeight, 421,
  // and the status label's 568 + 16 at kStatusRightEdge, 584. The refresh buttons start at y = -5,
  // so their top five pixels are cut off.
  static const std::vector<ControlPlace> places = {
      {QStringLiteral("allAreasBox"), {11, 13, 102, 14}},
      {QStringLiteral("prefectureBox"), {138, 10, 125, 20}},
      {QStringLiteral("areaCountLabel"), {9, 31, 253, 14}},
      {QStringLiteral("areaList"), {8, 46, 255, 278}},
      {QStringLiteral("allKindsBox"), {272, 13, 145, 14}},
      {QStringLiteral("kindTree"), {269, 32, 315, 356}},
      {QStringLiteral("expandButton"), {553, 15, 15, 15}},
      {QStringLiteral("collapseButton"), {569, 15, 15, 15}},
      {QStringLiteral("optionsButton"), {430, 10, 110, 20}},
      {QStringLiteral("startButton"), {8, 329, 128, 29}},
      {QStringLiteral("clearButton"), {136, 329, 127, 29}},
      {QStringLiteral("cancelButton"), {8, 358, 255, 29}},
      {QStringLiteral("statusLabel"), {568, 391, 16, 12}},
      {QStringLiteral("progressBar"), {0, 405, kClientWidth, 16}},
      {QStringLiteral("refreshKindsButton"), {538, -5, 25, 17}},
      {QStringLiteral("refreshAreasButton"), {565, -5, 25, 17}},
  };
  return places;
}

QRect PlaceOf(const QString& name) {
  for (const ControlPlace& place : WindowLayout())
    if (place.name == name) return place.rect;
  // An unknown name gives a null rectangle, which PlaceOfAll passes over.
  return {};
}

QRect PlaceOfAll(const std::vector<QString>& names) {
  // united() with a null rectangle returns the other one, so the start value adds nothing. For
  // statusLabel and progressBar the result is (0, 391, 592, 30).
  QRect all;
  for (const QString& name : names) all = all.united(PlaceOf(name));
  return all;
}

const std::vector<QString>& TabOrder() {
  static const std::vector<QString> order = {
      QStringLiteral("allAreasBox"),  QStringLiteral("prefectureBox"), QStringLiteral("areaList"),
      QStringLiteral("allKindsBox"),  QStringLiteral("expandButton"),  QStringLiteral("collapseButton"),
      QStringLiteral("kindTree"),     QStringLiteral("startButton"),
      QStringLiteral("clearButton"),  QStringLiteral("cancelButton"),  QStringLiteral("optionsButton"),
      QStringLiteral("refreshKindsButton"), QStringLiteral("refreshAreasButton")};
  return order;
}

}  // namespace korvel::app
