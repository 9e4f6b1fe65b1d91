/*
 * Checks that a table model placed over a MemDataSet follows its rows as they are added, removed
 * and closed, and that a view on a large set reads only the cells it shows.
 */
#include "platform/DataSource.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;

TEST(DataSource, FollowsTheDataSet)
{
    MemDataSet ds;
    ds.setFields({{"ID", FieldType::Integer}, {"NAME", FieldType::String}, {"PIC", FieldType::Blob}});
    ds.appendLoaded({1, "a", QByteArray("x")});
    ds.open();
    platform::DataSource model(&ds);
    // The label is given for "name" while the field is "NAME", so the lookup must ignore case.
    model.setDisplayLabel("name", "名称");
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "名称");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "(BLOB)");
    ds.append();
    ds.setValue("NAME", "b");
    ds.post();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "b");
    EXPECT_FALSE(model.data(model.index(1, 0)).isValid()); // null
    ds.remove();
    EXPECT_EQ(model.rowCount(), 1);
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataSource, GridReadsOnlyVisibleRows)
{
    MemDataSet ds;
    ds.setFields({{"ID", FieldType::Integer}, {"NAME", FieldType::String}});
    const int rows = 20000;
    for (int i = 0; i < rows; ++i)
        ds.appendLoaded({i, QString::number(i)});
    ds.open();
    platform::DataSource model(&ds);
    QTableView view;
    view.resize(400, 300);
    view.setModel(&model);
    view.show();
    QCoreApplication::processEvents();
    // Reads made while the view was first laid out and painted are dropped, so only the scrolling
    // below is counted.
    model.resetCellReads();
    for (int step = 0; step < 10; ++step) {
        // Steps 0 to 9 divided by 9 reach both the top and the very end.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() * step / 9);
        view.viewport()->repaint();
    }
    // The 2 allows for rows cut off at the top and bottom edges. With a viewport of 270 pixels and
    // rows of 30, this gives 11 rows and a limit of 880 reads, against 40,000 cells in the set.
    const int visible = view.viewport()->height() / view.verticalHeader()->defaultSectionSize() + 2;
    // Without this, a view that painted nothing would pass the upper limit.
    EXPECT_GT(model.cellReads(), 0);
    EXPECT_LT(model.cellReads(), qint64(10) * visible * 2 * 4); // a few reads per shown cell, not per row
}
