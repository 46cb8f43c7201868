// The dialog behind the options button: the run options the user may turn on.
#pragma once

#include <QDialog>

#include "harvest/run_options.h"

class QCheckBox;
class QPushButton;

namespace korvel::app {

class TOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  TOptionsDialog(const RunOptions& options, QWidget* parent);

  QCheckBox* chkAllPages = nullptr;
  QCheckBox* chkNoDuplicates = nullptr;
  QCheckBox* chkUtf8 = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // The options as the boxes show them; what the boxes do not show stays as given.
  RunOptions Chosen() const;

 private:
  RunOptions given_;
};

// Shows the dialog; true when the user confirmed it, options then hold the choice.
bool EditRunOptions(QWidget* parent, RunOptions& options);

}  // namespace korvel::app
