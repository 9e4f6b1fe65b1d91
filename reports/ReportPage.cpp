#include "reports/ReportPage.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include <QPainter>

#include <algorithm>
#include <tuple>

namespace {

// Whether the lines' borders may all go out first; cells, when given, is set to the number of cells.
bool paintsApart(const QList<TReportLine *> &lines, qsizetype *cells = nullptr)
{
    int widest = 1;
    qsizetype count = 0;
    for (const TReportLine *line : lines) {
        count += line->Cells().size();
        for (const TReportCell *cell : line->Cells())
            widest = qMax(widest, cell->WidestBorder());
    }
    if (cells)
        *cells = count;
    for (const TReportLine *line : lines) {
        for (const TReportCell *cell : line->Cells()) {
            if (!cell->PaintsInsideBorders(widest))
                return false;
        }
    }
    return true;
}

// In the order of pen width, direction, row or column, start and end. A page's lines have
// small widths and coordinates: they sort as one number each, which is several times faster
// than comparing them field by field.
void sortBorderLines(std::vector<CellBorderLine> &borders)
{
    constexpr int Bits = 18;
    constexpr int Offset = 1 << (Bits - 1);
    auto fits = [](int v) { return v >= -Offset && v < Offset; };
    const bool packable = std::all_of(borders.cbegin(), borders.cend(), [&](const CellBorderLine &b) {
        return b.width >= 0 && b.width < 256 && fits(b.at) && fits(b.from) && fits(b.to);
    });
    if (!packable) {
        auto key = [](const CellBorderLine &b) { return std::tie(b.width, b.horizontal, b.at, b.from, b.to); };
        std::sort(borders.begin(), borders.end(), [&](const auto &a, const auto &b) { return key(a) < key(b); });
        return;
    }
    constexpr quint64 Mask = (quint64(1) << Bits) - 1;
    std::vector<quint64> keys;
    keys.reserve(borders.size());
    for (const CellBorderLine &b : borders) {
        keys.push_back(quint64(b.width) << (3 * Bits + 1) | quint64(b.horizontal) << (3 * Bits)
            | quint64(b.at + Offset) << (2 * Bits) | quint64(b.from + Offset) << Bits | quint64(b.to + Offset));
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i) {
        const quint64 k = keys[i];
        borders[i] = {int(k >> (3 * Bits + 1)), bool(k >> (3 * Bits) & 1), int(k >> (2 * Bits) & Mask) - Offset,
            int(k >> Bits & Mask) - Offset, int(k & Mask) - Offset};
    }
}

// Lines of one pen on the same row or column that overlap or meet are one line: with flat
// ends, the stroke covers the same pixels.
void paintBorderLines(QPainter &painter, std::vector<CellBorderLine> &borders)
{
    sortBorderLines(borders);
    std::vector<QLineF> run;
    int width = 0;
    auto flush = [&] {
        if (!run.empty()) {
            painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLines(run.data(), int(run.size()));
        }
        run.clear();
    };
    for (size_t i = 0; i < borders.size();) {
        CellBorderLine joined = borders[i];
        size_t j = i + 1;
        for (; j < borders.size(); ++j) {
            const CellBorderLine &b = borders[j];
            if (b.width != joined.width || b.horizontal != joined.horizontal || b.at != joined.at || b.from > joined.to)
                break;
            joined.to = qMax(joined.to, b.to);
        }
        if (joined.width != width) {
            flush();
            width = joined.width;
        }
        const QPointF from = joined.horizontal ? QPointF(joined.from, joined.at) : QPointF(joined.at, joined.from);
        const QPointF to = joined.horizontal ? QPointF(joined.to, joined.at) : QPointF(joined.at, joined.to);
        run.emplace_back(from + QPointF(0.5, 0.5), to + QPointF(0.5, 0.5));
        i = j;
    }
    flush();
}

} // namespace

void PaintPrintedLines(QPainter &painter, const QList<TReportLine *> &lines)
{
    qsizetype cells = 0;
    if (!paintsApart(lines, &cells)) {
        for (const TReportLine *line : lines) {
            for (const TReportCell *cell : line->Cells())
                cell->PaintCell(painter, true);
        }
        return;
    }
    std::vector<CellBorderLine> borders;
    borders.reserve(size_t(4 * cells));
    for (const TReportLine *line : lines) {
        for (const TReportCell *cell : line->Cells())
            cell->PrintBorderLines(borders);
    }
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    paintBorderLines(painter, borders);
    for (const TReportLine *line : lines) {
        for (const TReportCell *cell : line->Cells())
            cell->PaintInside(painter);
    }
    painter.restore();
}

ReportPage::~ReportPage()
{
    if (!m_store)
        qDeleteAll(m_lines);
}

QList<QStringList> ReportPage::dump() const
{
    QList<QStringList> out;
    out.reserve(m_lines.size());
    for (const TReportLine *line : m_lines) {
        QStringList texts;
        texts.reserve(line->Cells().size());
        for (const TReportCell *cell : line->Cells())
            texts << cell->CellText();
        out << texts;
    }
    return out;
}

void ReportPage::paint(QPainter &painter) const
{
    PaintPrintedLines(painter, m_lines);
}
