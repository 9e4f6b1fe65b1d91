/*
 * Pins down how a report cell measures, places, merges, copies and interprets its content, with a
 * fake measurer so that heights can be worked out by hand. Text and borders give a cell its
 * minimum height, the row takes its height from its cells, and the surface stacks the rows;
 * rectangles are meaningful only after those steps. Merging links an owner cell with the cells it
 * covers through plain pointers on both sides, and moves their text to the owner. Several tests
 * use cells or rows without a surface, which must work as well.
 */
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/support/FakeTextMeasurer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Boxes of 10 × 20 pixels; borders of width 1 add 1 + 1, the inner padding 2.
class ReportCellTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for every test, so the fake measurer is in place before the test
    // body runs and goes away with the fixture.
    FakeMeasurerScope m_measurer {10, 20};
};

// Builds a row with a single measured cell. The cell belongs to the row, so the pointer handed out
// through the last parameter is valid only while the caller keeps the returned row.
std::unique_ptr<TReportLine> lineWithCell(int width, const QString &text, TReportCell **cell)
{
    auto line = std::make_unique<TReportLine>();
    line->CreateLine(0, 1, width);
    *cell = line->Cells().first();
    (*cell)->setCellText(text);
    (*cell)->CalcMinCellHeight();
    return line;
}

TEST_F(ReportCellTest, NewCellHasTheDesignDefaults)
{
    TReportCell cell;
    EXPECT_EQ(cell.CellType(), IsText);
    EXPECT_EQ(cell.CellIndex(), -1);
    EXPECT_TRUE(cell.LeftLine() && cell.TopLine() && cell.RightLine() && cell.BottomLine());
    EXPECT_EQ(cell.LeftLineWidth(), 1);
    EXPECT_EQ(cell.BkColor(), 0xFFFFFFu);
    EXPECT_EQ(cell.VertAlign(), 1);
    EXPECT_EQ(cell.LogFont().faceName(), QStringLiteral("宋体"));
    EXPECT_EQ(cell.LogFont().lfHeight, -13);
    EXPECT_EQ(cell.LogFont().lfCharSet, LogFontW::DefaultCharSet);
    EXPECT_EQ(cell.CellHeight(), 0) << "no row, no height";
    // The setter does not take the 7: the margin in use and the stored one both stay at 1.
    // MeasuredHeights therefore brings in another margin through LoadFields.
    cell.setLeftMargin(7);
    EXPECT_EQ(cell.LeftMargin(), 1);
    EXPECT_EQ(cell.StoredLeftMargin(), 1);
}

TEST_F(ReportCellTest, MeasuredHeights)
{
    struct Case
    {
        const char *why;
        int width;
        QString text;
        int storedMargin;
        bool fixedRow;
        int expected;
    };
    // The + 4 is the two border pixels plus the padding of 2. "abcd" in a 10-pixel cell puts one
    // character on each line, 4 * 20 + 4 = 84, but with a stored margin of 5 the same cell comes
    // to 20. A closing CR LF counts as an extra line here although SplitReportLines drops it,
    // while a closing lone LF does not. In a fixed row the 25 characters have no influence: 16 + 4
    // = 20.
    const Case cases[] = {
        {"an empty text measures as one line of 汉", 100, QString(), 1, false, 20 + 4},
        {"one line", 100, QStringLiteral("会员"), 1, false, 24},
        {"a closing CR LF adds the height of one line", 100, QStringLiteral("ab\r\n"), 1, false, 40 + 4},
        {"a closing CR LF alone", 100, QStringLiteral("\r\n"), 1, false, 40 + 4},
        {"an inner line break is one more line", 100, QStringLiteral("ab\r\ncd"), 1, false, 40 + 4},
        {"a lone LF at the end opens no line", 100, QStringLiteral("ab\n"), 1, false, 24},
        {"wrapping: 25 characters in 10 per line", 100, QString(25, u'x'), 1, false, 60 + 4},
        {"the narrowest cell still measures its text", 10, QStringLiteral("abcd"), 1, false, 80 + 4},
        {"a stored inner margin of 5 makes a 10-pixel cell narrow", 10, QStringLiteral("abcd"), 5, false, 2 + 18},
        {"a fixed row takes 16 pixels", 100, QString(25, u'x'), 1, true, 16 + 4},
    };
    for (const Case &c : cases) {
        TReportLine line;
        line.setFixRowHeight(c.fixedRow);
        line.CreateLine(0, 1, c.width);
        TReportCell *cell = line.Cells().first();
        // The fields are copied, changed and loaded back as a whole, so everything apart from
        // margin and text keeps its default. Measuring comes last because it depends on both.
        ReportCellFields f = cell->Fields();
        f.LeftMargin = c.storedMargin;
        f.CellText = c.text;
        cell->LoadFields(f);
        cell->CalcMinCellHeight();
        EXPECT_EQ(cell->MinCellHeight(), c.expected) << c.why;
    }
}

TEST_F(ReportCellTest, WidthIsAtLeastTenAndRemeasures)
{
    TReportCell *cell = nullptr;
    auto line = lineWithCell(100, QStringLiteral("abcdefghij"), &cell);
    EXPECT_EQ(cell->MinCellHeight(), 24);
    // A width of 3 is raised to 10, which leaves one of the ten letters per line: 10 * 20 + 4 =
    // 204. No separate call to measure is needed after setting the width.
    cell->setCellWidth(3);
    EXPECT_EQ(cell->CellWidth(), 10);
    EXPECT_EQ(cell->MinCellHeight(), 200 + 4);
}

TEST_F(ReportCellTest, BordersCountInTheHeightAndTheTextRectangle)
{
    TReportCell *cell = nullptr;
    auto line = lineWithCell(100, QStringLiteral("ab"), &cell);
    // Borders of 3 and 2 with the padding of 2 and one text line of 20 give 27.
    cell->setTopLineWidth(3);
    cell->setBottomLineWidth(2);
    EXPECT_EQ(cell->MinCellHeight(), 20 + 5 + 2);
    line->setLineTop(50);
    // 47 is 20 more than the cell needs, so bottom alignment has a visible distance to move the
    // text. The cell rectangle is computed after the height and the alignment are set, since it
    // depends on both.
    line->setLineHeight(47);
    line->CalcLineHeight();
    cell->setVertAlign(2);
    cell->CalcCellRect();
    EXPECT_EQ(cell->CellRect(), (ReportRect {0, 50, 100, 97}));
    // Bottom alignment moves the text down by 47 - 27.
    EXPECT_EQ(cell->TextRect(), (ReportRect {2, 50 + 3 + 1 + 20, 98, 50 + 27 - 1 - 2 + 20}));
}

TEST_F(ReportCellTest, CreateLineSplitsTheWidthEvenly)
{
    TReportLine line;
    line.CreateLine(77, 3, 640);
    ASSERT_EQ(line.Cells().size(), 3);
    // trunc(640 / 3 + 0.5) = 213
    EXPECT_EQ(line.Cells().at(2)->CellLeft(), 77 + 2 * 213);
    // Three cells of 213 cover 639 of the 640 pixels; the pixel left over is not given to any
    // cell.
    EXPECT_EQ(line.Cells().at(2)->CellWidth(), 213);
    EXPECT_EQ(line.Cells().at(1)->CellIndex(), 1);
    // A count of zero must not reach the division, and the cells already in the row stay.
    line.CreateLine(0, 0, 640);
    EXPECT_EQ(line.Cells().size(), 3) << "no cells: nothing to divide, nothing added";
}

TEST_F(ReportCellTest, MergeOverThreeRows)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    const QString texts[] = {QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")};
    for (int i = 0; i < 3; ++i) {
        auto *line = new TReportLine;
        line->setParvelReport(&surface);
        line->CreateLine(surface.LeftMargin(), 2, 200);
        line->Cells().first()->setCellText(texts[i]);
        line->Cells().last()->setCellText(QStringLiteral("右"));
        surface.LineList().append(line);
    }
    // The rows are laid out once before merging and again afterwards, because merging changes the
    // texts and heights the first layout was based on.
    surface.UpdateLines(false);
    TReportCell *top = surface.LineList().at(0)->Cells().first();
    TReportCell *middle = surface.LineList().at(1)->Cells().first();
    TReportCell *bottom = surface.LineList().at(2)->Cells().first();
    // Each call appends the covered cell's text to the owner's and empties the covered cell, so
    // the order of the two calls decides that the result reads 上中下.
    top->AddOwnedCell(middle);
    top->AddOwnedCell(bottom);
    surface.UpdateLines(false);

    EXPECT_EQ(top->CellText(), QStringLiteral("上中下"));
    EXPECT_TRUE(middle->CellText().isEmpty());
    EXPECT_TRUE(bottom->CellText().isEmpty());
    EXPECT_EQ(top->OwnedCellCount(), 2);
    EXPECT_EQ(middle->OwnerCell(), top);
    // The two heights are kept apart: 10 is what the cell asks of its own row, 24 is what the
    // joined text needs over the whole merged area.
    EXPECT_EQ(top->MinCellHeight(), 10) << "a merged cell holds its own row at 10 pixels";
    EXPECT_EQ(top->RequiredCellHeight(), 24);
    // Each row is as tall as its right cell (24); the merged rectangle spans all three.
    const ReportRect r = top->CellRect();
    EXPECT_EQ(r.Top, surface.TopMargin());
    // The three rows of 24 give a merged rectangle 72 pixels high.
    EXPECT_EQ(r.Bottom, surface.TopMargin() + 3 * 24);
    // The text of a merged cell ends one pixel before the right edge, whereas that of the single
    // cell in the border test ends two before it (98 of 100).
    EXPECT_EQ(top->TextRect().Right, r.Right - 1);
    // Centred: (72 - 24) / 2 = 24 down.
    EXPECT_EQ(top->TextRect().Top, r.Top + 2 + 24);

    // Without the right column the merged cell's own row is only 10 pixels high.
    for (TReportLine *line : surface.LineList())
        delete line->takeCell(1);
    // takeCell hands the cell over to the caller, which is why the loop deletes it. Once the right
    // cells are gone nothing holds the first row at 24, and the second row starts 10 pixels below
    // the top margin.
    surface.UpdateLines(false);
    EXPECT_EQ(surface.LineList().at(0)->LineHeight(), 10);
    EXPECT_EQ(surface.LineList().at(1)->LineTop(), surface.TopMargin() + 10);

    // Undoing a merge has to clear both sides of the link, the owner's list and the owner pointer
    // in each covered cell.
    top->RemoveAllOwnedCell();
    EXPECT_EQ(middle->OwnerCell(), nullptr);
    EXPECT_EQ(top->OwnedCellCount(), 0);
}

TEST_F(ReportCellTest, MergingAMergedCellTakesOverItsOwnedCells)
{
    TReportCell a, b, c;
    a.setCellText(QStringLiteral("a"));
    b.setCellText(QStringLiteral("b"));
    c.setCellText(QStringLiteral("c"));
    b.AddOwnedCell(&c);
    // At this point b holds "bc" and owns c. Taking b over appends that text to "a" and moves c as
    // well, so c points to a and b owns nothing: merges never nest here.
    a.AddOwnedCell(&b);
    EXPECT_EQ(a.CellText(), QStringLiteral("abc"));
    EXPECT_EQ(a.OwnedCellCount(), 2);
    EXPECT_EQ(b.OwnedCellCount(), 0);
    EXPECT_EQ(c.OwnerCell(), &a);
    // Adding b again must leave the list at two entries, b and c.
    a.AddOwnedCell(&b);
    EXPECT_EQ(a.OwnedCellCount(), 2) << "a cell already owned is not added twice";
}

TEST_F(ReportCellTest, CopyInsideAMerge)
{
    TReportCell owner, owned;
    owner.setCellText(QStringLiteral("头"));
    owned.setCellText(QStringLiteral("尾"));
    owner.AddOwnedCell(&owned);

    TReportCell plain;
    // Copying a covered cell makes the copy a covered cell of the same owner, placed at the end of
    // the list: owned, plain.
    plain.CopyCell(&owned, false);
    EXPECT_EQ(plain.OwnerCell(), &owner);
    EXPECT_EQ(owner.CellText(), QStringLiteral("头尾")) << "the copy's text is empty: nothing appended";
    EXPECT_EQ(owner.CellsList().last(), &plain);

    TReportCell inserted;
    // With true the copy goes directly before its source instead, so the list becomes inserted,
    // owned, plain.
    inserted.CopyCell(&owned, true);
    EXPECT_EQ(inserted.OwnerCell(), &owner);
    EXPECT_EQ(owner.CellsList().indexOf(&inserted), owner.CellsList().indexOf(&owned) - 1);
    // The links are removed while all four cells still exist; they are local variables and are
    // destroyed one after another when the test ends.
    owner.RemoveAllOwnedCell();
}

TEST_F(ReportCellTest, CopyWithAndWithoutContent)
{
    TReportCell source;
    source.setCellWidth(120);
    source.setHorzAlign(2);
    source.setCellType(IsBarCode);
    source.SetCellContain(CellBinding::Detail, QStringLiteral("CARDNO"), QStringLiteral("[卡号]"), QString(), nullptr);
    source.setCapitalization(true);
    source.setBarCodeStep(3);

    TReportCell layout;
    // Without content only the layout is taken over. The type counts as content, so the copy of a
    // bar-code cell is a text cell.
    layout.CopyCell(&source, false);
    EXPECT_EQ(layout.CellWidth(), 120);
    EXPECT_EQ(layout.HorzAlign(), 2);
    EXPECT_TRUE(layout.CellText().isEmpty());
    EXPECT_EQ(layout.CellType(), IsText);

    TReportCell full;
    // With content the text, the binding and the type come along. Capitalization and bar-code step
    // are set on the source beforehand so that their absence in the copy means something.
    full.CopyCell(&source, true);
    EXPECT_EQ(full.CellText(), QStringLiteral("[卡号]"));
    EXPECT_EQ(full.CellPrintProperty(), CellBinding::Detail);
    EXPECT_EQ(full.CellPrintContain(), QStringLiteral("CARDNO"));
    EXPECT_EQ(full.CellType(), IsBarCode);
    EXPECT_FALSE(full.Capitalization()) << "never copied";
    EXPECT_EQ(full.BarCodeStep(), 0) << "never copied";
}

TEST_F(ReportCellTest, MoneyDigits)
{
    struct Case
    {
        const char *text;
        const char *digits;
    };
    // The amount is rounded to two decimals and written without its point, so at least three
    // digits come out: "0" gives "000". 1.005 and 2.675 lie slightly below their decimal values as
    // doubles, yet must round up to 101 and 268, which rounding the bare double would miss. Text
    // that is no finite number, including 1e400, which overflows a double, gives an empty string.
    const Case cases[] = {
        {"678.45", "67845"},
        {"-5", "-500"},
        {"4567.8", "456780"},
        {"0", "000"},
        {"1.005", "101"},
        {"2.675", "268"},
        {"-1.005", "-101"},
        {"0.30000000000000004", "030"},
        {"abc", ""},
        {"", ""},
        {"12a", ""},
        {"inf", ""},
        {"-inf", ""},
        {"nan", ""},
        {"1e400", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MoneyDigits(QString::fromUtf8(c.text)), QString::fromUtf8(c.digits)) << c.text;
}

TEST_F(ReportCellTest, ContentPlans)
{
    struct Case
    {
        const char *why;
        TCellType type;
        QString text;
        CellContentPlan::Kind kind;
        QString shown;
    };
    // A text in square brackets is a binding not yet filled and is shown as it is, before any
    // bar-code check or money conversion. Other text that fails the bar-code check gets 错码 in
    // front. An empty text paints nothing in a text cell but still makes a bar code, and money
    // headings ignore the cell's text.
    const Case cases[] = {
        {"lower case, digits and a hyphen pass the check", IsBarCode, QStringLiteral("ab-12"), CellContentPlan::BarCode,
            QStringLiteral("ab-12")},
        {"a blank fails and shows 错码", IsBarCode, QStringLiteral("AB 12"), CellContentPlan::Text,
            QStringLiteral("错码AB 12")},
        {"Chinese fails", IsBarCode, QStringLiteral("卡"), CellContentPlan::Text, QStringLiteral("错码卡")},
        {"the blank filler shows as it is", IsBarCode, QStringLiteral("<<以下空白>>"), CellContentPlan::Text,
            QStringLiteral("<<以下空白>>")},
        {"an unfilled binding shows its name", IsBarCode, QStringLiteral("[卡号]"), CellContentPlan::Text,
            QStringLiteral("[卡号]")},
        {"an empty bar code draws start and stop", IsBarCode, QString(), CellContentPlan::BarCode, QString()},
        {"money digits", IsMoney, QStringLiteral("4567.8"), CellContentPlan::MoneyGrid, QStringLiteral("456780")},
        {"money of letters: only the grid", IsMoney, QStringLiteral("abc"), CellContentPlan::MoneyGrid, QString()},
        {"money binding", IsMoney, QStringLiteral("[金额]"), CellContentPlan::Text, QStringLiteral("[金额]")},
        {"money headings", IsMoneyTitle, QStringLiteral("x"), CellContentPlan::MoneyTitle, QString()},
        {"empty text paints nothing", IsText, QString(), CellContentPlan::Nothing, QString()},
        {"picture", IsBmp, QStringLiteral("[图]"), CellContentPlan::Picture, QString()},
    };
    for (const Case &c : cases) {
        // The cell has no row or surface: in these cases the plan follows from type and text
        // alone.
        TReportCell cell;
        cell.setCellType(c.type);
        cell.setCellText(c.text);
        const CellContentPlan plan = cell.ContentPlan();
        EXPECT_EQ(plan.kind, c.kind) << c.why;
        EXPECT_EQ(plan.text, c.shown) << c.why;
    }
}

TEST_F(ReportCellTest, MeasuringMarksOnlyASurfaceEdited)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    auto *line = new TReportLine;
    line->setParvelReport(&surface);
    line->CreateLine(0, 1, 100);
    surface.LineList().append(line);
    // The flag is cleared before each change, so that every check shows the effect of one setter
    // only.
    surface.setEditing(false);
    line->Cells().first()->setCellText(QStringLiteral("x"));
    EXPECT_TRUE(surface.Editing());

    surface.setEditing(false);
    line->setBandProPerty(QStringLiteral("表首"));
    EXPECT_TRUE(surface.Editing());
    // Setting the same band a second time is told apart from a change, so the flag stays down.
    surface.setEditing(false);
    line->setBandProPerty(QStringLiteral("表首"));
    EXPECT_FALSE(surface.Editing()) << "the same value is no change";

    TReportLine loose;
    loose.CreateLine(33, 2, 100);
    loose.Cells().first()->setCellText(QStringLiteral("y"));
    // Measuring has to cope with a row that has no surface to mark as edited. The cells are 100 /
    // 2 = 50 wide, which puts the second one at 33 + 50 = 83.
    loose.CalcLineHeight();
    EXPECT_EQ(loose.Cells().first()->CellLeft(), 33) << "a row without a surface keeps its first cell's left edge";
    EXPECT_EQ(loose.Cells().last()->CellLeft(), 83);
}

} // namespace
