#include "app/result_file_name.h"

#include <QStandardPaths>

namespace korvel::app {

QString DefaultResultFileName(int prefecture_index, const QString& prefecture_text) {
  QString name = QStringLiteral("コルベル一覧");
  if (prefecture_index > 0) name += QLatin1Char('_') + prefecture_text;
  return name + QStringLiteral(".csv");
}

QString WithCsvExtension(const QString& path) {
  // The extension runs from the last "." of the file name, not of a folder.
  const qsizetype name_start = path.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot >= name_start ? path.mid(dot) : QString();
  if (extension.compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0) return path;
  return path + QStringLiteral(".csv");
}

QString ProposedFolder(const std::string& last_folder) {
  if (!last_folder.empty()) return QString::fromStdString(last_folder);
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace korvel::app
