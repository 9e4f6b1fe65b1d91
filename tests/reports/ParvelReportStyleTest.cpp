/*
 * Exercises the runtime report on small templates built in memory: loading, reloading, deleting
 * lines and cells, refusing damaged input, and registering data sets and variables. The loading
 * and deletion tests start from one four-line template with a vertical merge, pass it to the
 * report through loadInto, a stream or a file, and read the resulting lines and cells back. Steps
 * within a test build on each other, so their order matters.
 */
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/MessageRecorder.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class ParvelReportStyleTest : public RunTimeReportTest
{
protected:
    // Title, a merged two-line head, a content line: 4 lines of 24 pixels.
    static RunTimeTemplate mergedTemplate()
    {
        RunTimeTemplate tpl;
        tpl.t.DataLine = 12;
        tpl.t.Paper = {9, 2100, 2970, 2};
        tpl.line("标题", {"T"}).line("表首", {"合并", "b"}).line("表首", {"", "c"}).line("内容", {"D:AMT", "x"});
        tpl.t.Lines[1].Cells[0].Owned = {{2, 0}};
        tpl.t.Lines[2].Cells[0].Owner = {1, 0};
        return tpl;
    }
};

TEST_F(ParvelReportStyleTest, LoadingTakesThePageAndSetsUpThePrinter)
{
    const RunTimeTemplate tpl = mergedTemplate();
    ASSERT_TRUE(tpl.loadInto(report));
    EXPECT_EQ(report.LineList().size(), 4);
    EXPECT_EQ(report.PageWidth(), 600);
    EXPECT_EQ(report.PageHeight(), 2000);
    EXPECT_EQ(report.MarginPixels(), (ReportRect {10, 10, 10, 10}));
    EXPECT_EQ(report.DataLine(), 12);
    EXPECT_EQ(printer.setPaperCalls, 1);
    ReportPaper paper;
    ASSERT_TRUE(printer.paper(&paper));
    EXPECT_EQ(paper, (ReportPaper {9, 2100, 2970, 2}));
    // Lines stack from the top margin; every line without a detail field counts as header.
    EXPECT_EQ(report.LineList().at(3)->LineTop(), 10 + 3 * 24);
    EXPECT_EQ(report.HeaderHeight(), 3 * 24);

    RunTimeTemplate empty;
    ASSERT_TRUE(empty.loadInto(report));
    EXPECT_TRUE(report.LineList().isEmpty());
    EXPECT_EQ(report.HeaderHeight(), 0);
}

TEST_F(ParvelReportStyleTest, ReloadingRelinksTheMergesToTheNewCells)
{
    const RunTimeTemplate tpl = mergedTemplate();
    ASSERT_TRUE(tpl.loadInto(report));
    ASSERT_TRUE(tpl.loadInto(report));
    ASSERT_EQ(report.LineList().size(), 4);
    // The pointers are taken after the second load, because the reload builds new cells and both
    // ends of the merge must name cells of the current list.
    TReportCell *owner = report.LineList().at(1)->Cells().at(0);
    TReportCell *owned = report.LineList().at(2)->Cells().at(0);
    EXPECT_EQ(owned->OwnerCell(), owner);
    EXPECT_EQ(owner->CellsList(), QList<TReportCell *> {owned});

    report.DeleteLine(2);
    EXPECT_EQ(report.LineList().size(), 3);
    EXPECT_EQ(owner->OwnedCellCount(), 0) << "the merge into the deleted line is released";
    // With three lines left, index 7 is out of range and the call changes nothing.
    report.DeleteLine(7);
    EXPECT_EQ(report.LineList().size(), 3);
}

TEST_F(ParvelReportStyleTest, DeleteCellTakesTheCellAndTheCellsMergedIntoIt)
{
    ASSERT_TRUE(mergedTemplate().loadInto(report));
    // Gives one string per row, the cell texts joined with a bar. A row without cells gives an
    // empty string, as would a row with one blank cell, and the detail field D:AMT reads as [AMT].
    const auto texts = [this] {
        QStringList lines;
        for (const TReportLine *line : report.LineList()) {
            QStringList cells;
            for (const TReportCell *cell : line->Cells())
                cells << cell->CellText();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    };
    report.DeleteCell(report.LineList().at(1)->Cells().at(0));
    EXPECT_EQ(texts(), QStringList({"T", "b", "c", "[AMT]|x"})) << "the merged cell below went with it";

    // The title's only cell: the row stays, without cells.
    report.DeleteCell(report.LineList().at(0)->Cells().at(0));
    EXPECT_EQ(texts(), QStringList({"", "b", "c", "[AMT]|x"}));

    // A cell of another template, or none, changes nothing here.
    TParvelReportStyle other {&printer};
    ASSERT_TRUE(mergedTemplate().loadInto(other));
    report.DeleteCell(other.LineList().at(3)->Cells().at(1));
    report.DeleteCell(nullptr);
    EXPECT_EQ(texts(), QStringList({"", "b", "c", "[AMT]|x"}));
    EXPECT_EQ(other.LineList().at(3)->Cells().size(), 2);

    // What is left still lays out.
    FillCounting(detail, 2);
    report.setDataSource(&detail);
    report.SetDataset("D", &detail);
    EXPECT_TRUE(report.PreparePrint(false));
}

TEST_F(ParvelReportStyleTest, RefusedTemplatesLeaveTheLoadedOne)
{
    ASSERT_TRUE(mergedTemplate().loadInto(report));
    const QByteArray good = mergedTemplate().bytes();
    struct Case
    {
        const char *why;
        QByteArray bytes;
    };
    QByteArray foreign = good;
    foreign[0] = 0x12;
    const Case cases[] = {
        {"a template that ends before its last cell", good.left(good.size() - 30)},
        {"a version word of another format", foreign},
        {"nothing at all", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh recorder per case starts the count at zero, so each refusal has to show exactly
        // one box. The report is not reloaded between cases, so its four lines must outlast all
        // three failures.
        MessageRecorder boxes;
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(report.LoadFromStream(buffer)) << c.why;
        EXPECT_EQ(boxes.count(), 1);
        if (boxes.count() > 0) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("从数据库中读取文件时错误!"));
        }
        EXPECT_EQ(report.LineList().size(), 4) << c.why;
    }
}

TEST_F(ParvelReportStyleTest, ReportFileLoadsOnlyAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bill.rpt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(mergedTemplate().bytes());
    file.close();

    MessageRecorder boxes;
    // Setting a missing path empties the report without a message, whereas loadfile on the same
    // path returns false and shows a box. The final count of one therefore also proves that the
    // successful load was silent.
    report.setReportFile(dir.filePath("none.rpt"));
    EXPECT_TRUE(report.LineList().isEmpty());
    EXPECT_EQ(boxes.count(), 0);
    report.setReportFile(path);
    EXPECT_EQ(report.LineList().size(), 4);
    EXPECT_EQ(report.ReportFile(), path);
    EXPECT_FALSE(report.loadfile(dir.filePath("none.rpt")));
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ParvelReportStyleTest, DataSetsAndVariablesByName)
{
    platform::MemDataSet other;
    report.SetDataset("d", &detail);
    report.SetDataset("M", &master);
    // Names compare without case, so D replaces the entry d instead of adding a third. The old
    // entry is dropped and the new one goes to the end: the list is then M, D, and index 1 holds
    // the new data set.
    report.SetDataset("D", &other);
    ASSERT_EQ(report.DatasetList().size(), 2);
    EXPECT_EQ(report.DatasetList().at(1).strName, QStringLiteral("D"));
    EXPECT_EQ(report.DatasetList().at(1).pDataset, &other);

    report.SetVarValue("  ", "ignored");
    EXPECT_TRUE(report.VarList().isEmpty());
    report.Resetself();
    EXPECT_TRUE(report.DatasetList().isEmpty());
}

TEST_F(ParvelReportStyleTest, SourcePrefixes)
{
    EXPECT_EQ(TParvelReportStyle::StripSourcePrefix("D.AMT"), QStringLiteral("AMT"));
    EXPECT_EQ(TParvelReportStyle::StripSourcePrefix("M.NAME"), QStringLiteral("NAME"));
    // Without a dot the result is empty, not the name itself.
    EXPECT_EQ(TParvelReportStyle::StripSourcePrefix("AMT"), QString());
}

TEST_F(ParvelReportStyleTest, DesignTimeListsCopyWhatTheyShould)
{
    TReportFields fields;
    fields.Add() = {"AMT", "金额", true};
    fields.SetColumn(0, {"OTHER", "单价", false});
    EXPECT_EQ(fields.GetColumn(0).FieldName, QStringLiteral("AMT")) << "only the display text is assigned";
    EXPECT_EQ(fields.GetColumn(0).DisplayText, QStringLiteral("单价"));
    TReportVars vars;
    vars.Add();
    // Here the name is copied too, unlike SetColumn of the fields above, which keeps the name AMT.
    vars.SetColumn(0, {"SHOP", "店名"});
    EXPECT_EQ(vars.GetColumn(0).VarName, QStringLiteral("SHOP"));
}

} // namespace
