// The dialog behind the options button: the run options the user may turn on,
// and where the runs connect (the site's root and the proxy).
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "common/connection_settings.h"
#include "harvest/run_options.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace korvel::app {

class Desktop;

// Asks for earlier result files; empty when the user cancels.
using KnownFilesPicker = std::function<QStringList(QWidget* parent)>;

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // Without a picker, earlier result files cannot be chosen.
  OptionsDialog(const RunOptions& options, const SavedConnection& connection, QWidget* parent,
                KnownFilesPicker pick_known = {});

  // The options as the controls show them; what they do not show stays as given.
  RunOptions chosen() const;
  SavedConnection chosenConnection() const;

 public slots:
  // Closes the dialog only when the site's root and the proxy can be used;
  // else says why beside them.
  void accept() override;

 private slots:
  void onSkipKnownClicked(bool checked);
  void chooseKnownFiles();

 private:
  void setKnownFiles(const QStringList& files);
  void makeConnectionControls(const SavedConnection& connection);
  void layOut(QLabel* wait_label);
  QLayout* connectionLayout();

  QCheckBox* allPagesBox = nullptr;
  QCheckBox* noDuplicatesBox = nullptr;
  QCheckBox* utf8Box = nullptr;
  QCheckBox* workbookBox = nullptr;
  QCheckBox* mapBox = nullptr;        // NAME.kml beside the result file
  QCheckBox* csvGuardBox = nullptr;   // values a spreadsheet reads as formulas get a leading '
  QCheckBox* skipKnownBox = nullptr;  // businesses of earlier result files are passed over
  QPushButton* knownFilesButton = nullptr;
  QLabel* knownFilesLabel = nullptr;
  QCheckBox* goneBox = nullptr;       // rows of the earlier files no longer listed go to NAME_掲載終了.csv
  QCheckBox* paceFromStartBox = nullptr;
  QSpinBox* waitForSiteBox = nullptr;  // minutes; 0 ends the run at once
  QLineEdit* siteRootEdit = nullptr;   // 接続先: the site's root; empty for the build's
  QRadioButton* systemProxyButton = nullptr;
  QRadioButton* noProxyButton = nullptr;
  QRadioButton* givenProxyButton = nullptr;
  QLineEdit* proxyAddressEdit = nullptr;  // host:port, for givenProxyButton
  QLabel* connectionErrorLabel = nullptr;  // why OK did not close the dialog
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;

  RunOptions given_;
  KnownFilesPicker pick_known_;
  QStringList known_files_;
};

// Shows the dialog; true when the user confirmed it, options and connection then hold the choice.
bool EditRunOptions(QWidget* parent, Desktop& desktop, RunOptions& options, SavedConnection& connection);

}  // namespace korvel::app
