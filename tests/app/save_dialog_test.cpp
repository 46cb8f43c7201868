// The save dialog (Qt's own on Linux) speaks Japanese in its columns whatever
// the system's language, and each column is wide enough for what it holds.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <optional>

#include "app/save_dialog.h"

using namespace korvel::app;

namespace {

struct Row {
  QString type;
  QString date;
  bool whole = true;  // every column's text fits its width
};

// The row of name in the dialog's list, once the folder is read; nothing before.
std::optional<Row> ReadRow(QFileDialog& dialog, const QString& name) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr || view->model() == nullptr) return std::nullopt;
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
    const auto text = [&](int column) { return model->index(row, column, view->rootIndex()).data().toString(); };
    if (text(0) != name) continue;
    Row found{text(2), text(3)};
    for (int column = 1; column <= 3; ++column)
      found.whole = found.whole && view->fontMetrics().horizontalAdvance(text(column)) < view->header()->sectionSize(column);
    return found;
  }
  return std::nullopt;
}

}  // namespace

class SaveDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void columnsAreJapaneseAndWhole() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("東京")));
    QFile file(folder.filePath(QStringLiteral("tokyo.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\"a\"\r\n");
    file.close();

    std::optional<Row> sub, csv;
    QTimer poll;
    int polls = 0;
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      sub = ReadRow(*dialog, QStringLiteral("東京"));
      csv = ReadRow(*dialog, QStringLiteral("tokyo.csv"));
      if ((sub && csv) || ++polls > 500) dialog->reject();
    });
    poll.start(10);
    const std::optional<QString> chosen = AskSaveFileName(
        nullptr, {QStringLiteral("保存先"), CsvFileFilter(), QStringLiteral("new.csv"), QStringLiteral("csv"), folder.path()});
    QVERIFY(!chosen);
    QVERIFY2(sub && csv, "the folder was never listed");
    QCOMPARE(sub->type, QStringLiteral("フォルダー"));
    QCOMPARE(csv->type, QStringLiteral("CSV ファイル"));
    const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$"));
    QVERIFY2(date.match(csv->date).hasMatch(), qPrintable(csv->date));
    QVERIFY(sub->whole);
    QVERIFY(csv->whole);
  }
};

QTEST_MAIN(SaveDialogTest)
#include "save_dialog_test.moc"
