#include "platform/MemDataSet.h"

#include <gtest/gtest.h>

using platform::FieldDef;
using platform::FieldType;
using platform::MemDataSet;
using platform::RowStatus;
using platform::Value;

namespace {

// ID, NAME, QTY, NOTE with three rows A/B/C.
void fill(MemDataSet &ds)
{
    ds.setFields({{"ID", FieldType::String, 36}, {"NAME", FieldType::WideString, 50}, {"QTY", FieldType::Integer},
        {"NOTE", FieldType::Memo}});
    ds.appendLoaded({"1", "A", 10, Value::null()});
    ds.appendLoaded({"2", "B", 20, "b"});
    ds.appendLoaded({"3", "C", 30, "c"});
    ds.open();
}

QStringList column(MemDataSet &ds, const QString &name)
{
    QStringList out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.valueAt(row, ds.findField(name)).toString();
    return out;
}

} // namespace

TEST(MemDataSet, CursorAndTypedReads)
{
    MemDataSet ds;
    fill(ds);
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.fieldByName("name").asString(), "A");
    EXPECT_TRUE(ds.fieldByName("NOTE").isNull());
    EXPECT_TRUE(ds.fieldByName("NOTE").value().isNull());
    EXPECT_FALSE(ds.fieldByName("NOTE").value().isUnassigned());
    int seen = 0;
    for (ds.first(); !ds.eof(); ds.next())
        seen += ds.fieldByName("QTY").asInteger();
    EXPECT_EQ(seen, 60);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_FALSE(ds.fieldByName("MISSING").isValid());
    EXPECT_TRUE(ds.fieldByName("MISSING").value().isUnassigned());
}

TEST(MemDataSet, EditingNeedsEditStateAndConvertsValues)
{
    MemDataSet ds;
    fill(ds);
    EXPECT_FALSE(ds.setValue("NAME", "x"));
    EXPECT_EQ(ds.errorString(), "Dataset not in edit or insert mode");
    ASSERT_TRUE(ds.edit());
    EXPECT_FALSE(ds.setValue("QTY", "twelve"));
    EXPECT_TRUE(ds.errorString().contains("QTY"));
    EXPECT_TRUE(ds.setValue("QTY", "12"));
    EXPECT_EQ(ds.fieldByName("QTY").asInteger(), 12);
    ds.cancel();
    EXPECT_EQ(ds.fieldByName("QTY").asInteger(), 10);
    EXPECT_EQ(ds.changeCount(), 0);
}

// A value the field cannot hold is refused and the field keeps what it had: nothing
// wrapped reaches the record, the post or the change log.
TEST(MemDataSet, RefusedValueLeavesTheFieldAsItWas)
{
    const struct
    {
        const char *name;
        FieldType type;
        Value before;
        Value refused;
    } rows[] = {
        {"SmallInt above its range", FieldType::SmallInt, 7, 40000},
        {"SmallInt below its range", FieldType::SmallInt, 7, -40000},
        {"Integer above its range", FieldType::Integer, 7, qint64(3000000000)},
        {"Word below zero", FieldType::Word, 7, -1},
        {"Integer from a non-number", FieldType::Integer, 7, "twelve"},
        {"Float from a non-number", FieldType::Float, 1.5, "abc"},
        {"Date from a non-date", FieldType::Date, QDate(2024, 2, 29), "not a date"},
        {"Boolean from a non-Boolean", FieldType::Boolean, true, "maybe"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MemDataSet ds;
        ds.setFields({{"V", row.type}});
        ds.appendLoaded({row.before});
        ds.open();
        EXPECT_TRUE(ds.edit());
        EXPECT_FALSE(ds.setValue("V", row.refused));
        EXPECT_EQ(ds.fieldByName("V").value().toString(), row.before.toString()) << "while editing";
        EXPECT_TRUE(ds.post());
        EXPECT_EQ(ds.fieldByName("V").value().toString(), row.before.toString()) << "after the post";
        EXPECT_EQ(ds.changeCount(), 0);
    }
}

TEST(MemDataSet, ChangeLogBecomesDelta)
{
    MemDataSet ds;
    fill(ds);
    // Row 1: modify NAME only; row 2: delete after a modification; then an insert and an
    // append; an insert that is deleted again leaves no trace.
    ds.edit();
    ds.setValue("NAME", "A2");
    ds.post();
    ds.setRecNo(2);
    ds.edit();
    ds.setValue("QTY", 31);
    ds.post();
    ds.remove();
    ds.append();
    ds.setValue("ID", "4");
    ds.setValue("NAME", "D");
    ds.post();
    ds.first();
    ds.insert();
    ds.setValue("ID", "5");
    ds.post();
    ds.remove();
    ds.edit();
    ds.setValue("NAME", "A3"); // a second change of row 1 keeps one before-change row
    ds.post();

    EXPECT_EQ(column(ds, "NAME"), QStringList({"A3", "B", "D"}));
    EXPECT_EQ(ds.changeCount(), 3);
    const auto delta = ds.delta();
    ASSERT_EQ(delta->recordCount(), 4);
    const RowStatus expected[] = {RowStatus::Unmodified, RowStatus::Modified, RowStatus::Deleted, RowStatus::Inserted};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(delta->rowStatus(row), expected[row]) << row;
    // Before-change values in full, then only what changed.
    EXPECT_EQ(delta->valueAt(0, 1).toString(), "A");
    EXPECT_EQ(delta->valueAt(0, 0).toString(), "1");
    EXPECT_TRUE(delta->valueAt(1, 0).isUnassigned());
    EXPECT_EQ(delta->valueAt(1, 1).toString(), "A3");
    EXPECT_TRUE(delta->valueAt(1, 3).isUnassigned());
    // The deleted row reports its original values, not the edit before the delete.
    EXPECT_EQ(delta->valueAt(2, 2).toInt(), 30);
    EXPECT_EQ(delta->valueAt(3, 1).toString(), "D");
    EXPECT_TRUE(delta->valueAt(3, 2).isNull());

    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.delta()->recordCount(), 0);
    EXPECT_EQ(column(ds, "NAME"), QStringList({"A3", "B", "D"}));
    EXPECT_EQ(ds.store().recordCount(), 3);
}

TEST(MemDataSet, PostingAnUnchangedEditLogsNothingAndCancelUpdatesRestores)
{
    MemDataSet ds;
    fill(ds);
    ds.edit();
    ds.setValue("NAME", "A");
    ds.post();
    EXPECT_EQ(ds.changeCount(), 0);
    ds.edit();
    ds.setValue("NAME", Value::null());
    ds.next(); // moving posts
    EXPECT_EQ(ds.changeCount(), 1);
    ds.remove();
    ds.cancelUpdates();
    EXPECT_EQ(column(ds, "NAME"), QStringList({"A", "C", "B"}));
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST(MemDataSet, EditOnEmptySetInserts)
{
    MemDataSet ds;
    ds.setFields({{"ID", FieldType::String}});
    ds.open();
    ASSERT_TRUE(ds.edit());
    EXPECT_EQ(ds.state(), platform::DataSetState::Insert);
    ds.setValue("ID", "x");
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.rowStatus(0), RowStatus::Inserted);
}

TEST(MemDataSet, FilterInListAndErrors)
{
    MemDataSet ds;
    fill(ds);
    struct Case
    {
        const char *filter;
        QStringList ids;
    } cases[] = {
        {"ID in('1','3')", {"1", "3"}},
        {"id IN ( '2' )", {"2"}},
        {"QTY in('20','30') and NAME <> 'C'", {"2"}},
        {"NAME = 'B'", {"2"}},
        {"NOTE in('b','c','')", {"2", "3"}}, // a null never matches
        {"ID in('9')", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_TRUE(ds.setFilter(c.filter)) << ds.errorString().toStdString();
        ds.setFiltered(true);
        EXPECT_EQ(column(ds, "ID"), c.ids);
        ds.setFiltered(false);
    }
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_FALSE(ds.setFilter("NOPE in('1')"));
    EXPECT_EQ(ds.errorString(), "Filter expression: field 'NOPE' not found");
    EXPECT_FALSE(ds.setFilter("ID in('1'"));
    EXPECT_EQ(ds.filter(), "ID in('9')"); // the last good filter stays
}

TEST(MemDataSet, EditsUnderAFilter)
{
    MemDataSet ds;
    fill(ds);
    ds.setFilter("ID in('2','3')");
    ds.setFiltered(true);
    ds.setRecNo(1);
    ds.edit();
    ds.setValue("NAME", "C2");
    ds.post();
    ds.first();
    ds.remove();
    EXPECT_EQ(column(ds, "NAME"), QStringList({"C2"}));
    ds.setFiltered(false);
    EXPECT_EQ(column(ds, "NAME"), QStringList({"A", "C2"}));
    EXPECT_EQ(ds.changeCount(), 2);
}

TEST(MemDataSet, LocateAndSort)
{
    MemDataSet ds;
    fill(ds);
    EXPECT_TRUE(ds.locate("NAME", "C"));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_TRUE(ds.locate("ID;QTY", {"2", 20}));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_FALSE(ds.locate("NAME", "c"));
    EXPECT_TRUE(ds.locate("NAME", "c", MemDataSet::CaseInsensitive));
    EXPECT_TRUE(ds.locate("QTY", "30.0"));
    EXPECT_FALSE(ds.locate("NOPE", "1"));
    ASSERT_TRUE(ds.setIndexFieldNames("NOTE"));
    EXPECT_EQ(column(ds, "ID"), QStringList({"1", "2", "3"})); // null sorts first
    ASSERT_TRUE(ds.setIndexFieldNames("QTY"));
    ds.first();
    ds.edit();
    ds.setValue("QTY", 99);
    ds.post();
    ds.setIndexFieldNames("QTY");
    EXPECT_EQ(column(ds, "ID"), QStringList({"2", "3", "1"}));
}
