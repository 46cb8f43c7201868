// The window's controls: where they sit, what they show, their Tab order, and
// which slot each signal reaches.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>

#include "app/about_dialog.h"
#include "app/main_window.h"
#include "app/maintenance_commands.h"
#include "app/prefectures.h"
#include "app/program_icon.h"
#include "app/run_controller.h"
#include "app/status_line.h"
#include "app/window_font.h"
#include "app/window_layout.h"

namespace korvel::app {
namespace {

constexpr int kAreaRowHeight = 16;
// The select-all captions begin with a blank of their own; Qt's default gap on
// top of it would push the end of " ジャンル・業種の選択 :" out of its 145 pixels.
const QString kCaptionWithItsOwnBlank = QStringLiteral("QCheckBox { spacing: 1px; }");

// The wheel turns the prefecture box only while it has the focus, as on
// Windows: a notch on the way elsewhere must not replace the area list.
class FocusedWheelComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (!hasFocus()) {
      event->ignore();
      return;
    }
    // The window keeps the focus here when the wheel picks a prefecture.
    setProperty("turnedByWheel", true);
    QComboBox::wheelEvent(event);
    setProperty("turnedByWheel", false);
  }
};

// Without a highlighted node Space would start a type-ahead search for " ",
// which every node text begins with, and so highlight a node.
class KindTreeWidget : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space && currentItem() == nullptr) {
      event->accept();
      return;
    }
    QTreeWidget::keyPressEvent(event);
  }
};

// Rows of the area list have one fixed height.
class FixedRowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kAreaRowHeight};
  }
};

template <class Control>
Control* Place(QWidget* window, const QString& name) {
  auto* control = new Control(window);
  control->setObjectName(name);
  control->setGeometry(PlaceOf(name));
  return control;
}

// Enter presses the focused button, as on Windows.
QPushButton* PlaceButton(QWidget* window, const QString& name, const QString& caption) {
  auto* button = Place<QPushButton>(window, name);
  button->setText(caption);
  button->setAutoDefault(true);
  return button;
}

QToolButton* PlaceTreeButton(QWidget* window, const QString& name, const QString& caption, const QString& tip) {
  auto* button = Place<QToolButton>(window, name);
  button->setText(caption);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  // Tab reaches it; a click leaves the focus where it was.
  button->setFocusPolicy(Qt::TabFocus);
  button->setFont(WindowFont(20));
  return button;
}

// The highlighted row or node stays visible while the control has no focus,
// and the control with the focus shows it by its frame.
void ShowSelectionAndFocus(QWidget* view) {
  QPalette palette = view->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(palette);
  view->setStyleSheet(QStringLiteral("%1:focus { border: 2px solid palette(highlight); }")
                          .arg(QString::fromLatin1(view->metaObject()->className())));
}

}  // namespace

const std::vector<ControlPlace>& WindowLayout() {
  static const std::vector<ControlPlace> places = {
      {QStringLiteral("allAreasBox"), {11, 13, 102, 14}},
      {QStringLiteral("prefectureBox"), {138, 10, 125, 20}},
      {QStringLiteral("areaCountLabel"), {9, 31, 253, 14}},
      {QStringLiteral("areaList"), {8, 46, 255, 278}},
      {QStringLiteral("allKindsBox"), {272, 13, 145, 14}},
      {QStringLiteral("kindTree"), {269, 32, 315, 356}},
      {QStringLiteral("expandButton"), {553, 15, 15, 15}},
      {QStringLiteral("collapseButton"), {569, 15, 15, 15}},
      {QStringLiteral("optionsButton"), {430, 10, 110, 20}},
      {QStringLiteral("startButton"), {8, 329, 128, 29}},
      {QStringLiteral("clearButton"), {136, 329, 127, 29}},
      {QStringLiteral("cancelButton"), {8, 358, 255, 29}},
      {QStringLiteral("statusLabel"), {568, 391, 16, 12}},
      {QStringLiteral("progressBar"), {0, 405, kClientWidth, 16}},
      {QStringLiteral("refreshKindsButton"), {538, -5, 25, 17}},
      {QStringLiteral("refreshAreasButton"), {565, -5, 25, 17}},
  };
  return places;
}

QRect PlaceOf(const QString& name) {
  for (const ControlPlace& place : WindowLayout())
    if (place.name == name) return place.rect;
  return {};
}

const std::vector<QString>& TabOrder() {
  static const std::vector<QString> order = {
      QStringLiteral("allAreasBox"),  QStringLiteral("prefectureBox"), QStringLiteral("areaList"),
      QStringLiteral("allKindsBox"),  QStringLiteral("expandButton"),  QStringLiteral("collapseButton"),
      QStringLiteral("kindTree"),     QStringLiteral("startButton"),
      QStringLiteral("clearButton"),  QStringLiteral("cancelButton"),  QStringLiteral("optionsButton"),
      QStringLiteral("refreshKindsButton"), QStringLiteral("refreshAreasButton")};
  return order;
}

QString ProductTitle() { return QStringLiteral("コルベル 情報取得"); }

// バージョン情報 with the licences: F1, or the context menu of the window's free space, since the
// window's fixed layout has no room for a button.
void MainWindow::createAboutAction() {
  aboutAction = new QAction(QStringLiteral("バージョン情報とライセンス (&A)..."), this);
  aboutAction->setObjectName(QStringLiteral("aboutAction"));
  aboutAction->setShortcut(QKeySequence::HelpContents);
  aboutAction->setShortcutContext(Qt::WindowShortcut);
  addAction(aboutAction);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(aboutAction, &QAction::triggered, this, &MainWindow::onAboutTriggered);
}

void MainWindow::onAboutTriggered() {
  auto* dialog = new AboutDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void MainWindow::createWidgets() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(ProductTitle());
  setWindowIcon(ProgramIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  move(0, 0);
  setFont(WindowFont(12));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  createAreaControls();
  createKindControls();
  createRunControls();
  createAboutAction();
  const std::vector<QString>& order = TabOrder();
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    setTabOrder(findChild<QWidget*>(order[i]), findChild<QWidget*>(order[i + 1]));
  }
}

void MainWindow::createAreaControls() {
  allAreasBox = Place<QCheckBox>(this, QStringLiteral("allAreasBox"));
  allAreasBox->setText(QStringLiteral(" エリアの選択 : "));
  allAreasBox->setStyleSheet(kCaptionWithItsOwnBlank);

  prefectureBox = Place<FocusedWheelComboBox>(this, QStringLiteral("prefectureBox"));
  prefectureBox->setEditable(false);
  prefectureBox->setFocusPolicy(Qt::StrongFocus);
  // A list-style popup: the menu-style one of some styles ignores the 20 rows.
  prefectureBox->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  prefectureBox->setMaxVisibleItems(20);
  prefectureBox->addItem(AllPrefecturesItem());
  prefectureBox->addItems(PrefectureNames());
  prefectureBox->setCurrentIndex(0);

  areaCountLabel = Place<QLabel>(this, QStringLiteral("areaCountLabel"));

  areaList = Place<QListWidget>(this, QStringLiteral("areaList"));
  areaList->setFont(WindowFont(13));
  areaList->setSelectionMode(QAbstractItemView::SingleSelection);
  areaList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  areaList->setUniformItemSizes(true);
  areaList->setItemDelegate(new FixedRowHeightDelegate(areaList));
  ShowSelectionAndFocus(areaList);
  // The prefectures are there before the database is read.
  for (int number = 1; number <= kPrefectureCount; ++number) {
    auto* row = new QListWidgetItem(PrefectureNames()[number - 1], areaList);
    row->setData(kCodeRole, QByteArray::number(number));
    row->setCheckState(Qt::Unchecked);
  }
}

void MainWindow::createKindControls() {
  allKindsBox = Place<QCheckBox>(this, QStringLiteral("allKindsBox"));
  allKindsBox->setText(QStringLiteral(" ジャンル・業種の選択 :"));
  allKindsBox->setStyleSheet(kCaptionWithItsOwnBlank);

  kindTree = Place<KindTreeWidget>(this, QStringLiteral("kindTree"));
  kindTree->setFont(WindowFont(13));
  kindTree->setColumnCount(1);
  kindTree->setHeaderHidden(true);
  kindTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  kindTree->header()->setStretchLastSection(false);
  kindTree->setIndentation(15);
  kindTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  kindTree->setSelectionMode(QAbstractItemView::SingleSelection);
  kindTree->setUniformRowHeights(true);
  ShowSelectionAndFocus(kindTree);
  // Space must reach the list and the tree, not an input method.
  for (QWidget* view : {static_cast<QWidget*>(areaList), static_cast<QWidget*>(kindTree)}) {
    view->setAttribute(Qt::WA_InputMethodEnabled, false);
    view->installEventFilter(this);
  }

  expandButton = PlaceTreeButton(this, QStringLiteral("expandButton"), QStringLiteral("+"),
                                 QStringLiteral("すべてのジャンルを展開"));
  collapseButton = PlaceTreeButton(this, QStringLiteral("collapseButton"), QStringLiteral("-"),
                                   QStringLiteral("すべてのジャンルを折りたたむ"));
}

void MainWindow::createRunControls() {
  statusLabel = Place<QLabel>(this, QStringLiteral("statusLabel"));
  statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // On the window's Button background a label would draw in ButtonText, and
  // the red of an alert would never show.
  statusLabel->setForegroundRole(QPalette::WindowText);
  statusLabel->setText(QStringLiteral("\u3000\u3000"));

  startButton = PlaceButton(this, QStringLiteral("startButton"), QStringLiteral("取得開始 (&R)"));
  cancelButton = PlaceButton(this, QStringLiteral("cancelButton"), QStringLiteral("キャンセル (&C)"));
  cancelButton->setEnabled(false);
  clearButton = PlaceButton(this, QStringLiteral("clearButton"), QStringLiteral("クリア (&N)"));
  refreshKindsButton = PlaceButton(this, QStringLiteral("refreshKindsButton"), QStringLiteral("ｶﾃ"));
  refreshAreasButton = PlaceButton(this, QStringLiteral("refreshAreasButton"), QStringLiteral("ｴﾘｱ"));
  // Hidden and disabled unless a maintainer asks for them (KORVEL_MAINTENANCE=1).
  for (QPushButton* refresh : {refreshKindsButton, refreshAreasButton}) {
    refresh->setEnabled(MaintenanceModeRequested());
    refresh->setVisible(MaintenanceModeRequested());
  }

  // The run options, in the free space of the top row.
  optionsButton = PlaceButton(this, QStringLiteral("optionsButton"), QStringLiteral("オプション (&O)..."));

  progressBar = Place<QProgressBar>(this, QStringLiteral("progressBar"));
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  progressBar->setTextVisible(false);
}

void MainWindow::connectSignals() {
  // A check box's slot runs whenever its state changes, also from the
  // program; the prefecture box's runs only when the user picks an item.
  connect(allAreasBox, &QCheckBox::toggled, this, &MainWindow::onAllAreasToggled);
  connect(allKindsBox, &QCheckBox::toggled, this, &MainWindow::onAllKindsToggled);
  connect(prefectureBox, &QComboBox::activated, this, &MainWindow::onPrefectureActivated);
  connect(kindTree, &QTreeWidget::itemChanged, this, &MainWindow::onKindChanged);
  connect(areaList, &QListWidget::itemChanged, this, &MainWindow::showAreaCounts);
  connect(expandButton, &QToolButton::clicked, this, &MainWindow::onExpandClicked);
  connect(collapseButton, &QToolButton::clicked, this, &MainWindow::onCollapseClicked);
  connect(optionsButton, &QPushButton::clicked, this, &MainWindow::onOptionsClicked);
  connect(startButton, &QPushButton::clicked, this, &MainWindow::onStartClicked);
  connect(cancelButton, &QPushButton::clicked, this, &MainWindow::onCancelClicked);
  connect(clearButton, &QPushButton::clicked, this, &MainWindow::onClearClicked);
  connect(refreshKindsButton, &QPushButton::clicked, this, &MainWindow::onRefreshKindsClicked);
  connect(refreshAreasButton, &QPushButton::clicked, this, &MainWindow::onRefreshAreasClicked);

  connect(controller_, &RunController::progressChanged, this, &MainWindow::onRunProgress);
  connect(controller_, &RunController::statusChanged, this, &MainWindow::onRunStatus);
  connect(controller_, &RunController::runEnded, this, &MainWindow::onRunEnded);
  connect(controller_, &RunController::refreshStatusChanged, this, &MainWindow::onRefreshStatus);
  connect(controller_, &RunController::refreshEnded, this, &MainWindow::onRefreshEnded);
}

void MainWindow::setStatusText(const QString& text, bool alert) {
  run_status_.reset();
  showStatusText(text, alert);
}

void MainWindow::drawRunStatus() {
  if (!run_status_) return;
  const int room = width() - (kClientWidth - kStatusRightEdge) - kStatusLeftMargin;
  showStatusText(FitStatusLine(*run_status_, QFontMetrics(statusLabel->font()), room), run_status_->wait.has_value());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  drawRunStatus();
}

void MainWindow::showStatusText(const QString& text, bool alert) {
  QPalette palette = statusLabel->palette();
  palette.setColor(QPalette::WindowText, alert ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
  statusLabel->setPalette(palette);
  statusLabel->setText(text);
  // Only the width follows the text: a taller label would reach over the
  // progress bar, and its repaints would stand in for the bar's own.
  const QRect place = PlaceOf(QStringLiteral("statusLabel"));
  const int right_edge = this->width() - (kClientWidth - kStatusRightEdge);
  const int width = std::min(std::max(statusLabel->sizeHint().width(), 1), right_edge);
  statusLabel->setGeometry(right_edge - width, place.y(), width, place.height());
}

}  // namespace korvel::app
