/*
 * Builds the proposed result name, completes a chosen path with the CSV extension and picks the
 * starting folder. These are text and path lookups only; no file is opened or created.
 */
#include "app/result_file_name.h"

#include <QStandardPaths>

namespace korvel::app {

QString DefaultResultFileName(const QStringList& prefectures) {
  QString name = QStringLiteral("コルベル一覧");
  if (!prefectures.isEmpty()) name += QLatin1Char('_') + prefectures.front();
  if (prefectures.size() > 1) name += QStringLiteral("ほか");
  return name + QStringLiteral(".csv");
}

QString WithCsvExtension(const QString& path) {
  // The extension runs from the last "." of the file name, not of a folder.
  const qsizetype name_start = path.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // For "/a.b/list" the name starts at 5 and the dot is at 2, so the extension is empty and ".csv"
  // is added. Without any dot, -1 gives the same result.
  const QString extension = dot >= name_start ? path.mid(dot) : QString();
  if (extension.compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0) return path;
  return path + QStringLiteral(".csv");
}

QString ProposedFolder(const std::string& last_folder) {
  if (!last_folder.empty()) return QString::fromStdString(last_folder);
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace korvel::app
