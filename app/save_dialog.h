// The save-file dialog. The window asks it through its Desktop (app/desktop.h).
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace korvel::app {

struct SaveDialogRequest {
  QString title;
  QString filter;          // "description|pattern" pairs, joined by "|"
  QString file_name;       // proposed name
  QString default_suffix;  // added to a name typed without extension
  QString folder;          // where the dialog opens; empty: the platform's default
};

// Shows the dialog: the chosen full path, or nothing when the user cancels. The
// caller asks before an existing file is replaced, once it knows the final
// name; the dialog never does.
std::optional<QString> AskSaveFileName(QWidget* parent, const SaveDialogRequest& request);

// The one filter for result files, for the save dialog and the options' file picker.
QString CsvFileFilter();

// "CSVファイル (*.csv)|*.csv" in the form Qt's file dialogs take.
QString ToQtNameFilters(const QString& filter);

}  // namespace korvel::app
