#include "controls/DisplayFormat.h"
#include "controls/GridModel.h"
#include "tests/controls/GridFixture.h"
#include "tests/support/EdgeSums.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

using controls::GridColumn;
using controls::GridModel;
using controls::SummaryKind;
using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// A footer sum comes to the same figure on each of its three ways: the total the set counted
// as it opened, the grid's own count after a posted edit, and the kept footer moved by the
// edits of a row (taken out, then put back).
TEST(GridFooterSum, FromNothingToTheLargestFiguresNeverWraps)
{
    for (const EdgeSum &c : EdgeSums()) {
        SCOPED_TRACE(c.why);
        std::vector<std::vector<Value>> rows;
        for (const Value &v : c.values)
            rows.push_back({v});
        std::unique_ptr<MemDataSet> set = makeDataSet({{"AMT", c.type, 30}}, rows);
        GridModel model;
        model.setDataSet(set.get());
        GridColumn sum = gridColumn("AMT");
        sum.summary = SummaryKind::Sum;
        sum.footerFormat = QStringLiteral("#,##0.####");
        model.addColumn(sum);
        EXPECT_EQ(model.footerText(0), c.footer) << "as the set opened";

        set->first();
        set->edit();
        set->setValue(0, c.values.front());
        set->post();
        model.setColumn(0, sum);
        EXPECT_EQ(model.footerText(0), c.footer) << "counted by the grid";

        set->edit();
        set->setValue(0, Value::null());
        set->post();
        set->edit();
        set->setValue(0, c.values.front());
        set->post();
        EXPECT_EQ(model.footerText(0), c.footer) << "kept across the edits";
    }
}

// One row's cell and its footer show the same figure, in the same format, from nothing to the
// largest figures each kind of column holds: a float to its 15 significant digits (the digit
// count never taken one short just below a power of ten), the fourth decimal while those digits
// reach it, a whole number to its last digit.
TEST(GridFooterSum, OneRowsCellShowsItsFooter)
{
    struct Case
    {
        FieldType type;
        Value figure;
        QString shown;
    };
    constexpr double floatMax = std::numeric_limits<double>::max();
    const Case cases[] = {
        {FieldType::Currency, 0.0, "0"},
        {FieldType::Currency, 0.0001, "0.0001"},
        {FieldType::Currency, -0.0001, "-0.0001"},
        {FieldType::Currency, 12345.6789, "12,345.6789"},
        {FieldType::Currency, 99999999999.9998, "99,999,999,999.9998"},
        {FieldType::Currency, -99999999999.9998, "-99,999,999,999.9998"},
        {FieldType::Currency, 99999999999.99996, "100,000,000,000"},
        {FieldType::Currency, 123456789012.3456, "123,456,789,012.346"},
        {FieldType::Currency, 900000000000.0001, "900,000,000,000"},
        {FieldType::Currency, 900719925474.0991, "900,719,925,474.099"},
        {FieldType::Currency, 900719925474.0993, "900,719,925,474.099"},
        {FieldType::Currency, 999999999999999.9, "1,000,000,000,000,000"},
        {FieldType::Currency, 922337203685477.5807, "922,337,203,685,478"},
        {FieldType::Currency, -922337203685477.5808, "-922,337,203,685,478"},
        {FieldType::Float, 0.99999999999999989, "1"},
        {FieldType::Float, 9.9999999999999e14, "999,999,999,999,990"},
        {FieldType::Float, 1e34, thousandsOfZeros("10", 11)},
        {FieldType::Float, floatMax, thousandsOfZeros("179,769,313,486,232", 98)},
        {FieldType::Float, -floatMax, thousandsOfZeros("-179,769,313,486,232", 98)},
        {FieldType::Integer, 2147483647, "2,147,483,647"},
        {FieldType::LargeInt, qint64(9007199254740993), "9,007,199,254,740,993"},
        {FieldType::LargeInt, std::numeric_limits<qint64>::max(), "9,223,372,036,854,775,807"},
        {FieldType::LargeInt, std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.figure.toString()));
        std::unique_ptr<MemDataSet> set = makeDataSet({{"AMT", c.type, 30}}, {{c.figure}});
        GridModel model;
        model.setDataSet(set.get());
        GridColumn column = gridColumn("AMT", "", controls::EditorKind::Number);
        column.summary = SummaryKind::Sum;
        column.displayFormat = QStringLiteral("#,##0.####");
        column.footerFormat = column.displayFormat;
        model.addColumn(column);
        EXPECT_EQ(model.displayText(0, 0), model.footerText(0));
        EXPECT_EQ(model.displayText(0, 0), c.shown);
    }
}

// The exact decimal of a sum in a format, as a float's text is: sections, grouping, rounding.
TEST(GridFooterSum, ExactDecimalsTakeTheFormatAsFloatsDo)
{
    struct Case
    {
        const char *format;
        const char *decimal;
        const char *shown;
    };
    const Case cases[] = {
        {"", "-1844674407370955.1614", "-1844674407370955.1614"},
        {"0.00", "1844674407370955.1614", "1844674407370955.16"},
        {"0.00", "0.005", "0.01"},
        {"0.00", "-0.004", "0.00"},
        {"#,##0.00;(#,##0.00)", "-18446744073709551.6", "(18,446,744,073,709,551.60)"},
        {"合计:0.##;合计:-0.##;无", "0.001", "无"},
        {"#", "999999999999999999.5", "1000000000000000000"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(controls::formatDecimalText(QString::fromUtf8(c.format), QString::fromLatin1(c.decimal)),
            QString::fromUtf8(c.shown))
            << c.format << " " << c.decimal;
    }
}

} // namespace
