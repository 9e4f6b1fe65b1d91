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
