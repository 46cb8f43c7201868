// The save-file dialog `saveDlg`, behind a seam so tests can answer it and read
// what it was asked.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace korvel::app {

struct SaveDialogRequest {
  QString title;
  QString filter;     // "description|pattern" pairs, joined by "|"
  QString file_name;  // proposed name
  QString default_suffix;  // added to a name typed without extension
  bool overwrite_prompt = true;
  bool hide_read_only = true;
  bool resizable = true;
};

// The chosen full path, or nothing when the user cancels.
using SaveDialogHandler = std::function<std::optional<QString>(const SaveDialogRequest&)>;

// Replaces the dialog; an empty handler brings the real dialog back.
void SetSaveDialogHandler(SaveDialogHandler handler);

class TSaveDialog {
 public:
  QString Title;
  QString Filter;
  QString FileName;  // proposed before Execute, the chosen full path after it
  QString DefaultExt;  // without the dot
  // The caller asks before an existing file is replaced (after its own
  // extension rule, or instead with a question of its own); the dialog never does.
  bool OverwritePrompt = true;
  bool HideReadOnly = true;
  bool EnableSizing = true;

  // True when the user chose a file; FileName then holds its full path.
  bool Execute(QWidget* parent);
};

// "CSVファイル (*.csv)|*.csv" in the form Qt's file dialogs take.
QString ToQtNameFilters(const QString& filter);

}  // namespace korvel::app
