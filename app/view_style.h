// Looks the window's panels share.
#pragma once

#include <QString>

class QWidget;

namespace korvel::app {

// The select-all captions begin with a blank of their own; Qt's default gap on
// top of it would push the end of " ジャンル・業種の選択 :" out of its 145 pixels.
QString CaptionWithItsOwnBlank();

// The highlighted row or node stays visible while the view has no focus, and
// the view with the focus shows it by its frame.
void ShowSelectionAndFocus(QWidget* view);

// Space must reach a list or a tree, not an input method: off now and at every focus.
void KeepInputMethodOff(QWidget* view);

}  // namespace korvel::app
