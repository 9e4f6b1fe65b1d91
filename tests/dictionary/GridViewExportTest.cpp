/*
 * Compares the rows a grid offers for export with what the grid itself shows, using small
 * in-memory data sets. GridViewExport wraps a configured view, and its shownRows() gives the
 * column descriptions and reads rows by number into an ExportRow. The row's kind tells where its
 * content is: a group row has its text, data and footer rows have one value per column. Data sets,
 * view and export are locals declared in that order, because the view and its lookup column keep
 * pointers to the data sets. The second test reads every row twice, with and without UTF-8 bytes,
 * and holds the two against each other.
 */
#include "dictionary/GridViewExport.h"

#include "controls/GridView.h"
#include "platform/MemDataSet.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::Value;

// The grid's rows as it shows them: grouped (all groups, even collapsed ones), the
// lookup name and the check state in place of the stored values, the footer last.
TEST(GridViewExportTest, ShownRowsFollowTheGridGroupsLookupsAndFooter)
{
    platform::MemDataSet kinds;
    kinds.setFields({{QStringLiteral("ID"), FieldType::Integer}, {QStringLiteral("NAME"), FieldType::String}});
    kinds.appendLoaded({Value(1), Value(QStringLiteral("饮料"))});
    kinds.appendLoaded({Value(2), Value(QStringLiteral("零食"))});
    kinds.open();
    platform::MemDataSet goods;
    goods.setFields({{QStringLiteral("NAME"), FieldType::String}, {QStringLiteral("KIND"), FieldType::Integer},
        {QStringLiteral("PRICE"), FieldType::Float}, {QStringLiteral("STOP"), FieldType::Integer}});
    goods.appendLoaded({Value(QStringLiteral("可乐")), Value(1), Value(3.5), Value(0)});
    goods.appendLoaded({Value(QStringLiteral("薯片")), Value(2), Value(6.0), Value(1)});
    goods.appendLoaded({Value(QStringLiteral("雪碧")), Value(1), Value(3.0), Value(0)});
    goods.open();

    controls::GridView view;
    view.setDataSet(&goods);
    controls::GridColumn name;
    name.fieldName = QStringLiteral("NAME");
    name.caption = QStringLiteral("名称");
    controls::GridColumn kind;
    kind.fieldName = QStringLiteral("KIND");
    kind.caption = QStringLiteral("类别");
    kind.editor = controls::EditorKind::Lookup;
    // No list field is named here, and the rows still come out with the NAME of the matching kind.
    kind.lookupSet = &kinds;
    controls::GridColumn price;
    price.fieldName = QStringLiteral("PRICE");
    price.caption = QStringLiteral("单价");
    price.editor = controls::EditorKind::Number;
    price.displayFormat = QStringLiteral("0.00");
    price.summary = controls::SummaryKind::Sum;
    // The footer adds up 3.5, 6.0 and 3.0 and writes the sum 12.5 with two decimals, hence
    // 合计:12.50 further down.
    price.footerFormat = QStringLiteral("合计:0.00");
    controls::GridColumn stop;
    stop.fieldName = QStringLiteral("STOP");
    stop.caption = QStringLiteral("停用");
    stop.editor = controls::EditorKind::Check;
    // A hidden column stays in the export's column list, marked as not visible, and its values are
    // still read.
    stop.visible = false;
    for (const auto &c : {name, kind, price, stop})
        view.addColumn(c);
    // Groups by column index 1, the kind, so the two drinks come together although the crisps lie
    // between them in the data set.
    view.setGroupColumns({1});
    view.setAllGroupsExpanded(false);

    const GridViewExport exported(&view);
    EXPECT_EQ(exported.dataSet(), &goods);
    const ExportSource &rows = exported.shownRows();
    const QList<ExportColumn> columns = rows.columns();
    // Stops the test here if the count is wrong, since the next lines index into the list.
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns[2].kind, ExportKind::Float);
    // The field is an integer; it is the check editor that makes the export treat it as a boolean.
    EXPECT_EQ(columns[3].kind, ExportKind::Boolean);
    EXPECT_FALSE(columns[3].visible);

    QStringList seen;
    ExportRow row;
    for (qint64 i = 0; i < rows.rowCount(); ++i) {
        rows.readRow(i, row);
        // A group's text goes on after its value with a part in parentheses. Cutting at the first
        // ' (' keeps only caption and value, so the test does not depend on that part.
        if (row.kind == ExportRowKind::Group)
            seen << QStringLiteral("G:") + row.text.section(QStringLiteral(" ("), 0, 0);
        else if (row.kind == ExportRowKind::Footer)
            seen << QStringLiteral("F:") + row.values[2].toString();
        else
            seen << row.values[0].toString() + QLatin1Char('/') + row.values[1].toString() + QLatin1Char('/')
                    + (row.values[3].toBool() ? QStringLiteral("停") : QStringLiteral("用"));
    }
    // Two group rows, three goods and one footer.
    EXPECT_EQ(seen.size(), 6) << seen.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("G:类别 : 饮料"))) << seen.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("薯片/零食/停")));
    EXPECT_EQ(seen.last(), QStringLiteral("F:合计:12.50"));
    const qsizetype drinks = seen.indexOf(QStringLiteral("G:类别 : 饮料"));
    // Inside the group the rows keep the order of the data set. Which group comes first is left
    // open, so the place is looked up and not fixed.
    EXPECT_EQ(seen.mid(drinks + 1, 2), (QStringList {QStringLiteral("可乐/饮料/用"), QStringLiteral("雪碧/饮料/用")}));

    // The sheet-by-sheet way reads the data set through the same columns: lookup names.
    const DataSetExportSource own(&goods, columns);
    // Row 1 here counts data set records from 0 without groups, so it is the crisps with kind 2.
    own.readRow(1, row);
    EXPECT_EQ(row.values[1].toString(), QStringLiteral("零食"));
}

// A writer that takes texts as UTF-8 is given a plain text cell's stored bytes; the lookup
// and check columns, texts that are not UTF-8, nulls, numbers, group and footer rows come
// as values, and every cell reads as it does without the bytes.
TEST(GridViewExportTest, StoredTextsGoAsTheirBytesAndReadAsTheirValues)
{
    platform::MemDataSet kinds;
    kinds.setFields({{QStringLiteral("ID"), FieldType::String}, {QStringLiteral("NAME"), FieldType::String}});
    // Only key 1 has a name, so the goods with kind 2 are lookups that find nothing, and these too
    // must read alike in both ways.
    kinds.appendLoaded({Value("1"), Value(QStringLiteral("饮料"))});
    kinds.open();
    platform::MemDataSet goods;
    goods.setFields({{QStringLiteral("NAME"), FieldType::WideString}, {QStringLiteral("KIND"), FieldType::String},
        {QStringLiteral("PRICE"), FieldType::Float}, {QStringLiteral("STOP"), FieldType::String}});
    // In order: plain text, a character that needs a surrogate pair in UTF-16, a byte sequence
    // that is not valid UTF-8 because C3 is not followed by a continuation byte, a text led by a
    // byte order mark, an empty text and a null.
    const std::vector<Value> names {Value(QStringLiteral("可乐")), Value(QStringLiteral("𠀀雪碧")),
        Value(QByteArray("a\xC3(b")), Value(QStringLiteral("\uFEFF前导")), Value(""), Value::null()};
    // Even rows get kind 2 and N, odd rows kind 1 and Y, with prices rising from 0 by 1.5. Both
    // groups therefore hold three names.
    for (size_t i = 0; i < names.size(); ++i)
        goods.appendLoaded({names[i], Value(i % 2 ? "1" : "2"), Value(1.5 * double(i)), Value(i % 2 ? "Y" : "N")});
    goods.open();

    controls::GridView view;
    view.setDataSet(&goods);
    controls::GridColumn name;
    name.fieldName = QStringLiteral("NAME");
    controls::GridColumn kind;
    kind.fieldName = QStringLiteral("KIND");
    kind.editor = controls::EditorKind::Lookup;
    kind.lookupSet = &kinds;
    controls::GridColumn price;
    price.fieldName = QStringLiteral("PRICE");
    price.summary = controls::SummaryKind::Sum;
    controls::GridColumn stop;
    stop.fieldName = QStringLiteral("STOP");
    stop.editor = controls::EditorKind::Check;
    // The stored text is compared with this value to get the check state, so Y reads as checked.
    stop.checkedValue = QStringLiteral("Y");
    for (const auto &c : {name, kind, price, stop})
        view.addColumn(c);
    view.setGroupColumns({1});

    const GridViewExport exported(&view);
    const ExportSource &rows = exported.shownRows();
    ExportRow plain;
    ExportRow bytes;
    // The request is set on the row object before reading and holds for all reads into it; the
    // other row never asks and must get no bytes.
    bytes.utf8Texts = true;
    int given = 0;
    for (qint64 i = 0; i < rows.rowCount(); ++i) {
        ReadExportRow(rows, i, plain);
        ReadExportRow(rows, i, bytes);
        ASSERT_TRUE(plain.texts.empty());
        EXPECT_EQ(bytes.kind, plain.kind);
        EXPECT_EQ(bytes.text, plain.text);
        if (plain.kind == ExportRowKind::Group)
            continue; // a group row is its text
        // Footer rows pass through here as well, and their cells must come as values.
        for (size_t c = 0; c < plain.values.size(); ++c) {
            // A null pointer means that the cell came as a value, which is then compared below.
            if (const QByteArrayView *utf8 = ExportUtf8Text(bytes, c)) {
                ++given;
                EXPECT_EQ(c, 0u) << "only the plain text column goes as bytes";
                // Decoding must give back the whole text, including the leading U+FEFF that a
                // decoder could take for a byte order mark and drop.
                EXPECT_EQ(ExportUtf8String(*utf8), plain.values[c].toString()) << i;
                EXPECT_EQ(plain.values[c].kind(), Value::Kind::Text) << i;
                continue;
            }
            EXPECT_TRUE(bytes.values[c] == plain.values[c]) << i << "/" << c;
        }
    }
    // Six names less the invalid byte sequence and the null.
    EXPECT_EQ(given, 4) << "the texts that are UTF-8, the empty one included";
}
