// Suspends a control's repainting for a scope, also when filling it fails midway.
#pragma once

#include <QWidget>

namespace korvel::app {

class RepaintSuspended {
 public:
  explicit RepaintSuspended(QWidget* control) : control_(control) { control_->setUpdatesEnabled(false); }
  ~RepaintSuspended() { control_->setUpdatesEnabled(true); }
  RepaintSuspended(const RepaintSuspended&) = delete;
  RepaintSuspended& operator=(const RepaintSuspended&) = delete;

 private:
  QWidget* control_;
};

}  // namespace korvel::app
