// Painting of the report page: frame, margin marks, rulers, cells and selection.
#include "reports/ParvelReport.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include <QPainter>

namespace {

const quint32 kMarginMarkColor = 0xC8D0D4;
const int kMarkLength = 20;
const int kRulerThickness = 20;

QFont rulerFont()
{
    LogFontW font;
    font.lfHeight = 9;
    font.lfWidth = 6;
    font.lfWeight = 400;
    font.lfCharSet = LogFontW::AnsiCharSet;
    font.setFaceName(QStringLiteral("宋体"));
    QFont f = FontFromLogFont(font);
    // Set after the conversion, so the ruler digits are 9 pixels high whatever size the conversion
    // chose.
    f.setPixelSize(9);
    return f;
}

// A sunken three-dimensional frame in the button-face colours.
void drawSunkenFrame(QPainter &painter, const QRect &r)
{
    const QColor shadow(0xA0, 0xA0, 0xA0), dark(0x69, 0x69, 0x69), light(0xE3, 0xE3, 0xE3);
    // The far edges are the last pixels inside the rectangle: 200 by 20 at the origin gives rr 199
    // and b 19.
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    painter.setPen(QPen(shadow, 1));
    painter.drawLine(l, t, rr, t);
    painter.drawLine(l, t, l, b);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(l, b, rr, b);
    painter.drawLine(rr, t, rr, b);
    painter.setPen(QPen(dark, 1));
    painter.drawLine(l + 1, t + 1, rr - 1, t + 1);
    painter.drawLine(l + 1, t + 1, l + 1, b - 1);
    painter.setPen(QPen(light, 1));
    painter.drawLine(l + 1, b - 1, rr - 1, b - 1);
    painter.drawLine(rr - 1, t + 1, rr - 1, b - 1);
}

} // namespace

void TParvelReport::PaintPage(QPainter &painter, const QRect &update) const
{
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // The frame keeps inside the page, as the device context's rectangle does.
    painter.drawRect(0, 0, m_pageWidth - 1, m_pageHeight - 1);
    paintMarginMarks(painter);
    // The ruler counts the paper the template or the printer gave; it does not
    // overwrite it, so that margins entered afterwards keep converting on the real paper.
    if (ShowRuler)
        paintRulers(painter);
    // In preview the cells are painted with the print flag set, as PaintCellsForPrint does.
    paintCells(painter, update, m_preview);
    // XOR with white inverts what is already painted, so the selection has to come after the
    // cells. The restore at the end brings back the normal mode.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const ReportRect clip = ReportRect::fromQRect(update);
    for (const TReportCell *cell : m_selectCells) {
        // Cut to the update rectangle, so the inversion stays within the area being repainted.
        const QRect r = cell->CellRect().toQRect().intersected(clip.toQRect());
        if (!r.isEmpty())
            painter.fillRect(r, Qt::white);
    }
    painter.restore();
}

void TParvelReport::PaintCellsForPrint(QPainter &painter) const
{
    for (const TReportLine *line : m_lineList) {
        for (const TReportCell *cell : line->Cells()) {
            // A covered cell is skipped because its owner paints the whole merged area. Unlike
            // paintCells, this pass has no update rectangle and takes every line.
            if (!cell->OwnerCell())
                cell->PaintCell(painter, true);
        }
    }
}

void TParvelReport::paintMarginMarks(QPainter &painter) const
{
    painter.setPen(QPen(ColorFromRef(kMarginMarkColor), 1));
    const int l = m_leftMargin, t = m_topMargin;
    const int r = m_pageWidth - m_rightMargin, b = m_pageHeight - m_bottomMargin;
    const int d = kMarkLength;
    // Two strokes leave each corner of the text area, outwards into the margins: for a corner at
    // (60, 50) they end at (60, 30) and (40, 50).
    painter.drawLine(l, t, l, t - d);
    painter.drawLine(l, t, l - d, t);
    painter.drawLine(r, t, r, t - d);
    painter.drawLine(r, t, r + d, t);
    painter.drawLine(l, b, l, b + d);
    painter.drawLine(l, b, l - d, b);
    painter.drawLine(r, b, r, b + d);
    painter.drawLine(r, b, r + d, b);
}

void TParvelReport::paintRulers(QPainter &painter) const
{
    const bool landscape = m_paper.Orientation == 2;
    painter.setFont(rulerFont());
    // A PaperWidth of 2100 gives 210 steps, with a tick on each second one and a number on each
    // tenth, 1 to 21. Orientation 2 swaps the two paper sides.
    const int across = (landscape ? m_paper.PaperLength : m_paper.PaperWidth) / 10;
    // A paper side below 10 gives no steps; the test avoids a division by zero and leaves out that
    // ruler, frame included.
    if (across > 0) {
        for (int i = 2; i <= across; i += 2) {
            // Each tick is computed from the full page width, so rounding does not add up along
            // the ruler: at 794 pixels and 210 steps, tick 10 falls on 37. The product is 64-bit
            // so that it cannot overflow.
            const int x = int(qint64(m_pageWidth) * i / across);
            const bool major = i % 10 == 0;
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(x, 1, x, major ? 12 : 5);
            if (major)
                painter.drawText(QRect(QPoint(x - 20, 8), QPoint(x - 2, 18)), int(Qt::AlignRight | Qt::TextWordWrap),
                    QString::number(i / 10));
        }
        // Drawn after the ticks, so the frame's lines stay on top of them.
        drawSunkenFrame(painter, QRect(0, 0, m_pageWidth, kRulerThickness));
    }
    const int down = (landscape ? m_paper.PaperWidth : m_paper.PaperLength) / 10;
    if (down > 0) {
        for (int i = 2; i <= down; i += 2) {
            const int y = int(qint64(m_pageHeight) * i / down);
            const bool major = i % 10 == 0;
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(1, y, major ? 12 : 5, y);
            if (major)
                painter.drawText(QRect(QPoint(5, y - 15), QPoint(16, y - 2)),
                    int(Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine), QString::number(i / 10));
        }
        drawSunkenFrame(painter, QRect(0, 0, kRulerThickness, m_pageHeight));
    }
}

void TParvelReport::paintCells(QPainter &painter, const QRect &update, bool print) const
{
    // One past the last pixel, unlike QRect::right(), which gives the last pixel itself.
    const int right = update.left() + update.width();
    const int bottom = update.top() + update.height();
    for (const TReportLine *line : m_lineList) {
        for (const TReportCell *cell : line->Cells()) {
            const ReportRect r = cell->CellRect();
            // Leaves this row only; later lines are still examined. It relies on the cells of a
            // row standing from left to right, so that none after this one can reach back into the
            // area.
            if (r.Left > right || r.Top > bottom)
                break;
            if (r.Right < update.left() || cell->OwnerCell() || r.Bottom < update.top())
                continue;
            cell->PaintCell(painter, print);
        }
    }
}
