#include "app/options_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/window_font.h"

namespace korvel::app {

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
  for (QCheckBox* check : {chkAllPages, chkNoDuplicates, chkUtf8}) layout->addWidget(check);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

RunOptions TOptionsDialog::Chosen() const {
  RunOptions options = given_;
  options.all_pages = chkAllPages->isChecked();
  options.no_duplicates = chkNoDuplicates->isChecked();
  options.encoding = chkUtf8->isChecked() ? CsvEncoding::Utf8 : CsvEncoding::Cp932;
  return options;
}

bool EditRunOptions(QWidget* parent, RunOptions& options) {
  TOptionsDialog dialog(options, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  options = dialog.Chosen();
  return true;
}

}  // namespace korvel::app
