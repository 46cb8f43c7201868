// A failure escaping a handler of the window is shown in a box, and the
// handler abandoned: the window goes on.
#pragma once

#include <exception>
#include <utility>

class QWidget;

namespace korvel::app {

class Desktop;

// A damaged database names its file; any other failure says what it is.
void ShowError(Desktop& desktop, QWidget* window, const std::exception& error);

template <class Handler>
void Guarded(Desktop& desktop, QWidget* window, Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    ShowError(desktop, window, error);
  }
}

}  // namespace korvel::app
