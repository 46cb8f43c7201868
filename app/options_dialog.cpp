#include "app/options_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/window_font.h"
#include "platform/path_text.h"

namespace korvel::app {

std::function<QStringList(QWidget*)> TOptionsDialog::PickKnownFiles = [](QWidget* parent) {
  return QFileDialog::getOpenFileNames(parent, QStringLiteral("取得済みの結果ファイル"), QString(),
                                       QStringLiteral("CSV (*.csv)"));
};

TOptionsDialog::TOptionsDialog(const RunOptions& options, QWidget* parent) : QDialog(parent), given_(options) {
  setObjectName(QStringLiteral("FrmOptions"));
  setWindowTitle(QStringLiteral("オプション"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setFont(WindowFont(12));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  auto box = [this](const char* name, const QString& caption, bool checked) {
    auto* check = new QCheckBox(caption, this);
    check->setObjectName(QString::fromLatin1(name));
    check->setChecked(checked);
    return check;
  };
  chkAllPages = box("chkAllPages", QStringLiteral("すべての一覧ページを取得する"), options.all_pages);
  chkNoDuplicates = box("chkNoDuplicates", QStringLiteral("重複する施設を除く"), options.no_duplicates);
  chkUtf8 = box("chkUtf8", QStringLiteral("UTF-8で保存する（BOM付き）"), options.encoding == CsvEncoding::Utf8);
  chkWorkbook = box("chkWorkbook", QStringLiteral("Excelブックも保存する"), options.save_workbook);
  chkCsvGuard = box("chkCsvGuard", QStringLiteral("数式とみなされる値の先頭に ' を付ける"), options.csv_guard);
  chkSkipKnown = box("chkSkipKnown", QStringLiteral("取得済みの施設を除く"), false);
  btnKnownFiles = new QPushButton(QStringLiteral("ファイル選択..."), this);
  btnKnownFiles->setObjectName(QStringLiteral("btnKnownFiles"));
  lblKnownFiles = new QLabel(this);
  lblKnownFiles->setObjectName(QStringLiteral("lblKnownFiles"));
  lblKnownFiles->setTextFormat(Qt::PlainText);
  QStringList files;
  for (const auto& file : options.skip_known) files << QString::fromStdString(platform::PathToUtf8(file));
  SetKnownFiles(files);
  // Turning the box on without files asks for them at once.
  connect(chkSkipKnown, &QCheckBox::clicked, this, [this](bool checked) {
    if (checked && known_files_.isEmpty()) ChooseKnownFiles();
    if (!checked) SetKnownFiles({});
  });
  connect(btnKnownFiles, &QPushButton::clicked, this, &TOptionsDialog::ChooseKnownFiles);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 10);
  layout->setSpacing(8);
  for (QCheckBox* check : {chkAllPages, chkNoDuplicates, chkUtf8, chkWorkbook, chkCsvGuard}) layout->addWidget(check);
  auto* known = new QHBoxLayout;
  known->addWidget(chkSkipKnown);
  known->addWidget(btnKnownFiles);
  known->addStretch();
  layout->addLayout(known);
  layout->addWidget(lblKnownFiles);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

RunOptions TOptionsDialog::Chosen() const {
  RunOptions options = given_;
  options.all_pages = chkAllPages->isChecked();
  options.no_duplicates = chkNoDuplicates->isChecked();
  options.encoding = chkUtf8->isChecked() ? CsvEncoding::Utf8 : CsvEncoding::Cp932;
  options.save_workbook = chkWorkbook->isChecked();
  options.csv_guard = chkCsvGuard->isChecked();
  options.skip_known.clear();
  if (chkSkipKnown->isChecked())
    for (const QString& file : known_files_) options.skip_known.push_back(platform::PathFromUtf8(file.toStdString()));
  return options;
}

void TOptionsDialog::SetKnownFiles(const QStringList& files) {
  known_files_ = files;
  chkSkipKnown->setChecked(!files.isEmpty());
  QStringList names;
  for (const QString& file : files) names << QFileInfo(file).fileName();
  lblKnownFiles->setText(names.isEmpty() ? QStringLiteral("（結果ファイル未選択）") : names.join(QStringLiteral("、")));
  lblKnownFiles->setToolTip(files.join(QLatin1Char('\n')));
}

void TOptionsDialog::ChooseKnownFiles() {
  const QStringList files = PickKnownFiles(this);
  if (!files.isEmpty()) {
    SetKnownFiles(files);
  } else {
    chkSkipKnown->setChecked(!known_files_.isEmpty());
  }
}

bool EditRunOptions(QWidget* parent, RunOptions& options) {
  TOptionsDialog dialog(options, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  options = dialog.Chosen();
  return true;
}

}  // namespace korvel::app
