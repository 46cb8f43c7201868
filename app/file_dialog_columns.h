// Qt's own file dialog (Linux) as the rest of the window speaks: its columns
// in Japanese whatever the system's language (a folder is フォルダー, not
// "Folder"; dates as 2026/12/18 9:05), each wide enough for what it holds.
#pragma once

class QFileDialog;

namespace korvel::app {

// Call before the dialog is shown.
void ShowColumnsInJapanese(QFileDialog& dialog);

}  // namespace korvel::app
