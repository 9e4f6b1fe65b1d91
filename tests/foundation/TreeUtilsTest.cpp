/*
 * Checks two operations that start at the focused node of a data-bound tree: collecting the IDs of
 * its subtree as quoted SQL literals, and copying its SEL value to the rows below it. The fixture
 * fills an in-memory data set with ID, PID and SEL and binds the tree to it. Tests move the focus
 * by ID, call the operation, then compare the rows, the focus and the data set's current row,
 * which are expected to agree.
 */
#include "foundation/TreeUtils.h"

#include "controls/DataTreeList.h"
#include "platform/MemDataSet.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

using controls::DataTreeList;
using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// One row of the data set; an empty pid makes a top node.
struct Node
{
    const char *id;
    const char *pid;
    int sel;
};

// A, A1 (child of A), A11 (child of A1), B: the tree of the cascading cases.
const Node sampleTree[] = {{"A", "", 0}, {"A1", "A", 0}, {"A11", "A1", 0}, {"B", "", 0}};

class TreeFixture : public ::testing::Test
{
protected:
    // The check field is named before the data set is attached, and the rows are in place by then.
    void load(std::initializer_list<Node> nodes)
    {
        ds.setFields({{QStringLiteral("ID"), FieldType::String, 36}, {QStringLiteral("PID"), FieldType::String, 36},
            {QStringLiteral("SEL"), FieldType::Integer, 0}});
        for (const Node &n : nodes)
            ds.appendLoaded({Value(n.id), Value(n.pid), Value(n.sel)});
        ds.open();
        tree.setCheckField(QStringLiteral("SEL"));
        tree.setDataSet(&ds);
    }
    void loadSample() { load({sampleTree[0], sampleTree[1], sampleTree[2], sampleTree[3]}); }
    QString currentId() { return ds.fieldByName(QStringLiteral("ID")).asString(); }
    // Reads by column position, so 0 and 2 must agree with the field order in load. An unknown ID
    // gives -1, which differs from both SEL values.
    int selOf(const char *id)
    {
        for (int row = 0; row < ds.recordCount(); ++row) {
            if (ds.valueAt(row, 0).toString() == QLatin1String(id))
                return int(ds.valueAt(row, 2).toInt());
        }
        return -1;
    }

    // Members are destroyed in reverse order, so the tree goes before the data set it was given.
    TempProgramDir dir;
    MemDataSet ds;
    DataTreeList tree;
};

} // namespace

// The walk runs forward from the focused node until it leaves the subtree, and the focus stays
// where it stopped. From A it passes A1 and A11 and stops at B; from B there is no next node, so
// the focus stays on B.
TEST_F(TreeFixture, ChildIdsOfANodeAreItsSubtreeQuotedAndTheFocusEndsAfterIt)
{
    struct Case
    {
        const char *focus;
        const char *ids;
        const char *focusAfter;
    } cases[] = {
        {"A", "'A','A1','A11'", "B"},
        {"A1", "'A1','A11'", "B"},
        {"B", "'B'", "B"}, // the last node: the walk ends there
        {"A11", "'A11'", "B"},
    };
    // Loaded once: the cases change the focus but no row, so they can share the tree.
    loadSample();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focus);
        EXPECT_TRUE(tree.focusId(QLatin1String(c.focus)));
        QString ids = QStringLiteral("stale");
        GetTreeChildIDs(&tree, ids);
        EXPECT_EQ(ids, QLatin1String(c.ids)) << c.focus;
        EXPECT_EQ(tree.nodeId(tree.focusedNode()), QLatin1String(c.focusAfter)) << c.focus;
        EXPECT_EQ(currentId(), QLatin1String(c.focusAfter)) << "the data set's row follows the focus";
    }
}

// Top nodes keep their row order, here B, A, D, and children follow their parent even if their
// rows came first.
TEST_F(TreeFixture, TreeOrderIsDepthFirstWhateverTheRowOrder)
{
    // Children before their parents, and a loop C <-> D that must not lose its rows.
    load({{"A11", "A1", 0}, {"B", "", 0}, {"A1", "A", 0}, {"A", "", 0}, {"C", "D", 0}, {"D", "C", 0}});
    QStringList order;
    for (QTreeWidgetItem *n = tree.firstNode(); n; n = tree.nextNode(n))
        order << tree.nodeId(n);
    // In the loop, the row that would close it (D) stays on top.
    EXPECT_EQ(order, (QStringList {"B", "A", "A1", "A11", "D", "C"}));
    ASSERT_TRUE(tree.focusId(QStringLiteral("A")));
    QString ids;
    GetTreeChildIDs(&tree, ids);
    EXPECT_EQ(ids, QStringLiteral("'A','A1','A11'"));
}

TEST_F(TreeFixture, IdsWithQuotesStayValidSqlLiterals)
{
    load({{"O'1", "", 0}, {"O'2", "O'1", 0}});
    ASSERT_TRUE(tree.focusId(QStringLiteral("O'1")));
    QString ids;
    GetTreeChildIDs(&tree, ids);
    EXPECT_EQ(ids, QStringLiteral("'O''1','O''2'"));
}

// A stale list would name rows that were not chosen, so the text is cleared even when nothing can
// be collected.
TEST_F(TreeFixture, WithoutAFocusedNodeTheIdsAreEmptyAndTheReasonIsLogged)
{
    QString ids = QStringLiteral("stale");
    GetTreeChildIDs(&tree, ids); // no data set at all
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_TRUE(dir.readFile(QStringLiteral("ErrorLog.txt")).contains("GetTreeChildIDs"));
}

// The starting row's own value is what gets copied, whether it is 1 or 0.
TEST_F(TreeFixture, CascadingCopiesSelToTheSubtreeOnlyAndReturnsToTheStartingRow)
{
    loadSample();
    ASSERT_TRUE(tree.focusId(QStringLiteral("A")));
    // The user ticks A: the pending edit is posted first.
    ASSERT_TRUE(ds.edit());
    // Left unposted on purpose: the cascade has to post the edit before it moves to other rows, or
    // the new value would not count.
    ASSERT_TRUE(ds.setValue(QStringLiteral("SEL"), 1));

    EXPECT_TRUE(CascadeTreeSel(&tree));
    EXPECT_EQ(selOf("A"), 1);
    EXPECT_EQ(selOf("A1"), 1);
    EXPECT_EQ(selOf("A11"), 1);
    EXPECT_EQ(selOf("B"), 0);
    EXPECT_EQ(currentId(), QStringLiteral("A"));
    EXPECT_EQ(tree.nodeId(tree.focusedNode()), QStringLiteral("A"));
    EXPECT_EQ(tree.nodeById(QStringLiteral("A11"))->checkState(0), Qt::Checked) << "the check boxes follow the rows";
    // Painting must be on again afterwards, or the tree would stop refreshing.
    EXPECT_TRUE(tree.updatesEnabled());

    // Clearing A1 clears its own subtree and nothing above it.
    ASSERT_TRUE(tree.focusId(QStringLiteral("A1")));
    // The change enters through the check box this time and must reach SEL before it can be copied
    // down to A11.
    tree.nodeById(QStringLiteral("A1"))->setCheckState(0, Qt::Unchecked); // as a click does
    EXPECT_TRUE(CascadeTreeSel(&tree));
    EXPECT_EQ(selOf("A"), 1);
    EXPECT_EQ(selOf("A1"), 0);
    EXPECT_EQ(selOf("A11"), 0);
}

TEST_F(TreeFixture, CascadingFailsWithoutASelColumn)
{
    // Same ID and PID as in load but no SEL, so there is nothing to copy: the call returns false
    // and logs its name.
    ds.setFields({{QStringLiteral("ID"), FieldType::String, 36}, {QStringLiteral("PID"), FieldType::String, 36}});
    ds.appendLoaded({Value("A"), Value("")});
    ds.open();
    tree.setDataSet(&ds);
    ASSERT_TRUE(tree.focusId(QStringLiteral("A")));
    EXPECT_FALSE(CascadeTreeSel(&tree));
    EXPECT_TRUE(dir.readFile(QStringLiteral("ErrorLog.txt")).contains("CascadeTreeSel"));
}
