/*
 * Checks the design surface: page size and margins with and without a printer, stacking of rows,
 * edit marks, and painting for screen and print. Fakes replace the printer and the text measuring,
 * so positions come out as fixed numbers, and painting is judged by reading pixels. Layout and
 * painting tests fill a surface with BuildTable, and those that change rows or cells call
 * UpdateLines before comparing. NoPrinter, LastPageWidth, CurrentCell and LastSelectedCell are
 * globals, so their values can outlive a test.
 */
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "tests/reports/ReportTestTable.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/MessageRecorder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class ParvelReportTest : public ::testing::Test
{
protected:
    FakeMeasurerScope m_measurer {10, 20};
};

// Scans one pixel column from top up to but not including bottom, for an exact match. An empty
// span gives false, so expecting a colour to be absent proves nothing there.
bool columnHasColor(const QImage &image, int x, int top, int bottom, const QColor &color)
{
    for (int y = top; y < bottom; ++y) {
        if (image.pixelColor(x, y) == color)
            return true;
    }
    return false;
}

// The right and bottom of a QRect are inclusive: width 3 at x 394 covers 394 to 396. An empty
// rectangle counts as white.
bool regionIsWhite(const QImage &image, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return false;
    return true;
}

TEST_F(ParvelReportTest, NewSurfaceWithoutAPrinter)
{
    FakeReportPrinter none(false);
    TParvelReport surface(nullptr, &none);
    EXPECT_TRUE(NoPrinter);
    EXPECT_EQ(surface.PageWidth(), 768);
    EXPECT_EQ(surface.PageHeight(), 1058);
    EXPECT_EQ(surface.Paper(), (ReportPaper {256, 2970, 2100, 0}));
    EXPECT_EQ(surface.GetMargin(), (ReportRect {20, 20, 20, 20}));
    // trunc(96 × 20 / 25 + 0.5) on every side.
    EXPECT_EQ(surface.MarginPixels(), (ReportRect {77, 77, 77, 77}));
    EXPECT_EQ(surface.width(), 768);
    EXPECT_TRUE(surface.IsNewTable());
    EXPECT_EQ(surface.DataLine(), 57);
    EXPECT_EQ(surface.TablePerPage(), 1);
    EXPECT_FALSE(surface.Editing());

    // Without a printer a size set earlier stands.
    surface.NoPageSetSize(500, 600);
    surface.CalcWndSize();
    EXPECT_EQ(surface.PageWidth(), 500);
    EXPECT_EQ(surface.height(), 600);
}

TEST_F(ParvelReportTest, PrintingWithoutAPrinterWarns)
{
    MessageRecorder boxes;
    FakeReportPrinter none(false);
    TParvelReport surface(nullptr, &none);
    QString error;
    EXPECT_FALSE(surface.PrintIt(&error));
    EXPECT_EQ(error, QStringLiteral("未安装打印机"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, platform::MessageKind::Warning);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("未安装打印机"));
    EXPECT_EQ(none.jobs, 0);
}

TEST_F(ParvelReportTest, PageFromThePrinter)
{
    FakeReportPrinter printer;
    TParvelReport first(nullptr, &printer);
    // 1587 and 2245 dots at 192 per inch, in screen pixels.
    EXPECT_EQ(first.PageWidth(), 794);
    // Dots × 96 / 192, with halves rounded up: 1587 gives 793.5 and so 794, 2245 gives 1122.5 and
    // so 1123.
    EXPECT_EQ(first.PageHeight(), 1123);
    EXPECT_EQ(first.Paper(), (ReportPaper {9, 2100, 2970, 1}));
    EXPECT_FALSE(NoPrinter);

    first.NoPageSetSize(500, 600);
    EXPECT_EQ(LastPageWidth, 500);
    first.CalcWndSize();
    EXPECT_EQ(first.PageWidth(), 500) << "with a printer a set size stands too";
    TParvelReport second(nullptr, &printer);
    EXPECT_EQ(second.PageWidth(), 794) << "a new surface starts from the printer again";
}

TEST_F(ParvelReportTest, ScaleSizesTheControlAndRefusesZero)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    surface.SetScale(50);
    // Half of 794 is 397, and half of 1123 is 561.5, which rounds to 562. A scale of zero is
    // refused and leaves both the stored scale and the size as they were.
    EXPECT_EQ(surface.size(), QSize(397, 562));
    surface.SetScale(0);
    EXPECT_EQ(surface.ReportScale(), 50);
    EXPECT_EQ(surface.size(), QSize(397, 562));

    // At half size the whole page still shows: its frame reaches the control's far corner.
    const QImage image = surface.grab().toImage();
    EXPECT_EQ(image.size(), QSize(397, 562));
    EXPECT_FALSE(regionIsWhite(image, QRect(394, 100, 3, 1)));
    EXPECT_FALSE(regionIsWhite(image, QRect(100, 559, 1, 3)));
}

TEST_F(ParvelReportTest, MarginsConvertOnTheRealPaperAfterARulerPaint)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    surface.ShowRuler = true;
    surface.resize(surface.size());
    (void)surface.grab();
    EXPECT_EQ(surface.Paper(), (ReportPaper {9, 2100, 2970, 1})) << "painting keeps the paper";
    // Paper sizes are tenths of a millimetre, so 2100 by 2970 means 210 by 297. Left is 794 × 20 /
    // 210 = 75.6, cut to 75; bottom is 1123 × 30 / 297 = 113.4, cut to 113. Had the ruler paint
    // replaced the paper, these divisors would be wrong.
    surface.SetMargin(20, 20, 10, 30);
    // trunc(mm × page pixels / paper millimetres), no rounding.
    EXPECT_EQ(surface.MarginPixels(), (ReportRect {75, 75, 37, 113}));
    EXPECT_EQ(surface.GetMargin(), (ReportRect {20, 20, 10, 30}));

    surface.setPaper({9, 2100, 2970, 2});
    surface.SetMargin(10, 10, 10, 10);
    // Orientation 2 swaps the paper sides but leaves the page at 794 by 1123 pixels: 7940 / 297
    // gives 26 and 11230 / 210 gives 53.
    EXPECT_EQ(surface.LeftMargin(), 794 * 10 / 297) << "landscape counts the length across";
    EXPECT_EQ(surface.TopMargin(), 1123 * 10 / 210);

    // Half a millimetre is too small to scale by, so the page width drops out of the sum and 20 mm
    // becomes 20 × 96 / 25.4 = 75.6, cut to 75.
    surface.setPaper({256, 5, 5, 1});
    surface.SetMargin(20, 20, 20, 20);
    EXPECT_EQ(surface.LeftMargin(), int(20 * 96 / 25.4)) << "paper under a millimetre: screen millimetres";
}

TEST_F(ParvelReportTest, UpdateLinesStacksTheRows)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    // The margins of 77 leave 794 - 154 = 640 pixels, 320 per column. Fifty characters of 10
    // pixels need two lines, and a row is as high as its text lines plus 4 pixels: 24 for one
    // line, 44 for two.
    BuildTable(surface, 2, {{QStringLiteral("a"), QStringLiteral("b")}, {QString(25 * 2, u'x')}, {}});
    const auto &lines = surface.LineList();
    ASSERT_EQ(lines.size(), 3);
    // Cells of (794 - 154) / 2 = 320 pixels take 32 characters a line.
    EXPECT_EQ(lines.at(0)->LineTop(), 77);
    EXPECT_EQ(lines.at(0)->LineHeight(), 24);
    EXPECT_EQ(lines.at(1)->LineTop(), 77 + 24);
    EXPECT_EQ(lines.at(1)->LineHeight(), 44);
    EXPECT_EQ(lines.at(2)->LineTop(), 77 + 24 + 44);
    EXPECT_EQ(lines.at(2)->Index(), 2);
    EXPECT_EQ(lines.at(1)->Cells().at(1)->CellLeft(), 77 + 320);
    EXPECT_EQ(lines.at(1)->PrevLineRect(), (ReportRect {77, 101, 77 + 640, 101 + 44}));

    lines.at(1)->setLineHeight(60);
    surface.UpdateLines(false);
    EXPECT_EQ(lines.at(2)->LineTop(), 77 + 24 + 60) << "a dragged height counts";
}

TEST_F(ParvelReportTest, SettersMarkTheTemplateEdited)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    // 57 is the value a new surface starts with, so this call changes nothing and leaves the mark
    // off. The mark is cleared between the later setters so that each has to set it again.
    surface.SetDataLine(57);
    EXPECT_FALSE(surface.Editing());
    surface.SetDataLine(20);
    EXPECT_TRUE(surface.Editing());
    surface.setEditing(false);
    surface.SetTablePerPage(2);
    EXPECT_TRUE(surface.Editing());
    surface.setEditing(false);
    surface.SetIsNewTable(false);
    EXPECT_TRUE(surface.Editing());
}

TEST_F(ParvelReportTest, ResetContentForgetsEveryCell)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    BuildTable(surface, 2, {{QStringLiteral("a"), QStringLiteral("b")}});
    TReportCell *cell = surface.LineList().first()->Cells().first();
    // References to the cell sit in the surface and in two globals. ResetContent has to clear them
    // together with the lines, or they would point to a cell that is gone from the table.
    surface.CopyCell = cell;
    CurrentCell = cell;
    LastSelectedCell = cell;
    surface.SelectCells().append(cell);
    surface.FieldList.append(new TFieldVarItem {QStringLiteral("卡号"), QStringLiteral("M.CARDNO"), true});
    surface.ResetContent();
    EXPECT_TRUE(surface.LineList().isEmpty());
    EXPECT_TRUE(surface.SelectCells().isEmpty());
    EXPECT_TRUE(surface.FieldList.isEmpty());
    EXPECT_EQ(surface.CopyCell, nullptr);
    EXPECT_EQ(CurrentCell, nullptr);
    EXPECT_EQ(LastSelectedCell, nullptr);
    EXPECT_EQ(surface.SingleColor(), 0xFFFFFFu);
}

TEST_F(ParvelReportTest, DesignLookShowsGuidesForMissingBorders)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    BuildTable(surface, 2, {{}, {}});
    for (TReportLine *line : surface.LineList()) {
        for (TReportCell *cell : line->Cells()) {
            cell->setLeftLine(false);
            cell->setTopLine(false);
        }
    }
    surface.UpdateLines(true);
    const TReportCell *first = surface.LineList().at(0)->Cells().at(0);
    const TReportCell *second = surface.LineList().at(0)->Cells().at(1);
    const TReportCell *below = surface.LineList().at(1)->Cells().at(1);
    const QColor guide = ColorFromRef(0xC0C0C0);

    QImage design(surface.PageWidth(), surface.PageHeight(), QImage::Format_RGB32);
    design.fill(Qt::white);
    // Copied while still white. QImage shares its data until one copy is painted on, so the design
    // painting does not show up in the print image.
    QImage print = design;
    {
        QPainter p(&design);
        surface.PaintPage(p, QRect(0, 0, design.width(), design.height()));
        QPainter q(&print);
        surface.PaintCellsForPrint(q);
    }
    const ReportRect r1 = first->CellRect(), r2 = second->CellRect(), r3 = below->CellRect();
    EXPECT_TRUE(columnHasColor(design, r1.Left, r1.Top + 1, r1.Bottom - 1, guide)) << "first cell of a row";
    // Guides mark the left edge of a row's first cell. The neighbour's left edge and the top of
    // row 2 adjoin another cell and get none.
    EXPECT_FALSE(columnHasColor(design, r2.Left, r2.Top + 2, r2.Bottom - 2, guide)) << "its right neighbour";
    EXPECT_FALSE(columnHasColor(design, (r3.Left + r3.Right) / 2, r3.Top, r3.Top + 1, guide)) << "top of row 2";
    EXPECT_FALSE(columnHasColor(print, r1.Left, r1.Top + 1, r1.Bottom - 1, guide)) << "print look: no guides";
    EXPECT_TRUE(columnHasColor(print, r2.Right, r2.Top + 1, r2.Bottom - 1, Qt::black)) << "right border is on";
    EXPECT_TRUE(regionIsWhite(print, QRect(0, 0, 70, 70))) << "print look: no frame or margin marks";
}

// A row of fixed height holds one line of 20 pixels in a text rectangle of 16: the text is
// clipped to it and the lines that do not fit are not drawn, so nothing reaches the row below.
TEST_F(ParvelReportTest, TextOfAFixedHeightRowStaysInsideItsCell)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    BuildTable(
        surface, 4, {{QStringLiteral("汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉")}, {}});
    TReportLine *fixed = surface.LineList().first();
    // The flag goes on before the minimum heights are worked out again, so the long text does not
    // stretch the row; the assertion on 16 pixels confirms it. With the borders off, any ink found
    // later is text.
    fixed->setFixRowHeight(true);
    for (TReportLine *line : surface.LineList())
        for (TReportCell *cell : line->Cells()) {
            cell->setLeftLine(false);
            cell->setTopLine(false);
            cell->setRightLine(false);
            cell->setBottomLine(false);
            cell->CalcMinCellHeight();
        }
    surface.UpdateLines(true);
    const TReportCell *cell = fixed->Cells().first();
    ASSERT_EQ(cell->TextRect().Bottom - cell->TextRect().Top, 16);

    QImage print(surface.PageWidth(), surface.PageHeight(), QImage::Format_RGB32);
    print.fill(Qt::white);
    {
        QPainter p(&print);
        surface.PaintCellsForPrint(p);
    }
    const ReportRect text = cell->TextRect();
    const ReportRect below = surface.LineList().at(1)->Cells().first()->CellRect();
    EXPECT_FALSE(regionIsWhite(print, QRect(text.Left, text.Top, text.width(), text.height())))
        << "the first line shows";
    // Bottom is exclusive, so the probe starts on the first pixel row under the text. It reaches
    // two pixels past either side and down to the end of the next row.
    EXPECT_TRUE(regionIsWhite(print, QRect(text.Left - 2, text.Bottom, text.width() + 4, below.Bottom - text.Bottom)))
        << "nothing below the text rectangle";
    EXPECT_TRUE(regionIsWhite(print, QRect(text.Right + 1, text.Top, 2, text.height()))) << "nor beside it";
}

TEST_F(ParvelReportTest, SelectionIsInverted)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    BuildTable(surface, 2, {{}});
    TReportCell *cell = surface.LineList().first()->Cells().first();
    surface.SelectCells().append(cell);
    QImage image(surface.PageWidth(), surface.PageHeight(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        surface.PaintPage(p, QRect(0, 0, image.width(), image.height()));
    }
    const ReportRect r = cell->CellRect();
    // Five pixels in and three down is clear of the borders, and the cells hold no text, so the
    // point shows plain background: white turned black in the selected cell, still white in the
    // other.
    EXPECT_EQ(image.pixelColor(r.Left + 5, r.Top + 3), QColor(Qt::black));
    const ReportRect other = surface.LineList().first()->Cells().last()->CellRect();
    EXPECT_EQ(image.pixelColor(other.Left + 5, other.Top + 3), QColor(Qt::white));
}

TEST_F(ParvelReportTest, PrintItPaintsTheCellsScaledToThePrinterPage)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    BuildTable(surface, 1, {{}});
    // The screen scale must not reach the printout, which maps unscaled page pixels to printer
    // dots.
    surface.SetScale(50);
    QString error;
    ASSERT_TRUE(surface.PrintIt(&error)) << error.toStdString();
    EXPECT_EQ(printer.dialogsShown, 1);
    EXPECT_EQ(printer.lastJobName, QStringLiteral("Oskel报表"));
    // The printer page is twice the screen page: the cell's left border at 77 lands near 154.
    const ReportRect r = surface.LineList().first()->Cells().first()->CellRect();
    // A row from 77 to 101 gives 178, which is its middle, 89, in doubled dots. The real ratio is
    // 1587 / 794, just under 2, so the border may fall on either of two columns.
    const int y = (r.Top + r.Bottom); // the middle, doubled
    EXPECT_TRUE(columnHasColor(printer.page, 154, y - 2, y + 2, Qt::black)
        || columnHasColor(printer.page, 155, y - 2, y + 2, Qt::black));
    EXPECT_TRUE(regionIsWhite(printer.page, QRect(0, 0, 140, 140)));

    printer.acceptDialog = false;
    EXPECT_FALSE(surface.PrintIt(&error));
    EXPECT_EQ(printer.jobs, 1) << "cancelled: nothing printed";
}

} // namespace
