// The save-file dialog, behind a seam so tests can answer it and read what it
// was asked.
#pragma once

#include <QString>
#include <functional>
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

// The chosen full path, or nothing when the user cancels.
using SaveDialogHandler = std::function<std::optional<QString>(const SaveDialogRequest&)>;

// Replaces the dialog; an empty handler brings the real dialog back.
void SetSaveDialogHandler(SaveDialogHandler handler);

// Shows the dialog (or asks the installed handler). The caller asks before an
// existing file is replaced, once it knows the final name; the dialog never does.
std::optional<QString> AskSaveFileName(QWidget* parent, const SaveDialogRequest& request);

// "CSVファイル (*.csv)|*.csv" in the form Qt's file dialogs take.
QString ToQtNameFilters(const QString& filter);

}  // namespace korvel::app
