// Painting of a report cell: fill, borders, diagonals and content.
#include "reports/ReportCell.h"

#include "reports/BarCode.h"
#include "reports/ReportLine.h"
#include "reports/TextMeasurer.h"

#include <QPainter>

#include <cstring>
#include <limits>

namespace {

const quint32 kGuideColor = 0xC0C0C0;
const QString kBlankFiller = QStringLiteral("<<以下空白>>");
// The unit headings of the money grid, from the right-most column.
const QString kMoneyUnits = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");

quint32 moneyColumnColor(int column)
{
    if (column == 2)
        return 0x0000FF;
    if (column == 5 || column == 8 || column == 10)
        return 0x008000;
    return 0x56ABAB;
}

// Lines are laid on pixel centres: a 1-pixel border at y covers the row from y to
// y + 1 on a scaled or printed page as it does on the screen.
void drawPixelLine(QPainter &painter, const QPoint &from, const QPoint &to)
{
    painter.drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(to) + QPointF(0.5, 0.5));
}

bool isFirstRow(const TReportLine *line)
{
    return !line || line->Index() == 0;
}

// The pen of a text colour. The painter compares a pen it is given with its own and leaves
// an equal one as it is; handing out the same pen object for the same colour makes that a
// pointer comparison instead of a pen made, compared and freed for every text.
const QPen &textPen(quint32 colorRef)
{
    static QPen pen(Qt::black);
    static quint32 penRef = 0;
    if (colorRef != penRef) {
        pen = QPen(ColorFromRef(colorRef));
        penRef = colorRef;
    }
    return pen;
}

// Gives the painter a cell's font unless it has it. A font made afresh for every text is
// compared with the painter's field by field; the font made for the last font in, and the
// painter's copy of it once set, are told equal by their shared data at once.
void setCellFont(QPainter &painter, const LogFontW &logFont)
{
    struct Kept
    {
        LogFontW madeFor {};
        QFont made;
        bool haveMade = false;
        QFont painterCopy;
        bool copyOfMade = false;
    };
    // Never destroyed: a font let go after the application has gone would free its engine late.
    static Kept &kept = *new Kept;
    if (!kept.haveMade || std::memcmp(&kept.madeFor, &logFont, sizeof(LogFontW)) != 0) {
        kept.madeFor = logFont;
        kept.made = FontFromLogFont(logFont);
        kept.haveMade = true;
        kept.copyOfMade = false;
    }
    if (kept.copyOfMade && painter.font().isCopyOf(kept.painterCopy))
        return;
    if (painter.font() != kept.made)
        painter.setFont(kept.made);
    kept.painterCopy = painter.font();
    kept.copyOfMade = true;
}

} // namespace

CellContentPlan TReportCell::ContentPlan() const
{
    CellContentPlan plan;
    const QString &text = m_f.CellText;
    const bool bracketed = text.startsWith(u'[');
    const bool asText = m_f.CellType == IsText || ((m_f.CellType == IsBarCode || m_f.CellType == IsMoney) && bracketed);
    if (asText) {
        if (!text.isEmpty()) {
            plan.kind = CellContentPlan::Text;
            plan.text = text;
        }
        return plan;
    }
    switch (m_f.CellType) {
    case IsMoney:
        plan.kind = CellContentPlan::MoneyGrid;
        plan.text = MoneyDigits(text);
        break;
    case IsMoneyTitle:
        plan.kind = CellContentPlan::MoneyTitle;
        break;
    case IsBmp:
        plan.kind = CellContentPlan::Picture;
        break;
    case IsBarCode:
        if (BarCodeTextPasses(text)) {
            plan.kind = CellContentPlan::BarCode;
            plan.text = text;
        } else if (!text.isEmpty()) {
            plan.kind = CellContentPlan::Text;
            plan.text = text == kBlankFiller ? text : QStringLiteral("错码") + text;
            plan.widened = true;
        }
        break;
    case IsText:
        break;
    }
    return plan;
}

void TReportCell::PaintCell(QPainter &painter, bool print) const
{
    if (m_ownerCell)
        return;
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    const ReportRect &r = m_f.CellRect;
    if (m_f.BkColor != NoFillColor)
        painter.fillRect(
            QRect(r.Left, r.Top + 1, r.Right + 1 - r.Left, r.Bottom - r.Top - 1), ColorFromRef(m_f.BkColor));
    paintBorders(painter, print);
    paintDiagonals(painter);
    paintContent(painter);
    painter.restore();
}

int TReportCell::PrintBorderLines(CellBorderLine *out) const
{
    if (m_ownerCell)
        return 0;
    const ReportRect &r = m_f.CellRect;
    int count = 0;
    if (m_f.LeftLine)
        out[count++] = {qMax(1, m_f.LeftLineWidth), false, r.Left, r.Top, r.Bottom};
    if (m_f.TopLine)
        out[count++] = {qMax(1, m_f.TopLineWidth), true, r.Top, r.Left, r.Right};
    if (m_f.RightLine)
        out[count++] = {qMax(1, m_f.RightLineWidth), false, r.Right, r.Top, r.Bottom};
    if (m_f.BottomLine)
        out[count++] = {qMax(1, m_f.BottomLineWidth), true, r.Bottom, r.Left, r.Right};
    return count;
}

int TReportCell::WidestBorder() const
{
    auto width = [](bool on, int width) { return on ? qMax(1, width) : 0; };
    return qMax(qMax(width(m_f.LeftLine, m_f.LeftLineWidth), width(m_f.TopLine, m_f.TopLineWidth)),
        qMax(width(m_f.RightLine, m_f.RightLineWidth), width(m_f.BottomLine, m_f.BottomLineWidth)));
}

int TReportCell::InsideBordersBelow() const
{
    if (m_ownerCell)
        return std::numeric_limits<int>::max();
    // A fill covers the borders of the cell before it; money columns, bar codes and pictures
    // reach the cell's edges.
    if (m_f.BkColor != NoFillColor || m_f.CellType != IsText)
        return std::numeric_limits<int>::min();
    // A pen of width w along the edge x covers x + 0.5 +- w / 2: the text box keeps clear of it
    // while 2 (t.Left - r.Left) > w + 1 on the left and top, 2 (r.Right - t.Right) > w - 1 on
    // the right and bottom.
    const ReportRect &r = m_f.CellRect;
    const ReportRect &t = m_f.TextRect;
    return qMin(qMin(2 * (t.Left - r.Left) - 1, 2 * (t.Top - r.Top) - 1),
        qMin(2 * (r.Right - t.Right) + 1, 2 * (r.Bottom - t.Bottom) + 1));
}

void TReportCell::PaintInside(QPainter &painter) const
{
    if (m_ownerCell)
        return;
    paintDiagonals(painter);
    paintContent(painter);
}

void TReportCell::paintBorders(QPainter &painter, bool print) const
{
    const ReportRect &r = m_f.CellRect;
    struct Border
    {
        bool on;
        int width;
        QPoint from, to;
        bool guideAllowed;
    };
    const bool firstInRow = m_f.CellIndex <= 0;
    const Border borders[] = {
        {m_f.LeftLine, m_f.LeftLineWidth, {r.Left, r.Top}, {r.Left, r.Bottom}, firstInRow},
        {m_f.TopLine, m_f.TopLineWidth, {r.Left, r.Top}, {r.Right, r.Top}, isFirstRow(m_ownerLine)},
        {m_f.RightLine, m_f.RightLineWidth, {r.Right, r.Top}, {r.Right, r.Bottom}, true},
        {m_f.BottomLine, m_f.BottomLineWidth, {r.Left, r.Bottom}, {r.Right, r.Bottom}, true},
    };
    // Borders drawn with the same pen go out in one call: a page of cells would otherwise
    // change the pen four times a cell, which printers and PDF files pay for.
    QLineF run[4];
    int runLength = 0;
    QPen runPen;
    auto flush = [&] {
        if (runLength > 0) {
            painter.setPen(runPen);
            painter.drawLines(run, runLength);
        }
        runLength = 0;
    };
    for (const Border &b : borders) {
        QPen pen;
        if (b.on)
            pen = QPen(Qt::black, qMax(1, b.width), Qt::SolidLine, Qt::FlatCap);
        else if (!print && b.guideAllowed)
            pen = QPen(ColorFromRef(kGuideColor), 1, Qt::DashDotDotLine, Qt::FlatCap);
        else
            continue;
        if (runLength > 0 && pen != runPen)
            flush();
        runPen = pen;
        run[runLength++] = QLineF(QPointF(b.from) + QPointF(0.5, 0.5), QPointF(b.to) + QPointF(0.5, 0.5));
    }
    flush();
}

void TReportCell::paintDiagonals(QPainter &painter) const
{
    if (m_f.Diagonal == 0)
        return;
    const ReportRect &r = m_f.CellRect;
    const int mx = TruncPlusHalf((r.Left + r.Right) / 2.0);
    const int my = TruncPlusHalf((r.Top + r.Bottom) / 2.0);
    struct Stroke
    {
        quint32 bit;
        QPoint from, to;
    };
    const Stroke strokes[] = {
        {CellDiagonal::TopLeftToBottomRight, {r.Left + 1, r.Top + 1}, {r.Right - 1, r.Bottom - 1}},
        {CellDiagonal::TopLeftToRightMiddle, {r.Left + 1, r.Top + 1}, {r.Right - 1, my}},
        {CellDiagonal::TopLeftToBottomMiddle, {r.Left + 1, r.Top + 1}, {mx, r.Bottom - 1}},
        {CellDiagonal::TopRightToBottomLeft, {r.Right - 1, r.Top + 1}, {r.Left + 1, r.Bottom - 1}},
        {CellDiagonal::TopRightToLeftMiddle, {r.Right - 1, r.Top + 1}, {r.Left + 1, my}},
        {CellDiagonal::TopRightToBottomMiddle, {r.Right - 1, r.Top + 1}, {mx, r.Bottom - 1}},
    };
    painter.setPen(QPen(Qt::black, 1));
    for (const Stroke &s : strokes) {
        if (m_f.Diagonal & s.bit)
            drawPixelLine(painter, s.from, s.to);
    }
}

void TReportCell::paintText(QPainter &painter, const ReportRect &rect, const QString &text) const
{
    if (text.isEmpty())
        return;
    const TextMeasurer &measurer = ReportMeasurer();
    // Nearly every text of a printed page was measured on one line in this very box.
    const bool measuredOnOneLine = m_oneLine.measurer == &measurer && m_oneLine.width == rect.width()
        && m_oneLine.text.constData() == text.constData() && m_oneLine.text.size() == text.size();
    const int lineHeight = measuredOnOneLine ? m_oneLine.lineHeight : measurer.lineHeight(m_f.LogFont);
    QStringList wrapped;
    if (!measuredOnOneLine) {
        wrapped = measurer.wrapLines(m_f.LogFont, text, rect.width());
        if (wrapped.isEmpty())
            return;
    }
    const QString *lines = measuredOnOneLine ? &text : wrapped.constData();
    const qsizetype lineCount = measuredOnOneLine ? 1 : wrapped.size();
    // Setting a font makes the painter look its engine up again on the next text, even for the
    // same font: the cells of a page nearly all share one.
    setCellFont(painter, m_f.LogFont);
    // The painter compares the pen it is given with its own at more cost than this.
    if (const QPen &pen = textPen(m_f.TextColor); painter.pen() != pen)
        painter.setPen(pen);
    const Qt::Alignment horizontal = m_f.HorzAlign == 1 ? Qt::AlignHCenter
        : m_f.HorzAlign == 2                            ? Qt::AlignRight
                                                        : Qt::AlignLeft;
    // Drawn inside the text rectangle only, as an edit control shows it: a line that would
    // be cut at the bottom is left out (the first line is always shown, clipped), so text
    // of a fixed-height row never spills into the rows below.
    const QRect box(rect.Left, rect.Top, qMax(1, rect.width()), qMax(1, rect.Bottom - rect.Top));
    qsizetype shown = 1;
    while (shown < lineCount && rect.Top + (shown + 1) * lineHeight <= rect.Bottom)
        ++shown;
    // A clip costs a saved state and a clip path on every printer or PDF page. drawText clips
    // a line that overflows its own rectangle, which spans the box's width and lies inside
    // it, so only a first line taller than the box needs the box's clip.
    const bool fits = lineHeight <= box.height();
    if (!fits) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    for (qsizetype i = 0; i < shown; ++i) {
        const qreal y = rect.Top + i * lineHeight;
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), int(horizontal | Qt::AlignTop), lines[i]);
    }
    if (!fits)
        painter.restore();
}

void TReportCell::paintMoney(QPainter &painter, const CellContentPlan &plan) const
{
    const TextMeasurer &measurer = ReportMeasurer();
    const int w = measurer.textWidth(m_f.LogFont, QStringLiteral("5"));
    if (w <= 0)
        return;
    const ReportRect &r = m_f.CellRect;
    LogFontW titleFont = m_f.LogFont;
    // 6 points at 96 dots per inch.
    titleFont.lfHeight = -TruncPlusHalf(6 * ReportScreenDpi / 72.0);
    const bool title = plan.kind == CellContentPlan::MoneyTitle;
    const LogFontW &font = title ? titleFont : m_f.LogFont;
    painter.setFont(FontFromLogFont(font));
    const int lineHeight = measurer.lineHeight(font);
    for (int i = 1; i <= 11; ++i) {
        const int x = r.Right - i * w;
        painter.setPen(QPen(ColorFromRef(moneyColumnColor(i)), 1));
        drawPixelLine(painter, QPoint(x, r.Top), QPoint(x, r.Bottom));
        QString ch;
        if (title)
            ch = kMoneyUnits.mid(i - 1, 1);
        else if (plan.text.size() >= i)
            ch = plan.text.at(plan.text.size() - i);
        if (ch.isEmpty())
            continue;
        painter.setPen(ColorFromRef(m_f.TextColor));
        painter.drawText(
            QRectF(x, m_f.TextRect.Top, w, lineHeight), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip), ch);
    }
}

void TReportCell::paintContent(QPainter &painter) const
{
    // A text cell, nearly every cell of a page, paints its text as it stands: no plan to make.
    if (m_f.CellType == IsText) {
        if (!m_f.CellText.isEmpty())
            paintText(painter, m_f.TextRect, m_f.CellText);
        return;
    }
    const CellContentPlan plan = ContentPlan();
    const ReportRect &r = m_f.CellRect;
    const QRect inner(QPoint(r.Left + 1, r.Top + 1), QPoint(r.Right - 1, r.Bottom - 1));
    switch (plan.kind) {
    case CellContentPlan::Nothing:
        break;
    case CellContentPlan::Text: {
        ReportRect rect = m_f.TextRect;
        if (plan.widened) {
            rect.Left -= 1;
            rect.Right += 4;
        }
        paintText(painter, rect, plan.text);
        break;
    }
    case CellContentPlan::BarCode:
        if (!DrawBarCode(plan.text, painter, inner, m_f.BkColor, m_f.TextColor, m_f.BarCodeStep)
            && !m_f.CellText.isEmpty()) {
            ReportRect rect = m_f.TextRect;
            rect.Left -= 1;
            rect.Right += 4;
            paintText(painter, rect, QStringLiteral("错码") + m_f.CellText);
        }
        break;
    case CellContentPlan::MoneyGrid:
    case CellContentPlan::MoneyTitle:
        paintMoney(painter, plan);
        break;
    case CellContentPlan::Picture:
        if (!m_bmp.isNull() && inner.width() > 0 && inner.height() > 0)
            painter.drawImage(inner, m_bmp);
        break;
    }
}
