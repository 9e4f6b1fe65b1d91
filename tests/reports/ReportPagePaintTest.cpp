/*
 * Paints small pages of cells in two ways and demands the same picture from both. Each case builds
 * a grid, changes some of its cells, lays it out and then paints it once cell by cell and once
 * through PaintPrintedLines. Apart from the pictures, a case also states whether the cells keep
 * inside their borders, which paintsApart works out from the cells themselves. The pictures must
 * match whichever answer that gives.
 */
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportPage.h"
#include "reports/ReportTemplateLines.h"
#include "tests/support/FakeTextMeasurer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Rows of cells laid out from the top-left corner: each row's cell widths and texts.
struct Page
{
    // Keeps the lines alive for the raw pointers in the list below. Moving a unique_ptr into the
    // vector does not move the line, so those pointers stay valid.
    std::vector<std::unique_ptr<TReportLine>> owned;
    QList<TReportLine *> lines;

    explicit Page(const std::vector<std::vector<int>> &rows)
    {
        for (const std::vector<int> &widths : rows) {
            auto line = std::make_unique<TReportLine>();
            // Cells stand edge to edge: widths 100, 100, 100 start at 10, 110 and 210, so
            // neighbours share a border.
            int left = 10;
            for (const int width : widths) {
                auto *cell = new TReportCell;
                cell->setCellLeft(left);
                cell->setCellWidth(width);
                cell->setCellText(QStringLiteral("格%1").arg(lines.size()));
                line->appendCell(cell);
                left += width;
            }
            lines.append(line.get());
            owned.push_back(std::move(line));
        }
    }
    // Hands out a changeable cell from a const page, which is how a case's change can work on the
    // const Page it is given.
    TReportCell *at(int row, int column) const { return lines.at(row)->Cells().at(column); }
    void layOut() const { LayoutReportLines(lines, 10); }
};

QImage painted(const Page &, const std::function<void(QPainter &)> &paint)
{
    // A new QImage has undefined pixels, so it is filled before painting; otherwise two equal
    // paintings could differ.
    QImage image(420, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return image;
}

bool paintsApart(const Page &page)
{
    // Two passes are needed, because each cell is judged against the widest border on the whole
    // page. One cell with a border of 4 changes the measure for its neighbours too.
    int widest = 1;
    for (const TReportLine *line : page.lines) {
        for (const TReportCell *cell : line->Cells())
            widest = qMax(widest, cell->WidestBorder());
    }
    for (const TReportLine *line : page.lines) {
        for (const TReportCell *cell : line->Cells()) {
            if (!cell->PaintsInsideBorders(widest))
                return false;
        }
    }
    return true;
}

// A page painted borders first must show exactly what its cells show painted one by one,
// whether the borders could go out first or not.
TEST(ReportPagePaintTest, BordersFirstShowWhatEachCellPaints)
{
    FakeMeasurerScope measurer {10, 20};
    struct Case
    {
        const char *why;
        std::vector<std::vector<int>> rows;
        std::function<void(const Page &)> change;
        bool apart;
    };
    const Case cases[] = {
        {"a grid: shared borders and the lines through it are drawn once", {{100, 100, 100}, {100, 100, 100}},
            [](const Page &) {}, true},
        {"columns that do not line up from row to row", {{80, 120, 100}, {150, 150}, {60, 60, 60, 60, 60}},
            [](const Page &) {}, true},
        {"borders switched off on either side of a shared line", {{100, 100, 100}, {100, 100, 100}},
            [](const Page &p) {
                // Here the left neighbour still draws the shared line. The next two calls switch
                // off both sides of one line, and the last two do the same between the rows, so
                // those stretches must stay blank.
                p.at(0, 1)->setLeftLine(false);
                p.at(1, 1)->setRightLine(false);
                p.at(1, 2)->setLeftLine(false);
                p.at(0, 0)->setBottomLine(false);
                p.at(1, 0)->setTopLine(false);
            },
            true},
        {"a line with a gap where neither cell draws it", {{100, 100, 100}, {100, 100, 100}},
            [](const Page &p) {
                // Both cells at this edge give up their line, so the line between the rows is
                // broken from 110 to 210 and cannot be drawn as one stroke.
                p.at(0, 1)->setBottomLine(false);
                p.at(1, 1)->setTopLine(false);
            },
            true},
        {"thick borders beside thin ones", {{100, 100, 100}, {100, 100, 100}},
            [](const Page &p) {
                p.at(0, 1)->setBottomLineWidth(2);
                p.at(1, 2)->setLeftLineWidth(2);
                p.at(1, 0)->setTopLineWidth(2);
            },
            true},
        {"a diagonal inside a cell", {{100, 100}, {100, 100}},
            [](const Page &p) { p.at(0, 0)->setDiagonal(CellDiagonal::TopLeftToBottomRight); }, true},
        {"a cell merged over the row below", {{100, 100}, {100, 100}},
            [](const Page &p) { p.at(0, 0)->AddOwnedCell(p.at(1, 0)); }, true},
        {"a filled cell covers the border of the cell before it", {{100, 100, 100}},
            [](const Page &p) {
                // With its own left line off, the filled cell does not draw again the edge that
                // its fill covers, so the order of painting shows.
                p.at(0, 1)->setLeftLine(false);
                p.at(0, 1)->setBkColor(0x00FFFF);
            },
            false},
        {"money columns reach the cell's borders", {{100, 200}, {100, 200}},
            [](const Page &p) {
                p.at(0, 1)->setCellType(IsMoney);
                p.at(0, 1)->setCellText(QStringLiteral("12.34"));
            },
            false},
        {"a border too wide for the text box to keep clear", {{100, 100}},
            [](const Page &p) { p.at(0, 0)->setLeftLineWidth(4); }, false},
    };
    for (const Case &c : cases) {
        const Page page(c.rows);
        // Changes go in before the layout, so that merges, texts and border widths are taken into
        // account when the lines are placed.
        c.change(page);
        page.layOut();
        EXPECT_EQ(paintsApart(page), c.apart) << c.why;
        // Row by row and left to right, so a later cell paints over an earlier one; this picture
        // is the reference.
        const QImage oneByOne = painted(page, [&](QPainter &painter) {
            for (const TReportLine *line : page.lines) {
                for (const TReportCell *cell : line->Cells())
                    cell->PaintCell(painter, true);
            }
        });
        const QImage bordersFirst = painted(page, [&](QPainter &painter) { PaintPrintedLines(painter, page.lines); });
        EXPECT_TRUE(oneByOne == bordersFirst) << c.why;
    }
}

} // namespace
