#include "reports/ReportCell.h"
#include "tests/support/EdgeSums.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/TestText.h"

namespace {

using platform::FieldType;

class RunningSumEdgeTest : public RunTimeReportTest
{
};

// A table footer's running sum over one field of every kind, from nothing to the largest
// figures it holds: the rows' sum, never a wrapped figure.
TEST_F(RunningSumEdgeTest, FromNothingToTheLargestFiguresNeverWraps)
{
    for (const EdgeSum &c : EdgeSums()) {
        SCOPED_TRACE(c.why);
        detail.close();
        detail.setFields({{"AMT", c.type, 30}});
        for (const platform::Value &v : c.values)
            detail.appendLoaded({v});
        detail.open();
        RunTimeTemplate tpl;
        tpl.t.DataLine = 20; // one table of every row
        tpl.line("内容", {"D:AMT"}).line("表尾", {"&:求和(D.AMT)"});
        const QList<QList<QStringList>> pages = layOut(tpl);
        EXPECT_TRUE(ok) << s(errorText);
        EXPECT_TRUE(report.CalculateError().isEmpty()) << s(report.CalculateError());
        ASSERT_EQ(pages.size(), 1);
        ASSERT_EQ(pages.front().size(), qsizetype(c.values.size()) + 1);
        EXPECT_EQ(pages.front().last(), QStringList {c.runningSum});
    }
}

} // namespace
