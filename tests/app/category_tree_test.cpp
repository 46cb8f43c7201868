// The category tree: building, check propagation, mouse and Space toggles,
// the select-all box and the expand/collapse buttons.
#include <QCheckBox>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/category_tree_view.h"
#include "common/encoding.h"
#include "window_fixture.h"

using namespace korvel::app;
using namespace korvel::app::testing;

namespace {

void ClickCheckBox(MainWindow& window, int index) {
  QTreeWidgetItem* node = Node(window, index);
  const QPoint at = CheckBoxPoint(window.TreeView, node);
  QTest::mouseMove(window.TreeView->viewport(), at);
  QTest::mouseClick(window.TreeView->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class CategoryTreeTest : public QObject {
  Q_OBJECT

 private slots:
  void buildsTwoLevelsWithCodesAsNodeData() {
    ProgramFolder folder(ProgramFolder::Database::Present,
                         {{"9999", "迷子"}, {"001", "グルメ"}, {"0011", "ラーメン"}, {"002", "買い物"}});
    MessageBoxes boxes;
    auto window = OpenWindow();
    QTreeWidget* tree = window->TreeView;
    // A kind before the first genre stands at the top on its own.
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral(" 迷子"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral(" ラーメン"));
    QCOMPARE(tree->topLevelItem(1)->child(0)->data(0, kCategoryCodeRole).toByteArray(), QByteArray("0011"));
    QCOMPARE(tree->topLevelItem(2)->data(0, kCategoryCodeRole).toByteArray(), QByteArray("002"));
    QCOMPARE(NodeMarks(*window), QStringLiteral("0000"));
    QVERIFY(boxes.shown.empty());

    // What a run reads of the tree: level, genre text, own text and code, in cp932.
    const std::vector<korvel::CategoryNode> nodes = window->CategoryTreeNodes();
    QCOMPARE(nodes.size(), std::size_t{4});
    QCOMPARE(nodes[0].level, 0);
    QCOMPARE(nodes[2].level, 1);
    QCOMPARE(nodes[2].parent_text, korvel::Utf8ToCp932(" グルメ"));
    QCOMPARE(nodes[2].text, korvel::Utf8ToCp932(" ラーメン"));
    QCOMPARE(nodes[2].code, std::string("0011"));
    QVERIFY(nodes[3].parent_text.empty());
  }

  // Steps: a node index clicks that node's check box; "all" clicks chkAllKinds.
  void userTogglesPropagate_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<bool>("chkAllKinds");
    QTest::newRow("genre checks all its kinds") << "3" << "00011110" << false;
    QTest::newRow("unchecking one kind unchecks the genre") << "3 5" << "00001010" << false;
    QTest::newRow("checking that kind again checks the genre") << "3 5 5" << "00011110" << false;
    QTest::newRow("last kind checked checks the genre") << "4 5 6" << "00011110" << false;
    QTest::newRow("unchecking a genre unchecks its kinds") << "4 5 3 3" << "00000000" << false;
    QTest::newRow("genre without kinds changes nothing else") << "7" << "00000001" << false;
    QTest::newRow("every kind by hand turns chkAllKinds on, not its handler") << "1 2 4 5 6" << "11111110" << true;
    QTest::newRow("unchecking a kind turns chkAllKinds off") << "1 2 4 5 6 1" << "00111110" << false;
    QTest::newRow("chkAllKinds checks every node") << "all" << "11111111" << true;
    QTest::newRow("unchecked empty genre turns chkAllKinds off") << "all 7" << "11111110" << false;
    QTest::newRow("checking the empty genre again turns chkAllKinds on") << "all 7 7" << "11111111" << true;
  }
  void userTogglesPropagate() {
    QFETCH(QString, steps);
    QFETCH(QString, marks);
    QFETCH(bool, chkAllKinds);
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    window->TreeView->expandAll();
    for (const QString& step : steps.split(QLatin1Char(' '))) {
      if (step == QLatin1String("all")) {
        QTest::mouseClick(window->chkAllKinds, Qt::LeftButton, {}, QPoint(5, 7));
      } else {
        ClickCheckBox(*window, step.toInt());
      }
    }
    QCOMPARE(NodeMarks(*window), marks);
    QCOMPARE(window->chkAllKinds->isChecked(), chkAllKinds);
  }

  void pressOnLabelChangesNothing() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    window->TreeView->expandAll();
    ClickCheckBox(*window, 1);
    const QPoint label = LabelPoint(window->TreeView, Node(*window, 3));
    QTest::mouseMove(window->TreeView->viewport(), label);
    QTest::mouseClick(window->TreeView->viewport(), Qt::LeftButton, {}, label);
    QCOMPARE(NodeMarks(*window), QStringLiteral("01000000"));
    QCOMPARE(CurrentNodeIndex(*window), 3);
    QVERIFY(!window->chkAllKinds->isChecked());
  }

  void spaceAppliesToHighlightedNode_data() {
    QTest::addColumn<int>("highlighted");
    QTest::addColumn<QString>("marks");
    QTest::newRow("no highlighted node") << -1 << "00000000";
    QTest::newRow("genre") << 3 << "00011110";
    QTest::newRow("kind") << 2 << "00100000";
  }
  void spaceAppliesToHighlightedNode() {
    QFETCH(int, highlighted);
    QFETCH(QString, marks);
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    if (highlighted >= 0) {
      window->HighlightNode(Node(*window, highlighted));
    } else {
      window->TreeView->setCurrentItem(nullptr);
    }
    QTest::keyClick(window->TreeView, Qt::Key_Space);
    QCOMPARE(NodeMarks(*window), marks);
    QCOMPARE(CurrentNodeIndex(*window), highlighted);
  }

  void spaceTwiceOnKindRestoresGenre() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    window->HighlightNode(Node(*window, 0));
    QTest::keyClick(window->TreeView, Qt::Key_Space);
    window->HighlightNode(Node(*window, 2));
    QTest::keyClick(window->TreeView, Qt::Key_Space);
    QCOMPARE(NodeMarks(*window), QStringLiteral("01000000"));
    QTest::keyClick(window->TreeView, Qt::Key_Space);
    QCOMPARE(NodeMarks(*window), QStringLiteral("11100000"));
  }

  void programChangesDoNotReenterHandlers() {
    ProgramFolder folder;
    MessageBoxes boxes;
    auto window = OpenWindow();
    window->SetNodeChecked(Node(*window, 1), true);
    window->SetNodeChecked(Node(*window, 2), true);
    // Setting flags from the program neither propagates nor moves chkAllKinds.
    QCOMPARE(NodeMarks(*window), QStringLiteral("01100000"));
    QVERIFY(!window->chkAllKinds->isChecked());
  }

  void expandAndCollapseButtons_data() {
    QTest::addColumn<bool>("emptyTree");
    QTest::addColumn<QString>("button");
    QTest::newRow("- on a full tree") << false << "spbExpand";
    QTest::newRow("+ on a full tree") << false << "spbCollapse";
    QTest::newRow("- on an empty tree") << true << "spbExpand";
    QTest::newRow("+ on an empty tree") << true << "spbCollapse";
  }
  void expandAndCollapseButtons() {
    QFETCH(bool, emptyTree);
    QFETCH(QString, button);
    ProgramFolder folder(ProgramFolder::Database::Present,
                         emptyTree ? std::vector<CategoryRow>{} : SmallCategoryTree());
    MessageBoxes boxes;
    auto window = OpenWindow();
    QTreeWidget* tree = window->TreeView;
    if (!emptyTree) {
      tree->expandAll();
      window->HighlightNode(Node(*window, 7));
      tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    }
    auto* pressed = window->findChild<QToolButton*>(button);
    QVERIFY(pressed != nullptr);
    QTest::mouseClick(pressed, Qt::LeftButton);

    if (emptyTree) {
      QCOMPARE(tree->topLevelItemCount(), 0);
      QCOMPARE(tree->currentItem(), nullptr);
      return;
    }
    const bool expand = button == QLatin1String("spbExpand");
    for (int genre : {0, 3}) QCOMPARE(Node(*window, genre)->isExpanded(), expand);
    QCOMPARE(CurrentNodeIndex(*window), 0);
    QCOMPARE(tree->verticalScrollBar()->value(), 0);
    QCOMPARE(NodeMarks(*window), QStringLiteral("00000000"));
  }
};

QTEST_MAIN(CategoryTreeTest)
#include "category_tree_test.moc"
