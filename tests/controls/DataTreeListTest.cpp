/*
 * Checks a tree built over a small in-memory data set: how parent and child IDs become nodes, and
 * how the set's cursor, the focused node and the check boxes stay in step. The data set comes
 * first and the tree second in both cases, so the tree goes away before the set it points at. The
 * last case leaves the data alone and looks at the layout of the strip beside the nodes.
 */
#include "controls/DataTreeList.h"
#include "tests/controls/GridFixture.h"

#include <QTest>

#include <gtest/gtest.h>

using controls::DataTreeList;
using platform::FieldType;
using platform::Value;

namespace {

// Classes: 1 and 4 are roots (PID -1), 2 and 3 lie under 1, 5 under 2.
std::unique_ptr<platform::MemDataSet> classes()
{
    return makeDataSet({{"ID", FieldType::Integer}, {"PID", FieldType::Integer}, {"NAME", FieldType::String},
                           {"SEL", FieldType::Integer}},
        {{1, -1, "饮料", 0}, {2, 1, "茶", Value::null()}, {3, 1, "咖啡", 1}, {4, -1, "食品", 0}, {5, 2, "绿茶", 0}});
}

TEST(DataTreeList, BuildsTheTreeFromRootMinusOneAndFollowsTheCursor)
{
    auto set = classes();
    DataTreeList tree;
    tree.setDisplayFields({QStringLiteral("NAME")});
    tree.setCheckField(QStringLiteral("SEL"));
    tree.setDataSet(set.get());
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.nodeById(QStringLiteral("5"))->parent(), tree.nodeById(QStringLiteral("2")));
    EXPECT_EQ(tree.nodeById(QStringLiteral("2"))->checkState(0), Qt::Unchecked); // NULL shows unchecked
    EXPECT_EQ(tree.nodeById(QStringLiteral("3"))->checkState(0), Qt::Checked);

    tree.collapseAll();
    EXPECT_FALSE(tree.nodeById(QStringLiteral("1"))->isExpanded());
    tree.expandAll();
    EXPECT_TRUE(tree.nodeById(QStringLiteral("2"))->isExpanded());

    // Record numbers count from zero, so record 4 is the row with ID 5. The way back is checked
    // too: focusing ID 4 must put the cursor on record 3.
    set->setRecNo(4);
    EXPECT_EQ(tree.nodeId(tree.focusedNode()), QStringLiteral("5"));
    ASSERT_TRUE(tree.focusId(QStringLiteral("4")));
    EXPECT_EQ(set->recNo(), 3);

    // The cursor still stands on ID 4 here. Ticking node 2 has to move it before SEL is written,
    // and reading ID afterwards proves which row took the 1.
    tree.nodeById(QStringLiteral("2"))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(set->fieldByName(QStringLiteral("SEL")).value(), Value(1));
    EXPECT_EQ(set->fieldByName(QStringLiteral("ID")).value(), Value(2));
}

} // namespace

namespace {

TEST(DataTreeList, IndicatorStripSitsLeftOfTheNodes)
{
    auto set = classes();
    DataTreeList tree;
    tree.setDisplayFields({QStringLiteral("NAME")});
    tree.setDataSet(set.get());
    tree.resize(300, 200);
    tree.show();
    // Measured rather than assumed, since a style's frame may already shift the viewport; what
    // counts is the 12 pixels added to it.
    const int plainLeft = tree.viewport()->geometry().left();
    tree.setIndicatorWidth(12);
    EXPECT_EQ(tree.viewport()->geometry().left(), plainLeft + 12);
    const QImage shot = tree.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    tree.setIndicatorWidth(0);
    EXPECT_EQ(tree.viewport()->geometry().left(), plainLeft);
}

} // namespace
