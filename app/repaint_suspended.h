// Suspends a control's repainting for a scope, also when a query fails midway.
#pragma once

#include <QWidget>

#include "refdb/refdb.h"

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

// Closes the query object when the reading scope ends, however it ends.
class QueryClosed {
 public:
  explicit QueryClosed(korvel::Query& query) : query_(query) {}
  ~QueryClosed() { query_.Close(); }
  QueryClosed(const QueryClosed&) = delete;
  QueryClosed& operator=(const QueryClosed&) = delete;

 private:
  korvel::Query& query_;
};

}  // namespace korvel::app
