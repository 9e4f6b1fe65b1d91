/*
 * Checks how a single exported value becomes display text, a spreadsheet number format or a date
 * serial, and how rows are pulled out of a data set. The formatting tests build an ExportColumn in
 * place and hand it to free functions, so they need neither a file nor a data set. The last test
 * fills a MemDataSet and reads it through DataSetExportSource, which has to leave the set's cursor
 * alone.
 */
#include "foundation/ExportTable.h"

#include "platform/MemDataSet.h"

#include <gtest/gtest.h>

using platform::Value;

TEST(ExportTableTest, NumbersShowThroughTheColumnsDisplayFormat)
{
    struct Case
    {
        const char *why;
        QString format;
        double value;
        QString expected;
    };
    // A negative value takes the second section if there is one, and that section supplies its own
    // sign: -1234 under "#,##0;(#,##0)" gives "(1,234)", with no extra minus. With one section the
    // minus is added, but the sign depends on the rounded value: -0.01 under "0.0" rounds to zero
    // and shows "0.0".
    const Case cases[] = {
        {"thousands and fixed decimals", QStringLiteral("#,##0.00"), 1234.5, QStringLiteral("1,234.50")},
        {"one section: negative gets a minus", QStringLiteral("0.00"), -0.5, QStringLiteral("-0.50")},
        {"optional digits drop a zero integer part", QStringLiteral("#.##"), 0.5, QStringLiteral(".5")},
        {"optional decimals are cut", QStringLiteral("0.##"), 3.1, QStringLiteral("3.1")},
        {"rounds to the decimals", QStringLiteral("0"), 2.6, QStringLiteral("3")},
        {"negative section", QStringLiteral("#,##0;(#,##0)"), -1234, QStringLiteral("(1,234)")},
        {"zero section", QStringLiteral("0.00;-0.00;零"), 0, QStringLiteral("零")},
        {"group summary format", QStringLiteral("金额:#.######;金额:-#.######"), -12.5, QStringLiteral("金额:-12.5")},
        {"quoted prefix", QStringLiteral("\"¥\"#,##0.00"), 1000000, QStringLiteral("¥1,000,000.00")},
        {"a rounded zero shows no minus", QStringLiteral("0.0"), -0.01, QStringLiteral("0.0")},
        {"count footer", QStringLiteral("记录数：0"), 5, QStringLiteral("记录数：5")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportDisplayText(
                      ExportColumn(QString(), QString(), ExportKind::Float, c.format), platform::Value(c.value)),
            c.expected)
            << c.why;
}

TEST(ExportTableTest, DateFormatsBecomeQtAndSpreadsheetFormats)
{
    // The mm after the year is the month and must become MM, since Qt reads lower-case mm as
    // minutes; nn is minutes and becomes mm.
    EXPECT_EQ(QtDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss")), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(QtDateTimeFormat(QStringLiteral("hh:mm")), QStringLiteral("hh:mm")) << "mm after hours is minutes";
    // Literal characters come out in single quotes, which Qt copies to the output unread.
    EXPECT_EQ(QtDateTimeFormat(QStringLiteral("yyyy年m月d日")), QStringLiteral("yyyy'年'M'月'd'日'"));

    ExportColumn stamp {
        QStringLiteral("时间"), QStringLiteral("T"), ExportKind::DateTime, QStringLiteral("yyyy-mm-dd hh:nn")};
    EXPECT_EQ(SpreadsheetNumberFormat(stamp), QStringLiteral("yyyy-mm-dd hh:mm"));
    // Without a display format a DateTime column falls back to a full format with seconds.
    stamp.displayFormat.clear();
    EXPECT_EQ(SpreadsheetNumberFormat(stamp), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    const ExportColumn text {QStringLiteral("名称"), QStringLiteral("N"), ExportKind::Text, QStringLiteral("0.00")};
    EXPECT_EQ(SpreadsheetNumberFormat(text), QString()) << "a text column keeps the general format";

    // Serials count days from 1899-12-30, so the next day is 1, and the time is a fraction of a
    // day: 18:00 adds 0.75 and a bare 06:00 is 0.25.
    EXPECT_DOUBLE_EQ(SpreadsheetSerial(Value(QDate(1899, 12, 31))), 1.0);
    EXPECT_DOUBLE_EQ(SpreadsheetSerial(Value(QDateTime(QDate(2024, 1, 5), QTime(18, 0)))), 45296.75);
    EXPECT_DOUBLE_EQ(SpreadsheetSerial(Value(QTime(6, 0))), 0.25);
}

TEST(ExportTableTest, DisplayTextIsWhatTheGridShows)
{
    const ExportColumn stamp {QStringLiteral("时间"), QStringLiteral("T"), ExportKind::DateTime};
    const ExportColumn amount {QStringLiteral("金额"), QStringLiteral("A"), ExportKind::Float, QStringLiteral("0.00")};
    const ExportColumn flag {QStringLiteral("有效"), QStringLiteral("V"), ExportKind::Boolean};
    const ExportColumn pic {QStringLiteral("图片"), QStringLiteral("P"), ExportKind::Blob};
    // A null shows as an empty text, not as a formatted "0.00".
    EXPECT_EQ(ExportDisplayText(amount, Value::null()), QString());
    EXPECT_EQ(ExportDisplayText(amount, Value(7)), QStringLiteral("7.00"));
    EXPECT_EQ(ExportDisplayText(amount, Value(QStringLiteral("张三"))), QStringLiteral("张三")) << "a lookup name";
    // A time of exactly midnight is left off when the column has no format of its own; 09:05
    // brings the full time back, seconds included.
    EXPECT_EQ(ExportDisplayText(stamp, Value(QDateTime(QDate(2024, 1, 5), QTime(0, 0)))), QStringLiteral("2024-01-05"));
    EXPECT_EQ(ExportDisplayText(stamp, Value(QDateTime(QDate(2024, 1, 5), QTime(9, 5)))),
        QStringLiteral("2024-01-05 09:05:00"));
    EXPECT_EQ(ExportDisplayText(flag, Value(true)), QStringLiteral("是"));
    EXPECT_EQ(ExportDisplayText(flag, Value(false)), QStringLiteral("否"));
    EXPECT_EQ(ExportDisplayText(pic, Value(QByteArray("\x01\x02"))), QStringLiteral("二进制数据"));
    // The literal is split because "\x01b" would be read as one longer hex escape. The control
    // character is dropped while the tab stays.
    EXPECT_EQ(XmlSafeText(QStringLiteral("a\x01"
                                         "b\tc")),
        QStringLiteral("ab\tc"));
}

TEST(ExportTableTest, DataSetSourceReadsItsOwnOrderAndAppliesLookups)
{
    platform::MemDataSet ds;
    ds.setFields(
        {{QStringLiteral("ID"), platform::FieldType::Integer}, {QStringLiteral("NAME"), platform::FieldType::String}});
    ds.appendLoaded({Value(2), Value(QStringLiteral("乙"))});
    ds.appendLoaded({Value(1), Value(QStringLiteral("甲"))});
    ds.open();
    // Moves the cursor to the second record, number 1, so that a source which moved it while
    // reading row 0 would show up in the recNo check.
    ds.last();

    ExportColumn name {QStringLiteral("名称"), QStringLiteral("NAME")};
    ExportColumn kind {QStringLiteral("类别"), QStringLiteral("ID"), ExportKind::Text};
    // The lookup gets the stored key: row 0 holds ID 2, which becomes "类2".
    kind.lookup = [](const Value &key) { return Value(QStringLiteral("类") + key.toString()); };
    // A field name the set does not have reads as null and is no error.
    const ExportColumn missing {QStringLiteral("无"), QStringLiteral("NOPE")};
    const DataSetExportSource source(&ds, {name, kind, missing});
    ASSERT_EQ(source.rowCount(), 2);
    ExportRow row;
    source.readRow(0, row);
    EXPECT_EQ(row.values[0].toString(), QStringLiteral("乙"));
    EXPECT_EQ(row.values[1].toString(), QStringLiteral("类2"));
    EXPECT_TRUE(row.values[2].isNull());
    EXPECT_EQ(ds.recNo(), 1) << "the cursor stays where it was";

    ds.close();
    EXPECT_EQ(DataSetExportSource(&ds, {name}).rowCount(), 0) << "a closed set exports nothing";
}
