/*
 * Lays out small report templates over in-memory data and compares the resulting pages down to the
 * text of each cell. A test fills the detail set, builds a template line by line and passes it to
 * layOut, which returns the pages as text; ok and errorText then tell the outcome, and the report
 * itself can be asked for counters, rectangles and alignment. Some tests load, bind and prepare a
 * report by hand instead, because they need a master set, missing data or several report objects.
 * Expected pages are built with column and numbers.
 */
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/MessageRecorder.h"

namespace {

using Dump = QList<QList<QStringList>>;

// A page of one-cell lines.
QList<QStringList> column(const QStringList &texts)
{
    QList<QStringList> lines;
    for (const QString &t : texts)
        lines << QStringList {t};
    return lines;
}

// Both ends are included: numbers(21, 25) gives five texts, and a from above to gives an empty
// list.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

class ReportLayoutTest : public RunTimeReportTest
{
};

TEST_F(ReportLayoutTest, TablesOfDataLineRowsWithAndWithoutFillerRows)
{
    struct Case
    {
        const char *why;
        bool newTable;
        QStringList lastPage;
    };
    const Case cases[] = {
        {"a new table is filled up to DataLine rows, the first filler saying so", true,
            numbers(21, 25) + QStringList {"<<以下空白>>", "", "", "", ""}},
        {"without NewTable the last table holds only its rows", false, numbers(21, 25)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Twenty-five rows at ten a table make tables of 10, 10 and 5. With IsNewTable the last
        // one gets five fillers, one with the text and four empty, so RowCount is 25 + 5 = 30;
        // without it nothing is added.
        FillCounting(detail, 25);
        RunTimeTemplate tpl;
        tpl.t.IsNewTable = c.newTable;
        tpl.line("内容", {"D:AMT"});
        const Dump pages = layOut(tpl);
        EXPECT_TRUE(ok) << errorText.toStdString();
        EXPECT_EQ(pages, (Dump {column(numbers(1, 10)), column(numbers(11, 20)), column(c.lastPage)}));
        EXPECT_EQ(report.PageNum(), 3);
        EXPECT_EQ(report.TableNum(), 4) << "the number of tables + 1";
        EXPECT_EQ(report.RowCount(), c.newTable ? 30 : 25) << "filler rows count as rows";
    }
}

TEST_F(ReportLayoutTest, FillerRowIsCentred)
{
    FillCounting(detail, 3);
    RunTimeTemplate tpl;
    tpl.t.IsNewTable = true;
    tpl.line("内容", {"D:AMT", "D:KEY"});
    layOut(tpl);
    // Asserted, not expected, because front() below must not be called on an empty page list.
    ASSERT_EQ(report.Pages().size(), 1u);
    const TReportCell *filler = report.Pages().front()->lines().at(3)->Cells().at(0);
    EXPECT_EQ(filler->CellText(), QStringLiteral("<<以下空白>>"));
    EXPECT_EQ(filler->HorzAlign(), 1);
    EXPECT_EQ(filler->VertAlign(), 1);
    EXPECT_EQ(report.Pages().front()->lines().at(3)->Cells().at(1)->CellText(), QString());
}

TEST_F(ReportLayoutTest, TitlePageHeadFootersAndSums)
{
    FillCounting(detail, 25);
    RunTimeTemplate tpl;
    // The table footer and the summary hold the same formula, so the kind of line decides what the
    // sum covers. 1 to 10 add up to 55, 11 to 20 to 155 and 21 to 25 to 115, and the summary's 325
    // is the three together.
    tpl.line("标题", {"T"})
        .line("页首", {"H"})
        .line("内容", {"D:AMT"})
        .line("表尾", {"&:求和(D.AMT)"})
        .line("总结", {"&:求和(D.AMT)"})
        .line("页尾", {"F"});
    const Dump pages = layOut(tpl);
    ASSERT_TRUE(ok) << errorText.toStdString();
    // The title only on the first table, a page head on every page, the table sum back to 0
    // in every table, the summary sum over all rows and only at the end of the data.
    EXPECT_EQ(pages,
        (Dump {
            column(QStringList {"T", "H"} + numbers(1, 10) + QStringList {"55.00", "F"}),
            column(QStringList {"H"} + numbers(11, 20) + QStringList {"155.00", "F"}),
            column(QStringList {"H"} + numbers(21, 25) + QStringList {"115.00", "325.00", "F"}),
        }));
}

TEST_F(ReportLayoutTest, DetailKeyGroupsInOrderOfFirstAppearance)
{
    // A comes back after B, so grouping only neighbouring rows would give A twice. The Z row is
    // there to be hidden by the filter and must not show up as a group.
    FillKeyAmounts(detail, {{"A", 1}, {"B", 2}, {"A", 3}, {"A", 4}, {"Z", 9}});
    ASSERT_TRUE(detail.setFilter("KEY <> 'Z'"));
    ASSERT_TRUE(detail.setFiltered(true));
    RunTimeTemplate tpl;
    // Two rows a table cut group A, which has three: 1 and 3 on one page, then 4 with the footer 1
    // + 3 + 4 = 8.00.
    tpl.t.DataLine = 2;
    tpl.line("组首", {"D:KEY"}).line("内容", {"D:AMT"}).line("组尾", {"&:求和(D.AMT)"});
    const Dump pages = layOut(tpl);
    ASSERT_TRUE(ok) << errorText.toStdString();
    // Group A breaks after two rows: its head is not repeated and its footer waits for the
    // table that ends the group, with the sum of the whole group.
    EXPECT_EQ(pages,
        (Dump {
            column({"A", "1", "3"}),
            column({"4", "8.00"}),
            column({"B", "2", "2.00"}),
        }));
    // After the layout the caller's own filter must still be in force, with four of the five
    // records visible, even though the rows were laid out group by group.
    EXPECT_EQ(detail.filter(), QStringLiteral("KEY <> 'Z'"));
    EXPECT_TRUE(detail.filtered());
    EXPECT_EQ(detail.recordCount(), 4);
}

TEST_F(ReportLayoutTest, MasterRecordsAreGroupsAndTheSummaryEndsTheLast)
{
    master.setFields({{"NAME", platform::FieldType::String, 10}});
    master.appendLoaded({"X"});
    master.appendLoaded({"Y"});
    master.open();
    // Nothing ties these rows to a master record, so both rows print under X and again under Y.
    FillCounting(detail, 2);
    RunTimeTemplate tpl;
    tpl.line("组首", {"M:NAME"}).line("内容", {"D:AMT"}).line("总结", {"S"});
    ASSERT_TRUE(tpl.loadInto(report));
    report.setDataSource(&detail);
    report.setMasterSource(&master);
    // The names are the prefixes by which the cells M:NAME and D:AMT find their sets; the two
    // setters above say which set gives the rows and which the groups.
    report.SetDataset("M", &master);
    report.SetDataset("D", &detail);
    ASSERT_TRUE(report.PreparePrint(false));
    EXPECT_EQ(report.DumpPages(), (Dump {column({"X", "1", "2"}), column({"Y", "1", "2", "S"})}));
}

TEST_F(ReportLayoutTest, PageBreakLineRepeatsTheRowsOfItsTable)
{
    FillCounting(detail, 5);
    RunTimeTemplate tpl;
    // Five rows make tables of 2, 2 and 1. Each prints its rows above the break line and again
    // below it, so a table of n rows takes 2n + 1 lines: 5, 5 and 3.
    tpl.t.DataLine = 2;
    tpl.line("内容", {"D:AMT"}).line("分页行", {"----"}).line("内容", {"D:AMT"});
    const Dump pages = layOut(tpl);
    ASSERT_TRUE(ok) << errorText.toStdString();
    EXPECT_EQ(pages,
        (Dump {
            column({"1", "2", "----", "1", "2"}),
            column({"3", "4", "----", "3", "4"}),
            column({"5", "----", "5"}),
        }));
}

TEST_F(ReportLayoutTest, TablesPerPage)
{
    FillCounting(detail, 25);
    RunTimeTemplate tpl;
    // Two tables of ten rows share a page, so the first page takes rows 1 to 20. The head comes
    // once a page, not once a table.
    tpl.t.TablePerPage = 2;
    tpl.line("标题", {"T"}).line("页首", {"H"}).line("内容", {"D:AMT"});
    const Dump pages = layOut(tpl);
    ASSERT_TRUE(ok) << errorText.toStdString();
    EXPECT_EQ(pages,
        (Dump {
            column(QStringList {"T", "H"} + numbers(1, 20)),
            column(QStringList {"H"} + numbers(21, 25)),
        }));
}

TEST_F(ReportLayoutTest, BillKeepsTablesOnOnePage)
{
    // Lines are 24 pixels: after a table of three rows and its footer the page has no room
    // for another whole table, so a report breaks the page; a bill goes on.
    FillCounting(detail, 5);
    RunTimeTemplate tpl;
    // A full table is four lines, 96 pixels, and two would need 192 of the 150. The height
    // therefore ends the page long before the five tables allowed below are reached.
    tpl.t.PageHeight = 150;
    tpl.t.DataLine = 3;
    tpl.t.TablePerPage = 5;
    tpl.line("内容", {"D:AMT"}).line("表尾", {"end"});
    const Dump report_ = layOut(tpl, false);
    EXPECT_EQ(report_, (Dump {column({"1", "2", "3", "end"}), column({"4", "5", "end"})}));
    const Dump bill = layOut(tpl, true);
    ASSERT_EQ(bill.size(), 1);
    // Only the first table and the very last line are pinned down here. The row count of 5 further
    // down shows that no row was counted twice.
    EXPECT_EQ(bill.front().mid(0, 4), column({"1", "2", "3", "end"}));
    EXPECT_EQ(bill.front().last(), QStringList {"end"});
    EXPECT_EQ(report.RowCount(), 5);
}

TEST_F(ReportLayoutTest, TemplatesTheDataDoesNotFitLayOutNothing)
{
    struct Case
    {
        const char *why;
        int dataLine;
        QString cell;
    };
    const Case cases[] = {
        {"no rows per table", 0, "D:AMT"},
        {"a field the detail set does not have", 10, "D:NOPE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        MessageRecorder boxes;
        FillCounting(detail, 25);
        RunTimeTemplate tpl;
        tpl.t.DataLine = c.dataLine;
        // The title needs no data, so an empty result shows that even lines which could be printed
        // are dropped when the layout fails.
        tpl.line("标题", {"T"}).line("内容", {c.cell});
        const Dump pages = layOut(tpl);
        EXPECT_FALSE(ok);
        EXPECT_EQ(errorText, QStringLiteral("报表格式错误"));
        EXPECT_TRUE(pages.isEmpty()) << "no partial report";
        EXPECT_EQ(boxes.count(), 0) << "the print that asked shows the error";
    }
}

TEST_F(ReportLayoutTest, MissingDetailDataIsSaid)
{
    MessageRecorder boxes;
    RunTimeTemplate tpl;
    tpl.line("内容", {"D:AMT"});
    ASSERT_TRUE(tpl.loadInto(report));
    EXPECT_FALSE(report.PreparePrint(false));
    EXPECT_TRUE(report.Pages().empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("数据集没有设置或没有打开！"));

    // A registered set that is not open is said too, and the layout goes on to the detail check.
    boxes.clear();
    platform::MemDataSet closed;
    report.SetDataset("D", &closed);
    report.setDataSource(&closed);
    EXPECT_FALSE(report.PreparePrint(false));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.messages().at(0).text, QStringLiteral("DataSoure 或 MasterDataSource 没有设置"));
    EXPECT_EQ(boxes.messages().at(1).text, QStringLiteral("数据集没有设置或没有打开！"));
}

TEST_F(ReportLayoutTest, TotalsComeFromThisLayout)
{
    RunTimeTemplate tpl;
    // The page head comes before the rows, so the number of pages has to be known before the first
    // head can be written out.
    tpl.line("页首", {"`:PAGECOUNT"}).line("内容", {"D:AMT"}).line("表尾", {"`:TableNum/TableCount"});
    FillCounting(detail, 25);
    Dump pages = layOut(tpl);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages.at(0).first(), QStringList {"第1页 , 共 3页"});
    EXPECT_EQ(pages.at(2).first(), QStringList {"第3页 , 共 3页"});
    // The last line of a table already counts that table.
    EXPECT_EQ(pages.at(0).last(), QStringList {"2/3"});

    // A shorter report right after shows its own totals, not those of the layout before.
    FillCounting(detail, 5);
    pages = layOut(tpl);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.at(0).first(), QStringList {"第1页 , 共 1页"});
    EXPECT_EQ(report.PageCount(), 1);
    EXPECT_EQ(report.TableCount(), 1);
}

TEST_F(ReportLayoutTest, TotalsThatChangeTheirCellsHeightMovePageBreaksAsAFreshLayoutDoes)
{
    // A page total of two digits takes two lines of the page head: the pages then hold fewer
    // rows. A layout that reuses its counting pass must come to the pages of one that lays
    // the report out again (a cell hook makes the report do that).
    RunTimeTemplate tpl;
    tpl.t.PageHeight = 300;
    // Far above any row count used here, so that only the page height breaks pages. At 24 pixels a
    // line, 300 pixels hold at most 12 lines, ten of them rows beside head and foot, so 95 rows
    // need ten pages or more.
    tpl.t.DataLine = 1000;
    tpl.line("页首", {"`:PAGECOUNT"}).line("内容", {"D:AMT"}).line("页尾", {"`:TABLENUM/TABLECOUNT"});
    struct Layout
    {
        QList<QList<QStringList>> texts;
        // Top and height of each line, so that two layouts with equal texts but shifted lines
        // still count as different.
        QList<QList<std::pair<int, int>>> tops;
    };
    auto layOutOnce = [&](bool hook) {
        // A new report for each run, so that neither layout can start from counts the other left
        // behind.
        TParvelReportStyle fresh(&printer);
        // EXPECT is used because ASSERT returns without a value, which a lambda with a result does
        // not allow.
        EXPECT_TRUE(tpl.loadInto(fresh));
        fresh.setDataSource(&detail);
        fresh.SetDataset("D", &detail);
        if (hook)
            fresh.SetCellProperty = [](TParvelReportStyle *) {};
        EXPECT_TRUE(fresh.PreparePrint(false));
        Layout out {fresh.DumpPages(), {}};
        for (const auto &page : fresh.Pages()) {
            QList<std::pair<int, int>> &lines = out.tops.emplace_back();
            for (const TReportLine *line : page->lines())
                lines.append({line->LineTop(), line->LineHeight()});
        }
        return out;
    };
    for (const int rows : {5, 50, 85, 95, 120}) {
        SCOPED_TRACE(rows);
        FillCounting(detail, rows);
        const Layout reused = layOutOnce(false);
        const Layout fresh = layOutOnce(true);
        EXPECT_EQ(reused.texts, fresh.texts);
        EXPECT_EQ(reused.tops, fresh.tops);
        const qsizetype pages = reused.texts.size();
        // The two layouts could agree and both be wrong, so the printed totals are also held
        // against the number of pages really made.
        for (qsizetype i = 0; i < pages; ++i)
            EXPECT_EQ(reused.texts.at(i).first().first(), QStringLiteral("第%1页 , 共 %2页").arg(i + 1).arg(pages));
    }
}

TEST_F(ReportLayoutTest, MergedCellsSpanTheirLaidOutRows)
{
    FillCounting(detail, 2);
    RunTimeTemplate tpl;
    tpl.line("内容", {"D:AMT", "D:KEY"}).line("内容", {"", "x"});
    tpl.t.Lines[0].Cells[0].Owned = {{1, 0}};
    tpl.t.Lines[1].Cells[0].Owner = {0, 0};
    const Dump pages = layOut(tpl);
    ASSERT_TRUE(ok) << errorText.toStdString();
    EXPECT_EQ(pages, (Dump {{{"1", "A"}, {"", "x"}, {"2", "A"}, {"", "x"}}}));
    const QList<TReportLine *> &lines = report.Pages().front()->lines();
    for (int row : {0, 2}) {
        const TReportCell *owner = lines.at(row)->Cells().at(0);
        EXPECT_EQ(lines.at(row + 1)->Cells().at(0)->OwnerCell(), owner);
        EXPECT_EQ(owner->CellRect().height(), lines.at(row)->LineHeight() + lines.at(row + 1)->LineHeight());
    }
}

TEST_F(ReportLayoutTest, LinesMergedIntoATitleGoWithIt)
{
    FillCounting(detail, 15);
    RunTimeTemplate tpl;
    tpl.line("标题", {"T"}).line("表首", {"h"}).line("内容", {"D:AMT"});
    tpl.t.Lines[0].Cells[0].Owned = {{1, 0}};
    tpl.t.Lines[1].Cells[0].Owner = {0, 0};
    tpl.t.Lines[1].Cells[0].Fields.CellText.clear();
    const Dump pages = layOut(tpl);
    ASSERT_TRUE(ok) << errorText.toStdString();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(0).mid(0, 3), column({"T", "", "1"}));
    // Without the title on page two, the line merged into it is gone as well, and the page starts
    // straight with row 11.
    EXPECT_EQ(pages.at(1), column(numbers(11, 15)));
}

} // namespace
