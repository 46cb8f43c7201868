// The dialog behind the options button: the run options the user may turn on.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "harvest/run_options.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace korvel::app {

class TOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  TOptionsDialog(const RunOptions& options, QWidget* parent);

  QCheckBox* chkAllPages = nullptr;
  QCheckBox* chkNoDuplicates = nullptr;
  QCheckBox* chkUtf8 = nullptr;
  QCheckBox* chkWorkbook = nullptr;
  QCheckBox* chkCsvGuard = nullptr;  // values a spreadsheet reads as formulas get a leading '
  QCheckBox* chkSkipKnown = nullptr;  // businesses of earlier result files are passed over
  QPushButton* btnKnownFiles = nullptr;
  QLabel* lblKnownFiles = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // The options as the boxes show them; what the boxes do not show stays as given.
  RunOptions Chosen() const;

  // The earlier result files; an empty list turns the box off.
  void SetKnownFiles(const QStringList& files);
  const QStringList& KnownFiles() const { return known_files_; }

  // Asks for earlier result files; empty when the user cancels. Tests replace it.
  static std::function<QStringList(QWidget* parent)> PickKnownFiles;

 private:
  void ChooseKnownFiles();

  RunOptions given_;
  QStringList known_files_;
};

// Shows the dialog; true when the user confirmed it, options then hold the choice.
bool EditRunOptions(QWidget* parent, RunOptions& options);

}  // namespace korvel::app
