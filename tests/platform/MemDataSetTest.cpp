/*
 * Exercises the in-memory data set: cursor, edit states, change log, filter, sort, lookup fields,
 * opening totals and raw text access. Rows loaded with appendLoaded count as unchanged; later
 * edits go through edit, insert or append and reach the change log when posted. The log can be
 * read as a delta, merged or undone. Row and column numbers start at 0, and the rows seen are
 * those that pass the filter, in the current sort order. Most tests start from the same three rows
 * and compare one column of the result.
 */
#include "platform/MemDataSet.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <functional>

using platform::FieldDef;
using platform::FieldType;
using platform::MemDataSet;
using platform::RowStatus;
using platform::Value;

namespace {

// ID, NAME, QTY, NOTE with three rows A/B/C.
void fill(MemDataSet &ds)
{
    // The tests count on these values: QTY 10, 20 and 30 for sums and sorting, and a null NOTE in
    // the first row.
    ds.setFields({{"ID", FieldType::String, 36}, {"NAME", FieldType::WideString, 50}, {"QTY", FieldType::Integer},
        {"NOTE", FieldType::Memo}});
    ds.appendLoaded({"1", "A", 10, Value::null()});
    ds.appendLoaded({"2", "B", 20, "b"});
    ds.appendLoaded({"3", "C", 30, "c"});
    ds.open();
}

// Reads through valueAt, which leaves the cursor and an open edit alone. The result shows the
// filtered and sorted view.
QStringList column(MemDataSet &ds, const QString &name)
{
    QStringList out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.valueAt(row, ds.findField(name)).toString();
    return out;
}

} // namespace

// A null value and an unassigned one are different: the empty NOTE is null, while a field that
// does not exist gives an unassigned value and an invalid field.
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
    // The last next() sets eof but leaves the cursor on the last row, number 2, rather than behind
    // it.
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_FALSE(ds.fieldByName("MISSING").isValid());
    EXPECT_TRUE(ds.fieldByName("MISSING").value().isUnassigned());
}

TEST(MemDataSet, EditingNeedsEditStateAndConvertsValues)
{
    MemDataSet ds;
    fill(ds);
    // Before edit() a write is refused with an error text and changes nothing.
    EXPECT_FALSE(ds.setValue("NAME", "x"));
    EXPECT_EQ(ds.errorString(), "Dataset not in edit or insert mode");
    ASSERT_TRUE(ds.edit());
    EXPECT_FALSE(ds.setValue("QTY", "twelve"));
    EXPECT_TRUE(ds.errorString().contains("QTY"));
    // Text that reads as a number is converted to the type of the field; "twelve" above was
    // refused, with the field named in the error.
    EXPECT_TRUE(ds.setValue("QTY", "12"));
    EXPECT_EQ(ds.fieldByName("QTY").asInteger(), 12);
    // Brings back the 10 loaded at the start. A cancelled edit leaves nothing in the change log.
    ds.cancel();
    EXPECT_EQ(ds.fieldByName("QTY").asInteger(), 10);
    EXPECT_EQ(ds.changeCount(), 0);
}

// A value the field cannot hold is refused and the field keeps what it had: nothing
// wrapped reaches the record, the post or the change log.
TEST(MemDataSet, RefusedValueLeavesTheFieldAsItWas)
{
    // A starting value and one that the field type must refuse. Cut to 16 bits, for example, 40000
    // would turn into -25536.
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
        // A refused value does not end the edit. The post succeeds but finds nothing changed, so
        // the log stays empty.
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
    // The third row, with ID 3.
    ds.setRecNo(2);
    ds.edit();
    ds.setValue("QTY", 31);
    ds.post();
    // The row was modified before, and the delete takes the place of that change: the log keeps
    // one entry for it, not two.
    ds.remove();
    ds.append();
    ds.setValue("ID", "4");
    ds.setValue("NAME", "D");
    ds.post();
    ds.first();
    // The new row goes in before the first one. Once it is removed again, the cursor is back on
    // row A2, which the next edit changes.
    ds.insert();
    ds.setValue("ID", "5");
    ds.post();
    ds.remove();
    ds.edit();
    ds.setValue("NAME", "A3"); // a second change of row 1 keeps one before-change row
    ds.post();

    EXPECT_EQ(column(ds, "NAME"), QStringList({"A3", "B", "D"}));
    // One modified, one deleted and one inserted row. The row with ID 5 came and went, so it does
    // not count.
    EXPECT_EQ(ds.changeCount(), 3);
    const auto delta = ds.delta();
    // Three changes give four rows, because a modification takes two: the values before it, marked
    // Unmodified, and the values after it.
    ASSERT_EQ(delta->recordCount(), 4);
    const RowStatus expected[] = {RowStatus::Unmodified, RowStatus::Modified, RowStatus::Deleted, RowStatus::Inserted};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(delta->rowStatus(row), expected[row]) << row;
    // Before-change values in full, then only what changed.
    EXPECT_EQ(delta->valueAt(0, 1).toString(), "A");
    EXPECT_EQ(delta->valueAt(0, 0).toString(), "1");
    // Unassigned means not changed, which differs from a field that was set to null.
    EXPECT_TRUE(delta->valueAt(1, 0).isUnassigned());
    EXPECT_EQ(delta->valueAt(1, 1).toString(), "A3");
    EXPECT_TRUE(delta->valueAt(1, 3).isUnassigned());
    // The deleted row reports its original values, not the edit before the delete.
    EXPECT_EQ(delta->valueAt(2, 2).toInt(), 30);
    EXPECT_EQ(delta->valueAt(3, 1).toString(), "D");
    // QTY was never set in the inserted row. An insert reports it as null, not as unassigned.
    EXPECT_TRUE(delta->valueAt(3, 2).isNull());

    // Accepts the changes as the new original state: the visible rows stay the same and the delta
    // is empty.
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.delta()->recordCount(), 0);
    EXPECT_EQ(column(ds, "NAME"), QStringList({"A3", "B", "D"}));
    // Old versions and deleted rows are gone from the store as well; only the three live rows
    // remain.
    EXPECT_EQ(ds.store().recordCount(), 3);
}

TEST(MemDataSet, PostingAnUnchangedEditLogsNothingAndCancelUpdatesRestores)
{
    MemDataSet ds;
    fill(ds);
    ds.edit();
    // The same value as before, so the post has nothing to log.
    ds.setValue("NAME", "A");
    ds.post();
    EXPECT_EQ(ds.changeCount(), 0);
    ds.edit();
    ds.setValue("NAME", Value::null());
    ds.next(); // moving posts
    EXPECT_EQ(ds.changeCount(), 1);
    // The cursor moved on to B, so the log now holds a modified A and a deleted B.
    ds.remove();
    ds.cancelUpdates();
    // A gets its name back in place, while the restored B comes last instead of returning to its
    // old position.
    EXPECT_EQ(column(ds, "NAME"), QStringList({"A", "C", "B"}));
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST(MemDataSet, EditOnEmptySetInserts)
{
    // There is no row to edit, so edit() opens a new one, which is posted as inserted.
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
    // A filter text and the IDs of the rows it should leave. Quoted numbers must also match the
    // integer field QTY.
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
        // The text is checked when it is set, but rows are hidden only after setFiltered(true).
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
    // Row numbers count the visible rows: 1 is the row with ID 3 here, which the unfiltered set
    // has at 2.
    ds.setRecNo(1);
    ds.edit();
    ds.setValue("NAME", "C2");
    ds.post();
    ds.first();
    ds.remove();
    EXPECT_EQ(column(ds, "NAME"), QStringList({"C2"}));
    // The edit and the delete made under the filter apply to the whole set. A was hidden meanwhile
    // and is untouched.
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
    // Several fields are separated by semicolons and take a list of values in the same order; all
    // of them must match.
    EXPECT_TRUE(ds.locate("ID;QTY", {"2", 20}));
    EXPECT_EQ(ds.recNo(), 1);
    // Case counts unless the option is given.
    EXPECT_FALSE(ds.locate("NAME", "c"));
    EXPECT_TRUE(ds.locate("NAME", "c", MemDataSet::CaseInsensitive));
    // The key is compared as a number, so "30.0" finds 30.
    EXPECT_TRUE(ds.locate("QTY", "30.0"));
    EXPECT_FALSE(ds.locate("NOPE", "1"));
    ASSERT_TRUE(ds.setIndexFieldNames("NOTE"));
    EXPECT_EQ(column(ds, "ID"), QStringList({"1", "2", "3"})); // null sorts first
    ASSERT_TRUE(ds.setIndexFieldNames("QTY"));
    ds.first();
    ds.edit();
    ds.setValue("QTY", 99);
    ds.post();
    // Sets the order again after the edit, so that the rows follow the present values 20, 30 and
    // 99.
    ds.setIndexFieldNames("QTY");
    EXPECT_EQ(column(ds, "ID"), QStringList({"2", "3", "1"}));
}

namespace {

// Shops 10/20 (with a second row keyed 10 that must not win) for the lookup fields.
void fillShops(MemDataSet &shops)
{
    shops.setFields({{"ID", FieldType::Integer}, {"NAME", FieldType::WideString, 20}});
    shops.appendLoaded({10, "总店"});
    shops.appendLoaded({20, "分店"});
    shops.appendLoaded({10, "重复"});
    shops.open();
}

// Takes SHOPID from the current row, finds the first row of `shops` with that ID and shows its
// NAME. The set refers to `shops` and does not copy its rows.
platform::LookupFieldDef shopName(MemDataSet *shops)
{
    return {"SHOP_NAME", FieldType::WideString, 20, "SHOPID", shops, "ID", "NAME"};
}

} // namespace

TEST(MemDataSet, LookupFieldReadsTheMatchingRowOfItsLookupSet)
{
    MemDataSet shops;
    fillShops(shops);
    MemDataSet sales;
    sales.setFields({{"ID", FieldType::Integer}, {"SHOPID", FieldType::Integer}});
    ASSERT_TRUE(sales.addLookupField(shopName(&shops)));
    sales.appendLoaded({1, 20});
    sales.appendLoaded({2, 10});
    sales.appendLoaded({3, 99});
    sales.appendLoaded({4, Value::null()});
    sales.open();

    const int col = sales.findAnyField("shop_name");
    EXPECT_EQ(sales.findField("SHOP_NAME"), -1); // the stored-data calls do not see it
    // Lookup fields are numbered after the stored ones: two stored fields take 0 and 1, so this
    // one is 2.
    EXPECT_EQ(col, sales.fieldCount());
    EXPECT_TRUE(sales.isLookupField(col));
    EXPECT_EQ(sales.fieldType(col), FieldType::WideString);
    EXPECT_EQ(sales.valueAt(0, col).toString(), "分店");
    EXPECT_EQ(sales.valueAt(1, col).toString(), "总店"); // the first of two equal keys
    EXPECT_TRUE(sales.valueAt(2, col).isNull()); // no such shop
    EXPECT_TRUE(sales.valueAt(3, col).isNull()); // no key
    EXPECT_EQ(sales.fieldByName("SHOP_NAME").asString(), "分店");
    EXPECT_EQ(sales.fieldByName("SHOP_NAME").name(), "SHOP_NAME");

    // A key being edited is read as it stands in the edit.
    sales.setRecNo(2);
    ASSERT_TRUE(sales.edit());
    ASSERT_TRUE(sales.setValue("SHOPID", 10));
    EXPECT_EQ(sales.value("SHOP_NAME").toString(), "总店");
    EXPECT_EQ(sales.valueAt(2, col).toString(), "总店");

    // Lookup values are not written, and no second field takes the name.
    EXPECT_FALSE(sales.setValue("SHOP_NAME", "x"));
    EXPECT_TRUE(sales.errorString().contains("lookup"));
    sales.cancel();
    // The name is taken already. The next call fails as well, since "id" equals the stored field
    // ID apart from case.
    EXPECT_FALSE(sales.addLookupField(shopName(&shops)));
    EXPECT_FALSE(sales.addLookupField({"id", FieldType::String, 0, "SHOPID", &shops, "ID", "NAME"}));
    EXPECT_EQ(sales.lookupFields().size(), 1);
    // Packets carry only the stored fields.
    MemDataSet copy;
    // Two fields arrive: ID and SHOPID, without SHOP_NAME.
    ASSERT_TRUE(copy.loadPacket(sales.dataPacket()));
    EXPECT_EQ(copy.fieldCount(), 2);
}

TEST(MemDataSet, LookupFieldFollowsItsLookupSetAndOutlivesReloads)
{
    // Held by a pointer so that the test can destroy the lookup set while `sales` still refers to
    // it.
    auto shops = std::make_unique<MemDataSet>();
    fillShops(*shops);
    MemDataSet sales;
    sales.setFields({{"SHOPID", FieldType::Integer}});
    sales.setFieldVisible("shopid", false);
    ASSERT_TRUE(sales.addLookupField(shopName(shops.get())));
    sales.appendLoaded({20});
    sales.open();
    const int col = sales.findAnyField("SHOP_NAME");
    ASSERT_EQ(sales.valueAt(0, col).toString(), "分店");

    int changes = 0;
    // Views need this signal to repaint, since the rows of `sales` themselves do not change. The
    // test asks only that it comes, not how often.
    QObject::connect(&sales, &MemDataSet::lookupValuesChanged, [&] { ++changes; });
    shops->setRecNo(1);
    ASSERT_TRUE(shops->edit());
    ASSERT_TRUE(shops->setValue("NAME", "新店"));
    ASSERT_TRUE(shops->post());
    EXPECT_GT(changes, 0);
    EXPECT_EQ(sales.valueAt(0, col).toString(), "新店");
    shops->close();
    // A closed lookup set gives null instead of its last values; opening it again makes the lookup
    // work once more.
    EXPECT_TRUE(sales.valueAt(0, col).isNull());
    shops->open();

    // A select's rows replace the stored fields; the lookup and the hidden flag stay.
    MemDataSet fresh;
    fresh.setFields({{"SHOPID", FieldType::Integer}, {"QTY", FieldType::Integer}});
    fresh.appendLoaded({10, 5});
    fresh.open();
    sales.takeContent(fresh);
    EXPECT_EQ(sales.value("SHOP_NAME").toString(), "总店");
    // The index moved from 1 to 2 because the new content has two stored fields. An index must be
    // looked up again after a reload.
    EXPECT_EQ(sales.findAnyField("SHOP_NAME"), 2);
    EXPECT_FALSE(sales.isFieldVisible("SHOPID"));
    EXPECT_TRUE(sales.isFieldVisible(sales.findField("QTY")));
    // Loading a packet also replaces the stored content, and the lookup field must outlive that
    // too.
    ASSERT_TRUE(sales.loadPacket(sales.dataPacket()));
    EXPECT_EQ(sales.value("SHOP_NAME").toString(), "总店");

    // The lookup set is destroyed first. `sales` must notice and answer null rather than reach for
    // the object that is gone.
    shops.reset();
    EXPECT_TRUE(sales.value("SHOP_NAME").isNull());

    // This call, unlike a reload, drops the lookup field and the hidden flag. SHOP_NAME is then an
    // unknown name and has no value.
    sales.clearFieldAttributes();
    EXPECT_EQ(sales.findAnyField("SHOP_NAME"), -1);
    EXPECT_TRUE(sales.isFieldVisible("SHOPID"));
    EXPECT_FALSE(sales.value("SHOP_NAME").hasValue());
}

// The number totals counted as the set opens: exact in ten-thousandths, halves away
// from zero; they hold until the rows change, and the next opening counts them again.
TEST(MemDataSet, OpeningTotalsHoldUntilTheRowsChange)
{
    // An action on the opened set, whether the total survives it, and the total in ten-thousandths
    // with the number of values that are not null.
    struct Case
    {
        const char *why;
        std::function<void(MemDataSet &)> act;
        bool holds;
        qint64 sum; // after the change, or after the set is opened again
        qint64 values;
    };
    // As loaded, the sum is 105000 - 32500 + 1 - 1 = 72500 from four values. Posting 1 in place of
    // 10.5 gives 10000 - 32500 = -22500. Removing row 2 takes away -3.25 and gives 105000. Under
    // the filter the two halves remain and cancel out to 0. Sorting and undoing a delete leave the
    // sum equal, but the total still has to be counted again.
    const Case cases[] = {
        {"as opened", [](MemDataSet &) {}, true, 72500, 4},
        {"an edit given up",
            [](MemDataSet &ds) {
                ds.edit();
                ds.setValue("AMOUNT", 1);
                ds.cancel();
            },
            true, 72500, 4},
        {"sorted", [](MemDataSet &ds) { ds.setIndexFieldNames("AMOUNT"); }, false, 72500, 4},
        {"an edit posted",
            [](MemDataSet &ds) {
                ds.edit();
                ds.setValue("AMOUNT", 1);
                ds.post();
            },
            false, -22500, 4},
        {"a row inserted",
            [](MemDataSet &ds) {
                ds.append();
                ds.setValue("AMOUNT", 2);
                ds.post();
            },
            false, 92500, 5},
        {"a row removed",
            [](MemDataSet &ds) {
                ds.setRecNo(2);
                ds.remove();
            },
            false, 105000, 3},
        {"filtered",
            [](MemDataSet &ds) {
                ds.setFilter("KIND = 'C'");
                ds.setFiltered(true);
            },
            false, 0, 2},
        {"changes given up",
            [](MemDataSet &ds) {
                ds.setRecNo(2);
                ds.remove();
                ds.cancelUpdates();
            },
            false, 72500, 4},
        {"a row loaded into the open set",
            [](MemDataSet &ds) {
                ds.appendLoaded({"A", 1, 2.0});
            },
            false, 92500, 5},
    };
    for (const Case &c : cases) {
        MemDataSet ds;
        ds.setFields({{"KIND", FieldType::String}, {"QTY", FieldType::Integer}, {"AMOUNT", FieldType::Currency}});
        ds.appendLoaded({"A", 1, 10.5});
        ds.appendLoaded({"B", 2, Value::null()});
        ds.appendLoaded({"A", 3, -3.25});
        ds.appendLoaded({"C", 4, 0.00005}); // half a ten-thousandth either way
        ds.appendLoaded({"C", 5, -0.00005});
        platform::ScaledSum sum;
        qint64 values = 0;
        EXPECT_FALSE(ds.openingTotal(2, &sum, &values)) << "before the set opens";
        ds.open();
        // Column 1 is QTY: integer fields get no opening total.
        EXPECT_FALSE(ds.openingTotal(1, &sum, &values)) << "an integer field";
        c.act(ds);
        EXPECT_EQ(ds.openingTotal(2, &sum, &values), c.holds) << c.why;
        if (!c.holds) {
            // Opening again counts the rows as they are now. Edits, the filter and added rows
            // outlast the close, as the expected sums require.
            ds.close();
            ds.open();
            ASSERT_TRUE(ds.openingTotal(2, &sum, &values)) << c.why;
        }
        EXPECT_TRUE(sum.exact()) << c.why;
        EXPECT_EQ(qint64(sum.units()), c.sum) << c.why;
        EXPECT_EQ(values, c.values) << c.why;
    }
}

TEST(MemDataSet, TextAtIsTheStoredUtf8OfValueAtsTexts)
{
    MemDataSet ds;
    ds.setFields({{"ID", FieldType::String, 36}, {"NAME", FieldType::WideString, 50}, {"QTY", FieldType::Integer},
        {"NOTE", FieldType::Memo}, {"PIC", FieldType::Blob}, {"AT", FieldType::DateTime}});
    // The rows mix texts with null, empty, binary and date values, so that both outcomes of textAt
    // occur.
    ds.appendLoaded(
        {"1", "会员", 10, Value::null(), QByteArray("\x01\x02"), QDateTime(QDate(2024, 1, 2), QTime(8, 0))});
    ds.appendLoaded({"", QStringLiteral("\uFEFF前导"), Value::null(), "b", Value::null(), Value::null()});
    ds.appendLoaded({"3", "C", 30, QStringLiteral("𠀀x"), QByteArray(), QDateTime()});
    ds.open();
    ds.next();
    ASSERT_TRUE(ds.edit());
    ASSERT_TRUE(ds.setValue("NAME", "改了"));
    // Compares textAt with valueAt for each cell. textAt must succeed exactly where the value is a
    // text, which excludes nulls and other types, and its bytes must decode to the same string.
    const auto check = [&](const char *when) {
        for (int row = 0; row < ds.recordCount(); ++row) {
            for (int col = 0; col < ds.fieldCount(); ++col) {
                const Value v = ds.valueAt(row, col);
                QByteArrayView utf8;
                const bool text = ds.textAt(row, col, &utf8);
                EXPECT_EQ(text, v.kind() == Value::Kind::Text) << when << " at " << row << "," << col;
                // A leading U+FEFF is the text's own, as valueAt reads it.
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
                if (text) {
                    EXPECT_EQ(QString(decoder.decode(utf8)), v.toString()) << when << " at " << row << "," << col;
                }
            }
        }
    };
    // Run during the edit and again after the post: while a row is edited, both calls must read
    // the value in the edit.
    check("while editing");
    EXPECT_EQ(ds.valueAt(1, 1).toString(), "改了");
    ASSERT_TRUE(ds.post());
    check("posted");
    QByteArrayView utf8;
    // Rows run from 0 to 2 and fields from 0 to 5. An index past the end gives false.
    EXPECT_FALSE(ds.textAt(3, 0, &utf8)) << "past the last row";
    EXPECT_FALSE(ds.textAt(0, 6, &utf8)) << "past the last field";
}
