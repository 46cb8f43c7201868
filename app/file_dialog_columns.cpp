/*
 * Gives Qt's file dialog Japanese column texts and fitting widths. A proxy model rewrites the
 * displayed size, type and date and passes everything else through; the widths are then measured
 * in the view's own font from sample texts.
 */
#include "app/file_dialog_columns.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <algorithm>
#include <initializer_list>

namespace korvel::app {
namespace {

// The columns of QFileSystemModel.
enum Column { kName = 0, kSize = 1, kType = 2, kDate = 3 };

// H has no leading zero and mm has one, giving 9:05.
const QString kDateFormat = QStringLiteral("yyyy/MM/dd H:mm");

QLocale Japanese() { return QLocale(QLocale::Japanese, QLocale::Japan); }

// Qt words sizes and dates in the system's language and names a folder's type
// through a translation its Japanese file lacks.
class JapaneseColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    // Null while no file system model is behind the proxy; the base class then answers.
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
    // The file system model understands its own indexes, not the proxy's.
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
      case kSize:
        // A folder's size cell is left to Qt.
        if (files->isDir(source)) break;
        return Japanese().formattedDataSize(files->size(source));
      case kType: {
        if (files->isDir(source)) return QStringLiteral("フォルダー");
        // suffix() takes the part after the last dot: "a.tar.gz" gives "GZ ファイル".
        const QString suffix = files->fileInfo(source).suffix().toUpper();
        return suffix.isEmpty() ? QStringLiteral("ファイル") : suffix + QStringLiteral(" ファイル");
      }
      case kDate: return Japanese().toString(files->lastModified(source), kDateFormat);
      default: break;
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// Each column as wide as its longest likely text; the name takes the rest.
void WidenColumns(QFileDialog& dialog) {
  // Found by the object name of Qt's detail view; without that view the sizes stay as they are.
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return;
  const QFontMetrics metrics = view->fontMetrics();
  const int padding = metrics.horizontalAdvance(QStringLiteral("MM"));
  const auto width = [&](std::initializer_list<QString> texts) {
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest + padding;
  };
  QHeaderView* header = view->header();
  // Otherwise the last column, the date, would also claim the spare width meant for the name.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(kName, QHeaderView::Stretch);
  // 1023 MiB plus 1023 KiB is just under 1 GiB, so it is still shown in MiB with four digits
  // before the point, about as long as a size gets.
  header->resizeSection(kSize, width({Japanese().formattedDataSize(1023LL * 1024 * 1024 + 1023LL * 1024), QStringLiteral("サイズ")}));
  header->resizeSection(kType, width({QStringLiteral("フォルダー"), QStringLiteral("XLSX ファイル"), QStringLiteral("種類")}));
  header->resizeSection(kDate, width({QStringLiteral("2026/12/31 23:59"), QStringLiteral("更新日時")}));
  // With columns at 400 and padding at 20 the dialog becomes at least 840 wide; a wider one keeps
  // its width.
  const int columns = header->sectionSize(kSize) + header->sectionSize(kType) + header->sectionSize(kDate);
  // The name keeps at least as much as the other three together.
  dialog.resize(std::max(dialog.width(), 2 * columns + 2 * padding), dialog.height());
}

}  // namespace

void ShowColumnsInJapanese(QFileDialog& dialog) {
  // The dialog is the proxy's parent and deletes it.
  dialog.setProxyModel(new JapaneseColumns(&dialog));
  WidenColumns(dialog);
}

}  // namespace korvel::app
