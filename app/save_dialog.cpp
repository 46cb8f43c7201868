/*
 * Runs Qt's save dialog modally from a request and returns the chosen path, first turning the
 * filter's "|" pairs into Qt's ";;" list.
 */
#include "app/save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "app/file_dialog_columns.h"

namespace korvel::app {
std::optional<QString> AskSaveFileName(QWidget* parent, const SaveDialogRequest& request) {
  QFileDialog dialog(parent, request.title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(ToQtNameFilters(request.filter));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDefaultSuffix(request.default_suffix);
  dialog.setSizeGripEnabled(true);
  ShowColumnsInJapanese(dialog);
  // A remembered folder that has since gone is skipped, leaving the dialog's own starting place.
  if (!request.folder.isEmpty() && QDir(request.folder).exists()) dialog.setDirectory(request.folder);
  dialog.selectFile(request.file_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

QString CsvFileFilter() { return QStringLiteral("CSVファイル (*.csv)|*.csv"); }

QString ToQtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // A last part without a partner is dropped, so an empty filter gives an empty string.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the parentheses: "Text|*.txt;*.log" becomes "Text (*.txt *.log)",
    // while a description with "(" stays as it is and its pattern part goes unused.
    filters << (description.contains(QLatin1Char('(')) ? description
                                                       : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace korvel::app
