/*
 * Lets the user edit a copy of the run options and the connection settings in a modal dialog. The
 * constructor fills the controls from the values passed in, and the chosen functions build new
 * values from the controls. The list of known result files is held beside its check box, and one
 * setter keeps the two in step. OK goes through a check of the site and proxy addresses, which
 * keeps the dialog open on an error. The caller's values are overwritten only after that check has
 * passed.
 */
#include "app/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "app/desktop.h"
#include "app/save_dialog.h"
#include "app/shown_path.h"
#include "app/window_font.h"
#include "app/window_settings.h"
#include "common/build_settings.h"
#include "platform/path_text.h"

namespace korvel::app {
namespace {

// The parent owns the control, so the dialog's destructor deletes it; the name makes it reachable
// through findChild.
template <class Control>
Control* Named(QWidget* parent, const char* name) {
  auto* control = new Control(parent);
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

}  // namespace

// The order of the steps matters: setKnownFiles writes to the skip box and the file label, and
// layOut places the connection controls as well, so these must exist by then.
OptionsDialog::OptionsDialog(const RunOptions& options, const SavedConnection& connection, QWidget* parent,
                             KnownFilesPicker pick_known)
    : QDialog(parent), given_(options), pick_known_(std::move(pick_known)) {
  setObjectName(QStringLiteral("OptionsDialog"));
  setWindowTitle(QStringLiteral("オプション"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setFont(WindowFont(12));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  auto box = [this](const char* name, const QString& caption, bool checked) {
    auto* check = Named<QCheckBox>(this, name);
    check->setText(caption);
    check->setChecked(checked);
    return check;
  };
  allPagesBox = box("allPagesBox", QStringLiteral("すべての一覧ページを取得する(&A)"), options.all_pages);
  noDuplicatesBox = box("noDuplicatesBox", QStringLiteral("重複する施設を除く(&D)"), options.no_duplicates);
  utf8Box = box("utf8Box", QStringLiteral("UTF-8で保存する（BOM付き）(&U)"), options.encoding == CsvEncoding::Utf8);
  workbookBox = box("workbookBox", QStringLiteral("Excelブックも保存する(&X)"), options.save_workbook);
  mapBox = box("mapBox", QStringLiteral("地図ファイル（KML）も保存する(&K)"), options.save_map);
  mapBox->setToolTip(QStringLiteral("緯度・経度のある施設を、結果ファイルと同じ名前の .kml に保存します。\n"
                                    "Google マイマップや Google Earth で開けます。"));
  csvGuardBox = box("csvGuardBox", QStringLiteral("数式とみなされる値の先頭に ' を付ける(&G)"), options.csv_guard);
  // Starts unticked whatever the options say; setKnownFiles below ticks it when there are files to
  // skip.
  skipKnownBox = box("skipKnownBox", QStringLiteral("取得済みの施設を除く(&S)"), false);
  knownFilesButton = Named<QPushButton>(this, "knownFilesButton");
  knownFilesButton->setText(QStringLiteral("ファイル選択(&F)..."));
  knownFilesLabel = Named<QLabel>(this, "knownFilesLabel");
  knownFilesLabel->setTextFormat(Qt::PlainText);
  goneBox = box("goneBox", QStringLiteral("掲載終了の施設を別ファイルに保存する(&E)"), options.gone_beside_result);
  goneBox->setToolTip(QStringLiteral("取得済みの施設のうち、今回最後まで読めた一覧に載っていないものを\n"
                                     "「保存名_掲載終了.csv」に保存します。"));
  paceFromStartBox = box("paceFromStartBox", QStringLiteral("リクエストの間隔を開始時点から数える(&P)"),
                         options.pace == Pace::FromStart);
  waitForSiteBox = Named<QSpinBox>(this, "waitForSiteBox");
  // The range comes before the value, because a spin box clamps a value to the range it has at
  // that moment.
  waitForSiteBox->setRange(0, kMaxWaitForSiteMinutes);
  waitForSiteBox->setValue(options.wait_for_site_minutes);
  waitForSiteBox->setToolTip(QStringLiteral("0 にすると、サイトが応答しないときはすぐに終了します。"));
  auto* wait_label = new QLabel(QStringLiteral("サイトが応答しないとき待つ時間（分）(&W)"), this);
  // The label's Alt+W moves the focus to the spin box only through this buddy link.
  wait_label->setBuddy(waitForSiteBox);

  QStringList files;
  for (const auto& file : options.skip_known) files << QString::fromStdString(platform::PathToUtf8(file));
  setKnownFiles(files);
  // clicked comes from the user alone, while toggled also follows setChecked. So setKnownFiles can
  // tick or untick the box without opening the file picker, and goneBox still follows every
  // change.
  connect(skipKnownBox, &QCheckBox::clicked, this, &OptionsDialog::onSkipKnownClicked);
  connect(skipKnownBox, &QCheckBox::toggled, goneBox, &QCheckBox::setEnabled);
  // setKnownFiles ran before toggled was connected, so the first state has to be copied by hand.
  goneBox->setEnabled(skipKnownBox->isChecked());
  connect(knownFilesButton, &QPushButton::clicked, this, &OptionsDialog::chooseKnownFiles);
  makeConnectionControls(connection);

  okButton = Named<QPushButton>(this, "okButton");
  okButton->setText(QStringLiteral("OK"));
  okButton->setDefault(true);
  cancelButton = Named<QPushButton>(this, "cancelButton");
  cancelButton->setText(QStringLiteral("キャンセル(&C)"));
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  layOut(wait_label);
}

void OptionsDialog::makeConnectionControls(const SavedConnection& connection) {
  siteRootEdit = Named<QLineEdit>(this, "siteRootEdit");
  siteRootEdit->setText(QString::fromStdString(connection.site_root));
  siteRootEdit->setPlaceholderText(QStringLiteral("例：https://www.example.jp/（空欄：%1）").arg(QString::fromStdString(DefaultSiteRoot())));
  siteRootEdit->setToolTip(QStringLiteral("取得先のサイトのアドレス（http:// または https:// で始まり / で終わる）。\n"
                                          "コマンドラインの korvel-cli も同じ設定を使います。"));
  systemProxyButton = Named<QRadioButton>(this, "systemProxyButton");
  systemProxyButton->setText(QStringLiteral("システム設定(&Y)"));
  systemProxyButton->setToolTip(QStringLiteral("システムのプロキシ設定に従います（Windows：インターネット設定、自動構成スクリプトを含む。\n"
                                               "Linux：環境変数 http_proxy など）。"));
  noProxyButton = Named<QRadioButton>(this, "noProxyButton");
  noProxyButton->setText(QStringLiteral("使わない(&N)"));
  givenProxyButton = Named<QRadioButton>(this, "givenProxyButton");
  givenProxyButton->setText(QStringLiteral("指定(&I)"));
  auto* group = new QButtonGroup(this);
  for (QRadioButton* button : {systemProxyButton, noProxyButton, givenProxyButton}) group->addButton(button);
  proxyAddressEdit = Named<QLineEdit>(this, "proxyAddressEdit");
  proxyAddressEdit->setPlaceholderText(QStringLiteral("ホスト名:ポート番号"));
  // The address is filled in for every proxy mode, so one typed earlier is still there when the
  // user returns to the third button.
  proxyAddressEdit->setText(QString::fromStdString(connection.proxy.address));
  // A mode other than None or Given selects the system button, so one of the three is always
  // checked at the start.
  const ProxyMode mode = connection.proxy.mode;
  (mode == ProxyMode::None ? noProxyButton : mode == ProxyMode::Given ? givenProxyButton : systemProxyButton)->setChecked(true);
  // The button was checked before the connection on the next line exists, so the field's first
  // state is set here.
  proxyAddressEdit->setEnabled(givenProxyButton->isChecked());
  connect(givenProxyButton, &QRadioButton::toggled, proxyAddressEdit, &QLineEdit::setEnabled);
  connectionErrorLabel = Named<QLabel>(this, "connectionErrorLabel");
  connectionErrorLabel->setTextFormat(Qt::PlainText);
  connectionErrorLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
  connectionErrorLabel->setWordWrap(true);
  connectionErrorLabel->hide();
}

// The returned grid has no parent yet; the addLayout call in layOut takes ownership of it.
QLayout* OptionsDialog::connectionLayout() {
  auto* grid = new QGridLayout;
  auto* site_label = new QLabel(QStringLiteral("接続先(&H)"), this);
  site_label->setBuddy(siteRootEdit);
  grid->addWidget(site_label, 0, 0);
  grid->addWidget(siteRootEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("プロキシ"), this), 1, 0);
  auto* proxy = new QHBoxLayout;
  // The element type is spelled out because the braces mix button and line edit pointers, from
  // which no common type can be deduced.
  for (QWidget* control : std::initializer_list<QWidget*>{systemProxyButton, noProxyButton, givenProxyButton, proxyAddressEdit})
    proxy->addWidget(control);
  grid->addLayout(proxy, 1, 1);
  grid->addWidget(connectionErrorLabel, 2, 0, 1, 2);
  return grid;
}

void OptionsDialog::layOut(QLabel* wait_label) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 10);
  layout->setSpacing(8);
  for (QCheckBox* check : {allPagesBox, noDuplicatesBox, utf8Box, workbookBox, mapBox, csvGuardBox}) layout->addWidget(check);
  auto* known = new QHBoxLayout;
  known->addWidget(skipKnownBox);
  known->addWidget(knownFilesButton);
  known->addWidget(goneBox);
  known->addStretch();
  layout->addLayout(known);
  layout->addWidget(knownFilesLabel);
  layout->addWidget(paceFromStartBox);
  auto* wait = new QHBoxLayout;
  wait->addWidget(wait_label);
  wait->addWidget(waitForSiteBox);
  wait->addStretch();
  layout->addLayout(wait);
  layout->addLayout(connectionLayout());
  layout->addSpacing(6);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  layout->addLayout(buttons);
  // The dialog keeps to its layout's size hint: the user cannot resize it, and it grows when
  // accept shows the hidden error label.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Starts from the options passed in, so a field without a control here keeps its value.
RunOptions OptionsDialog::chosen() const {
  RunOptions options = given_;
  options.all_pages = allPagesBox->isChecked();
  options.no_duplicates = noDuplicatesBox->isChecked();
  options.encoding = utf8Box->isChecked() ? CsvEncoding::Utf8 : CsvEncoding::Cp932;
  options.save_workbook = workbookBox->isChecked();
  options.save_map = mapBox->isChecked();
  options.csv_guard = csvGuardBox->isChecked();
  // The list is rebuilt from the held files, so an unticked box yields an empty one.
  options.skip_known.clear();
  if (skipKnownBox->isChecked())
    for (const QString& file : known_files_) options.skip_known.push_back(platform::PathFromUtf8(file.toStdString()));
  // Disabling goneBox does not untick it, so this can be true while the skip list is empty.
  options.gone_beside_result = goneBox->isChecked();
  options.pace = paceFromStartBox->isChecked() ? Pace::FromStart : Pace::AfterAnswer;
  options.wait_for_site_minutes = waitForSiteBox->value();
  return options;
}

// Blanks around both addresses are dropped, and accept checks this same trimmed form. The proxy
// address is returned even when the mode does not use it.
SavedConnection OptionsDialog::chosenConnection() const {
  SavedConnection connection;
  connection.site_root = siteRootEdit->text().trimmed().toStdString();
  connection.proxy.address = proxyAddressEdit->text().trimmed().toStdString();
  connection.proxy.mode = noProxyButton->isChecked()      ? ProxyMode::None
                          : givenProxyButton->isChecked() ? ProxyMode::Given
                                                          : ProxyMode::System;
  return connection;
}

// The OK button's connection names QDialog::accept, but the call is virtual and arrives here. The
// first problem found is shown and gets the focus; returning without the base call keeps the
// dialog open.
void OptionsDialog::accept() {
  const SavedConnection connection = chosenConnection();
  QString problem;
  QLineEdit* culprit = nullptr;
  // An empty site address is allowed and skips the check; a field holding only blanks counts as
  // empty after trimming.
  if (!connection.site_root.empty()) {
    if (const auto error = ValidateSiteRoot(connection.site_root)) {
      problem = QStringLiteral("接続先のアドレスが正しくありません：") + QString::fromStdString(*error);
      culprit = siteRootEdit;
    }
  }
  // The proxy address is checked only in Given mode, so a malformed one does not block OK under
  // the other two.
  if (!culprit && connection.proxy.mode == ProxyMode::Given) {
    if (const auto error = ValidateProxyAddress(connection.proxy.address)) {
      problem = QStringLiteral("プロキシの指定が正しくありません（ホスト名:ポート番号）：") + QString::fromStdString(*error);
      culprit = proxyAddressEdit;
    }
  }
  if (culprit) {
    connectionErrorLabel->setText(problem);
    connectionErrorLabel->show();
    culprit->setFocus();
    return;
  }
  QDialog::accept();
}

// Turning the box on without files asks for them at once; off forgets them.
void OptionsDialog::onSkipKnownClicked(bool checked) {
  // The box is already ticked at this point; if the picker brings no files, chooseKnownFiles
  // unticks it again.
  if (checked && known_files_.isEmpty()) chooseKnownFiles();
  if (!checked) setKnownFiles({});
}

// Keeps the rule that the box is ticked exactly when the list has files. The label shows bare file
// names, so two files of the same name from different folders look alike there; the tooltip lists
// their paths.
void OptionsDialog::setKnownFiles(const QStringList& files) {
  known_files_ = files;
  skipKnownBox->setChecked(!files.isEmpty());
  QStringList names;
  for (const QString& file : files) names << QFileInfo(file).fileName();
  knownFilesLabel->setText(names.isEmpty() ? QStringLiteral("（結果ファイル未選択）") : names.join(QStringLiteral("、")));
  QStringList shown;
  for (const QString& file : files) shown << ShownPath(file);
  knownFilesLabel->setToolTip(shown.join(QLatin1Char('\n')));
}

// No picker, or a picker that returns nothing, leaves the held list as it was.
void OptionsDialog::chooseKnownFiles() {
  const QStringList files = pick_known_ ? pick_known_(this) : QStringList();
  if (!files.isEmpty()) {
    setKnownFiles(files);
  } else {
    // A click may have ticked the box before any file was chosen, so it is set back to match the
    // list: with two files held it stays ticked, with none it is cleared.
    skipKnownBox->setChecked(!known_files_.isEmpty());
  }
}

// Returns false and leaves both references untouched when the dialog is cancelled or closed. The
// picker holds desktop by reference, which is valid because exec blocks and the dialog ends with
// this function.
bool EditRunOptions(QWidget* parent, Desktop& desktop, RunOptions& options, SavedConnection& connection) {
  OptionsDialog dialog(options, connection, parent, [&desktop](QWidget* owner) { return desktop.askKnownFiles(owner); });
  if (dialog.exec() != QDialog::Accepted) return false;
  options = dialog.chosen();
  connection = dialog.chosenConnection();
  return true;
}

}  // namespace korvel::app
