// Every control of the window and of the options dialog is reached by Tab, the
// genre buttons work from the keyboard, and the dialog's boxes and buttons
// have Alt shortcuts of their own.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/options_dialog.h"
#include "app/window_settings.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

bool IsControl(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QAbstractItemView*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The named controls a user can use now (Qt's own parts, such as a spin box's edit, aside).
QList<QWidget*> UsableControls(QWidget& top) {
  QList<QWidget*> controls;
  for (QWidget* widget : top.findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) continue;
    if (IsControl(widget) && widget->isVisibleTo(&top) && widget->isEnabled()) controls << widget;
  }
  return controls;
}

// Names of the usable controls that Tab never reaches.
QStringList NotReachedByTab(QWidget& top) {
  QSet<QWidget*> chain;
  QWidget* widget = &top;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) chain.insert(widget);
    widget = widget->nextInFocusChain();
  } while (widget != &top);
  QStringList missing;
  for (QWidget* control : UsableControls(top))
    if (!chain.contains(control)) missing << control->objectName();
  return missing;
}

const QRegularExpression kMnemonic(QStringLiteral("\\(&([A-Z])\\)"));

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void windowControlsReachedByTab() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QVERIFY(UsableControls(*window).contains(Ui(*window).expandButton));
    QCOMPARE(NotReachedByTab(*window), QStringList());
  }

  // Space on the focused 「+」 expands every genre, on 「-」 collapses them; either
  // leaves the focus in the tree, as a click does.
  void genreButtonsByKeyboard() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QTreeWidget* tree = Ui(*window).kindTree;
    auto expanded = [tree] {
      int count = 0;
      for (int i = 0; i < tree->topLevelItemCount(); ++i) count += tree->topLevelItem(i)->isExpanded() ? 1 : 0;
      return count;
    };
    QApplication::setActiveWindow(window.get());
    Ui(*window).allKindsBox->setFocus();
    QTRY_VERIFY(Ui(*window).allKindsBox->hasFocus());
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Ui(*window).expandButton);
    QTest::keyClick(Ui(*window).expandButton, Qt::Key_Space);
    QCOMPARE(expanded(), tree->topLevelItemCount());
    QCOMPARE(QApplication::focusWidget(), tree);
    QTest::keyClick(window.get(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Ui(*window).collapseButton);
    QTest::keyClick(Ui(*window).collapseButton, Qt::Key_Space);
    QCOMPARE(expanded(), 0);
    QCOMPARE(QApplication::focusWidget(), tree);
  }

  void optionsControlsReachedByTab() {
    OptionsDialog dialog(korvel::RunOptions{}, korvel::SavedConnection{}, nullptr);
    dialog.show();
    QCOMPARE(NotReachedByTab(dialog), QStringList());
  }

  // Each box and button but the default one has its (&X), each letter once.
  void optionsHaveMnemonics() {
    OptionsDialog dialog(korvel::RunOptions{}, korvel::SavedConnection{}, nullptr);
    QStringList letters;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
      const auto* push = qobject_cast<QPushButton*>(button);
      if (push != nullptr && push->isDefault()) continue;
      const QRegularExpressionMatch match = kMnemonic.match(button->text());
      QVERIFY2(match.hasMatch(), qPrintable(button->objectName() + QLatin1Char(' ') + button->text()));
      letters << match.captured(1);
    }
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      const QRegularExpressionMatch match = kMnemonic.match(label->text());
      if (match.hasMatch()) letters << match.captured(1);
    }
    QVERIFY(letters.size() >= 10);
    QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
