// The window's fixed layout: components, places, captions, tab order, initial
// states, and the wiring of their events to the handlers.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

#include "app/category_tree_view.h"
#include "app/maintenance_commands.h"
#include "app/prefectures.h"
#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/window_font.h"

namespace korvel::app {
namespace {

constexpr int kClientWidth = 592;
constexpr int kClientHeight = 421;
constexpr int kStatusRightEdge = 584;
constexpr int kStatusTop = 391;
constexpr int kStatusHeight = 12;
constexpr int kAreaRowHeight = 16;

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
    QComboBox::wheelEvent(event);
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
Control* Place(QWidget* window, const char* name, int x, int y, int width, int height) {
  auto* control = new Control(window);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(x, y, width, height);
  return control;
}

QPushButton* PlaceButton(QWidget* window, const char* name, const QString& caption, int x, int y, int width,
                         int height) {
  auto* button = Place<QPushButton>(window, name, x, y, width, height);
  button->setText(caption);
  button->setAutoDefault(false);
  return button;
}

QToolButton* PlaceSpeedButton(QWidget* window, const char* name, const QString& caption, int tag, int x, int y) {
  auto* button = Place<QToolButton>(window, name, x, y, 15, 15);
  button->setText(caption);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFont(WindowFont(20));
  button->setProperty("Tag", tag);
  return button;
}

// The highlighted row or node stays visible while the control has no focus.
void KeepSelectionVisible(QWidget* view) {
  QPalette palette = view->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(palette);
}

}  // namespace

QString ProductTitle() { return QStringLiteral("コルベル 情報取得"); }

void MainWindow::CreateComponents() {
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

  lblStatus = Place<QLabel>(this, "lblStatus", 568, kStatusTop, 16, kStatusHeight);
  lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // On the window's Button background a label would draw in ButtonText, and
  // the red of the failed-pages note would never show.
  lblStatus->setForegroundRole(QPalette::WindowText);
  lblStatus->setText(QStringLiteral("\u3000\u3000"));

  btnAction = PlaceButton(this, "btnAction", QStringLiteral("取得開始 (&R)"), 8, 329, 128, 29);
  btnCancel = PlaceButton(this, "btnCancel", QStringLiteral("キャンセル (&C)"), 8, 358, 255, 29);
  btnCancel->setEnabled(false);
  btnClear = PlaceButton(this, "btnClear", QStringLiteral("クリア (&N)"), 136, 329, 127, 29);
  btnGetCtgr = PlaceButton(this, "btnGetCtgr", QStringLiteral("ｶﾃ"), 538, -5, 25, 17);
  btnGetAreas = PlaceButton(this, "btnGetAreas", QStringLiteral("ｴﾘｱ"), 565, -5, 25, 17);
  // Hidden and disabled unless a maintainer asks for them (KORVEL_MAINTENANCE=1).
  const bool maintenance_mode = MaintenanceModeRequested();
  for (QPushButton* maintenance : {btnGetCtgr, btnGetAreas}) {
    maintenance->setEnabled(maintenance_mode);
    maintenance->setVisible(maintenance_mode);
  }

  cmbArea = Place<FocusedWheelComboBox>(this, "cmbArea", 138, 10, 125, 20);
  cmbArea->setEditable(false);
  cmbArea->setFocusPolicy(Qt::StrongFocus);
  // A list-style popup: the menu-style one of some styles ignores the 20 rows.
  cmbArea->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  cmbArea->setMaxVisibleItems(20);
  cmbArea->addItem(AllPrefecturesItem());
  cmbArea->addItems(PrefectureNames());
  cmbArea->setCurrentIndex(0);

  chkAllKinds = Place<QCheckBox>(this, "chkAllKinds", 272, 13, 145, 14);
  chkAllKinds->setText(QStringLiteral(" ジャンル・業種の選択 :"));
  chkArea = Place<QCheckBox>(this, "chkArea", 11, 13, 102, 14);
  chkArea->setText(QStringLiteral(" エリアの選択 : "));
  // The captions begin with a blank of their own; Qt's default gap on top of it
  // would push the end of " ジャンル・業種の選択 :" out of its 145 pixels.
  for (QCheckBox* box : {chkAllKinds, chkArea}) box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 1px; }"));

  lstArea = Place<QListWidget>(this, "lstArea", 8, 32, 255, 292);
  lstArea->setFont(WindowFont(13));
  lstArea->setSelectionMode(QAbstractItemView::SingleSelection);
  lstArea->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstArea->setUniformItemSizes(true);
  lstArea->setItemDelegate(new FixedRowHeightDelegate(lstArea));
  lstArea->setAttribute(Qt::WA_InputMethodEnabled, false);
  lstArea->installEventFilter(this);
  KeepSelectionVisible(lstArea);
  for (const QString& name : PrefectureNames()) {
    auto* row = new QListWidgetItem(name, lstArea);
    row->setCheckState(Qt::Unchecked);
  }

  TreeView = Place<TCategoryTreeView>(this, "TreeView", 269, 32, 315, 356);
  TreeView->setFont(WindowFont(13));
  TreeView->setColumnCount(1);
  TreeView->setHeaderHidden(true);
  TreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TreeView->header()->setStretchLastSection(false);
  TreeView->setIndentation(15);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeView->setUniformRowHeights(true);
  TreeView->setMouseTracking(true);
  TreeView->setAttribute(Qt::WA_InputMethodEnabled, false);
  KeepSelectionVisible(TreeView);

  spbExpand = PlaceSpeedButton(this, "spbExpand", QStringLiteral("-"), 1, 569, 15);
  spbCollapse = PlaceSpeedButton(this, "spbCollapse", QStringLiteral("+"), 2, 553, 15);
  // The run options, in the free space of the top row; a push button with an
  // accelerator, reached by Tab after the cancel button.
  btnOptions = PlaceButton(this, "btnOptions", QStringLiteral("オプション (&O)..."), 430, 10, 110, 20);

  prgBar = Place<QProgressBar>(this, "prgBar", 0, 405, kClientWidth, 16);
  prgBar->setRange(0, 100);
  prgBar->setValue(0);
  prgBar->setTextVisible(false);

  // Tab order of the controls that take the focus (the progress bar never does).
  const QList<QWidget*> tab_order = {chkArea,   cmbArea,  lstArea,   chkAllKinds, TreeView,   btnAction,
                                     btnClear,  btnCancel, btnOptions, btnGetCtgr, btnGetAreas};
  for (qsizetype i = 0; i + 1 < tab_order.size(); ++i) setTabOrder(tab_order[i], tab_order[i + 1]);

  saveDlg.Title = QStringLiteral("取得情報の保存先を指定してください");
  saveDlg.Filter = QStringLiteral("CSVファイル (*.csv)|*.csv");
  saveDlg.DefaultExt = QStringLiteral("csv");
  saveDlg.OverwritePrompt = true;
  saveDlg.HideReadOnly = true;
  saveDlg.EnableSizing = true;
}

void MainWindow::ConnectHandlers() {
  // A check box's click handler runs whenever its state changes, also from the
  // program; the prefecture box's runs only when the user picks an item.
  connect(chkArea, &QCheckBox::toggled, this, [this] { Guarded([this] { chkAreaClick(); }); });
  connect(chkAllKinds, &QCheckBox::toggled, this, [this] { Guarded([this] { chkAllKindsClick(); }); });
  connect(cmbArea, &QComboBox::activated, this, [this] { Guarded([this] { cmbAreaClick(); }); });

  connect(TreeView, &TCategoryTreeView::MouseMoved, this, [this](int x, int y) { TreeViewMouseMove(x, y); });
  connect(TreeView, &TCategoryTreeView::MouseButtonHandled, this, [this] { TreeViewMouseDown(); });
  connect(TreeView, &TCategoryTreeView::KeyUp, this, [this](int key) { TreeViewKeyUp(key); });
  connect(TreeView, &TCategoryTreeView::Entered, this, [this] { TreeViewEnter(); });
  for (QToolButton* button : {spbExpand, spbCollapse}) {
    connect(button, &QToolButton::clicked, this, [this, button] { spbExpandClick(button); });
  }

  connect(btnOptions, &QPushButton::clicked, this, [this] { Guarded([this] { btnOptionsClick(); }); });
  connect(btnAction, &QPushButton::clicked, this, [this] { Guarded([this] { btnActionClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelClick(btnCancel); }); });
  connect(btnClear, &QPushButton::clicked, this, [this] { Guarded([this] { btnClearClick(); }); });
  connect(btnGetCtgr, &QPushButton::clicked, this, [this] { Guarded([this] { btnGetCtgrClick(); }); });
  connect(btnGetAreas, &QPushButton::clicked, this, [this] { Guarded([this] { btnGetAreasClick(); }); });
}

void MainWindow::SetStatusText(const QString& text) {
  lblStatus->setText(text);
  // Only the width follows the text: a taller label would reach over the
  // progress bar, and its repaints would stand in for the bar's own.
  const int width = std::max(lblStatus->sizeHint().width(), 1);
  lblStatus->setGeometry(kStatusRightEdge - width, kStatusTop, width, kStatusHeight);
}

}  // namespace korvel::app
