// The category tree: building, check propagation, mouse and Space toggles,
// the select-all box and the expand/collapse buttons.
#include <QCheckBox>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/main_window.h"
#include "common/encoding.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

// Toggles a node as a user would, through real mouse events at its check box. The node must have a
// row on screen, so tests that reach kinds this way expand the tree first. A second call on the
// same index undoes the first, which the step lists rely on.
void ClickCheckBox(MainWindow& window, int index) {
  QTreeWidgetItem* node = Node(window, index);
  const QPoint at = CheckBoxPoint(Ui(window).kindTree, node);
  // An item view takes mouse input on its viewport, and the point is in viewport coordinates, so
  // the events go there and not to the tree widget itself.
  QTest::mouseMove(Ui(window).kindTree->viewport(), at);
  QTest::mouseClick(Ui(window).kindTree->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// Each test builds its own folder, desktop and window, in that order, so no ticks carry over from
// one to the next. Nodes are numbered from the top down, a genre before its kinds: in the default
// tree, genre 0 holds kinds 1 and 2, genre 3 holds kinds 4 to 6, and genre 7 has none. NodeMarks
// gives one digit per node in that order, and a part-ticked genre counts as 0.
class CategoryTreeTest : public QObject {
  Q_OBJECT

 private slots:
  void buildsTwoLevelsWithCodesAsNodeData() {
    // The row order matters: 9999 comes before any genre and so has no parent, while 0011 follows
    // 001 and lands under it. The four rows make three top nodes and one child.
    ProgramFolder folder(ProgramFolder::Database::Present,
                         {{"9999", "迷子"}, {"001", "グルメ"}, {"0011", "ラーメン"}, {"002", "買い物"}});
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QTreeWidget* tree = Ui(*window).kindTree;
    // A kind before the first genre stands at the top on its own.
    QCOMPARE(tree->topLevelItemCount(), 3);
    // The tree shows each name after a blank, which the picker's nodes below must not carry.
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral(" 迷子"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral(" ラーメン"));
    QCOMPARE(tree->topLevelItem(1)->child(0)->data(0, kCodeRole).toByteArray(), QByteArray("0011"));
    QCOMPARE(tree->topLevelItem(2)->data(0, kCodeRole).toByteArray(), QByteArray("002"));
    QCOMPARE(NodeMarks(*window), QStringLiteral("0000"));
    // A kind without a genre is accepted quietly: opening the window shows no message.
    QVERIFY(desktop.shown.empty());

    // What a run reads of the tree: level, genre name, own name and code, without the display blank.
    const std::vector<korvel::CategoryNode> nodes = Ui(*window).kindPicker->nodes();
    QCOMPARE(nodes.size(), std::size_t{4});
    QCOMPARE(nodes[0].level, 0);
    QCOMPARE(nodes[2].level, 1);
    QCOMPARE(nodes[2].parent_text, "グルメ");
    QCOMPARE(nodes[2].text, "ラーメン");
    QCOMPARE(nodes[2].code, std::string("0011"));
    QVERIFY(nodes[3].parent_text.empty());
  }

  // Steps: a node index clicks that node's check box; "all" clicks allKindsBox.
  void userTogglesPropagate_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<bool>("allKindsBox");
    QTest::newRow("genre checks all its kinds") << "3" << "00011110" << false;
    // Genre 3 ticks 4, 5 and 6; taking 5 away leaves 4 and 6, and the genre no longer counts as
    // ticked, so the marks go from 00011110 to 00001010.
    QTest::newRow("unchecking one kind unchecks the genre") << "3 5" << "00001010" << false;
    QTest::newRow("checking that kind again checks the genre") << "3 5 5" << "00011110" << false;
    QTest::newRow("last kind checked checks the genre") << "4 5 6" << "00011110" << false;
    QTest::newRow("unchecking a genre unchecks its kinds") << "4 5 3 3" << "00000000" << false;
    QTest::newRow("genre without kinds changes nothing else") << "7" << "00000001" << false;
    // Genre 7 stays 0 here. Had the select-all box's own handler run when the box turned on, it
    // would have ticked that node too and given 11111111.
    QTest::newRow("every kind by hand turns allKindsBox on, not its handler") << "1 2 4 5 6" << "11111110" << true;
    QTest::newRow("unchecking a kind turns allKindsBox off") << "1 2 4 5 6 1" << "00111110" << false;
    QTest::newRow("allKindsBox checks every node") << "all" << "11111111" << true;
    // Genre 7 has no kinds, yet unticking it turns the box off, although the row above with the
    // same marks but for kind 1 had it on. What the box shows depends on the last change, not on
    // the marks alone.
    QTest::newRow("unchecked empty genre turns allKindsBox off") << "all 7" << "11111110" << false;
    QTest::newRow("checking the empty genre again turns allKindsBox on") << "all 7 7" << "11111111" << true;
  }
  void userTogglesPropagate() {
    QFETCH(QString, steps);
    QFETCH(QString, marks);
    QFETCH(bool, allKindsBox);
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    Ui(*window).kindTree->expandAll();
    // Steps run in order on one window. "all" is tested first because toInt gives 0 for a word,
    // which would click node 0 instead.
    for (const QString& step : steps.split(QLatin1Char(' '))) {
      if (step == QLatin1String("all")) {
        // A check box answers only over its indicator and text, so the click is aimed near the
        // left edge; the centre could miss when the widget is wider than its text.
        QTest::mouseClick(Ui(*window).allKindsBox, Qt::LeftButton, {}, QPoint(5, 7));
      } else {
        ClickCheckBox(*window, step.toInt());
      }
    }
    QCOMPARE(NodeMarks(*window), marks);
    QCOMPARE(Ui(*window).allKindsBox->isChecked(), allKindsBox);
  }

  // With every genre closed, each genre's own box tells whether its kinds hold
  // ticks: ticked for all, part-ticked for some. Steps toggle nodes by index.
  void closedGenresShowTheirTicks_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("genres");  // the check states of genres 0, 3 and 7
    QTest::addColumn<QString>("marks");
    // Plain ints, so that the states fit the QList<int> column.
    constexpr int off = Qt::Unchecked, part = Qt::PartiallyChecked, on = Qt::Checked;
    QTest::newRow("one kind") << "1" << QList<int>{part, off, off} << "01000000";
    QTest::newRow("every kind") << "4 5 6" << QList<int>{off, on, off} << "00011110";
    QTest::newRow("a kind ticked and unticked") << "4 4" << QList<int>{off, off, off} << "00000000";
    QTest::newRow("one kind unticked from a whole genre") << "3 5" << QList<int>{off, part, off} << "00001010";
    // Ticking 4 leaves genre 3 part-ticked, which Checked reads as not ticked. The second step
    // therefore ticks it, and 5 and 6 follow.
    QTest::newRow("a part-ticked genre toggled ticks its kinds") << "4 3" << QList<int>{off, on, off} << "00011110";
    QTest::newRow("kinds in two genres") << "2 6" << QList<int>{part, part, off} << "00100010";
  }
  void closedGenresShowTheirTicks() {
    QFETCH(QString, steps);
    QFETCH(QList<int>, genres);
    QFETCH(QString, marks);
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    // Kinds in a closed genre have no row to click, so the steps below change the items directly.
    Ui(*window).kindTree->collapseAll();
    for (const QString& step : steps.split(QLatin1Char(' '))) {
      QTreeWidgetItem* node = Node(*window, step.toInt());
      Toggle(node, !Checked(node));
    }
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE((QList<int>{Node(*window, 0)->checkState(0), Node(*window, 3)->checkState(0), Node(*window, 7)->checkState(0)}),
             genres);
    QCOMPARE(NodeMarks(*window), marks);
    // Ticking a hidden kind must not open its genre.
    QVERIFY(!Node(*window, 0)->isExpanded() && !Node(*window, 3)->isExpanded());
  }

  // Kinds kept in the settings show on their closed genre at the next start.
  void keptKindsShowOnTheirGenre() {
    ProgramFolder folder;
    // Category holds one digit per node in NodeMarks order, here kind 2 alone. It is written
    // before the window opens, as the settings are read at the start. The genre's own digit is 0,
    // so its part tick has to come from its kinds.
    folder.WriteSettings("[Config]\nCategory=00100000\n");
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QCOMPARE(Node(*window, 0)->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(Node(*window, 3)->checkState(0), Qt::Unchecked);
    QCOMPARE(NodeMarks(*window), QStringLiteral("00100000"));
  }

  void pressOnLabelChangesNothing() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    Ui(*window).kindTree->expandAll();
    // One tick set beforehand shows that the label press neither adds a tick nor clears one; it
    // only moves the highlight to node 3.
    ClickCheckBox(*window, 1);
    const QPoint label = LabelPoint(Ui(*window).kindTree, Node(*window, 3));
    QTest::mouseMove(Ui(*window).kindTree->viewport(), label);
    QTest::mouseClick(Ui(*window).kindTree->viewport(), Qt::LeftButton, {}, label);
    QCOMPARE(NodeMarks(*window), QStringLiteral("01000000"));
    QCOMPARE(CurrentNodeIndex(*window), 3);
    QVERIFY(!Ui(*window).allKindsBox->isChecked());
  }

  void spaceAppliesToHighlightedNode_data() {
    QTest::addColumn<int>("highlighted");
    QTest::addColumn<QString>("marks");
    // -1 stands for no current node, both as input and in what CurrentNodeIndex gives back, so
    // Space must not pick a node by itself.
    QTest::newRow("no highlighted node") << -1 << "00000000";
    QTest::newRow("genre") << 3 << "00011110";
    QTest::newRow("kind") << 2 << "00100000";
  }
  void spaceAppliesToHighlightedNode() {
    QFETCH(int, highlighted);
    QFETCH(QString, marks);
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    if (highlighted >= 0) {
      Ui(*window).kindTree->setCurrentItem(Node(*window, highlighted));
    } else {
      // Cleared explicitly, so that the row does not depend on what is current after opening.
      Ui(*window).kindTree->setCurrentItem(nullptr);
    }
    QTest::keyClick(Ui(*window).kindTree, Qt::Key_Space);
    QCOMPARE(NodeMarks(*window), marks);
    QCOMPARE(CurrentNodeIndex(*window), highlighted);
  }

  // The marks of genre 0 go 111, then 010 when Space unticks kind 2, then 111 again, since its
  // last missing kind is back.
  void spaceTwiceOnKindRestoresGenre() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    Ui(*window).kindTree->setCurrentItem(Node(*window, 0));
    QTest::keyClick(Ui(*window).kindTree, Qt::Key_Space);
    Ui(*window).kindTree->setCurrentItem(Node(*window, 2));
    QTest::keyClick(Ui(*window).kindTree, Qt::Key_Space);
    QCOMPARE(NodeMarks(*window), QStringLiteral("01000000"));
    QTest::keyClick(Ui(*window).kindTree, Qt::Key_Space);
    QCOMPARE(NodeMarks(*window), QStringLiteral("11100000"));
  }

  // A change that reaches the tree through its model (keyboard, accessibility)
  // spreads like a click: the window follows itemChanged, not the mouse.
  void changesThroughTheModelPropagate() {
    ProgramFolder folder;
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    // With kind 1 alone the genre is incomplete; kind 2 completes it, giving 111. Kinds 4 to 6 are
    // still off, so the select-all box stays off.
    Toggle(Node(*window, 1), true);
    Toggle(Node(*window, 2), true);
    QCOMPARE(NodeMarks(*window), QStringLiteral("11100000"));
    QVERIFY(!Ui(*window).allKindsBox->isChecked());
  }

  void expandAndCollapseButtons_data() {
    QTest::addColumn<bool>("emptyTree");
    QTest::addColumn<QString>("button");
    QTest::newRow("+ on a full tree") << false << "expandButton";
    QTest::newRow("- on a full tree") << false << "collapseButton";
    QTest::newRow("+ on an empty tree") << true << "expandButton";
    QTest::newRow("- on an empty tree") << true << "collapseButton";
  }
  void expandAndCollapseButtons() {
    QFETCH(bool, emptyTree);
    QFETCH(QString, button);
    ProgramFolder folder(ProgramFolder::Database::Present,
                         emptyTree ? std::vector<CategoryRow>{} : SmallCategoryTree());
    RecordingDesktop desktop;
    auto window = OpenWindow(desktop);
    QTreeWidget* tree = Ui(*window).kindTree;
    // Starts from open genres, the last node highlighted and the view scrolled down, so the checks
    // after the press see the button close the genres and bring highlight and scroll back to the
    // top.
    if (!emptyTree) {
      tree->expandAll();
      Ui(*window).kindTree->setCurrentItem(Node(*window, 7));
      tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    }
    auto* pressed = window->findChild<QToolButton*>(button);
    QVERIFY(pressed != nullptr);
    // "+" expands and "-" collapses, as in every other tree, and each says so.
    QCOMPARE(pressed->text(), button == QLatin1String("expandButton") ? QStringLiteral("+") : QStringLiteral("-"));
    QVERIFY(!pressed->toolTip().isEmpty());
    QTest::mouseClick(pressed, Qt::LeftButton);

    // With no nodes there is nothing to highlight, and the press must leave it so. The return
    // comes before the lookups by index, which need nodes 0, 3 and 7.
    if (emptyTree) {
      QCOMPARE(tree->topLevelItemCount(), 0);
      QCOMPARE(tree->currentItem(), nullptr);
      return;
    }
    const bool expand = button == QLatin1String("expandButton");
    // Genre 7 is left out, as it has no kinds to open.
    for (int genre : {0, 3}) QCOMPARE(Node(*window, genre)->isExpanded(), expand);
    QCOMPARE(CurrentNodeIndex(*window), 0);
    QCOMPARE(tree->verticalScrollBar()->value(), 0);
    QCOMPARE(NodeMarks(*window), QStringLiteral("00000000"));
  }
};

// Supplies main with an application object and runs the private slots, feeding each one the rows
// of its _data partner. The moc file is included because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_MAIN(CategoryTreeTest)
#include "category_tree_test.moc"
