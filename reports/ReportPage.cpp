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

// A page's lines have small widths and coordinates: each packs into one number that sorts in
// the order of pen width, direction, row or column, start and end, several times faster than
// comparing them field by field.
constexpr int KeyBits = 18;
constexpr int KeyOffset = 1 << (KeyBits - 1);
constexpr quint64 KeyMask = (quint64(1) << KeyBits) - 1;

bool packable(const CellBorderLine &b)
{
    auto fits = [](int v) { return v >= -KeyOffset && v < KeyOffset; };
    return b.width >= 0 && b.width < 256 && fits(b.at) && fits(b.from) && fits(b.to);
}

quint64 packed(const CellBorderLine &b)
{
    return quint64(b.width) << (3 * KeyBits + 1) | quint64(b.horizontal) << (3 * KeyBits)
        | quint64(b.at + KeyOffset) << (2 * KeyBits) | quint64(b.from + KeyOffset) << KeyBits
        | quint64(b.to + KeyOffset);
}

CellBorderLine unpacked(quint64 k)
{
    return {int(k >> (3 * KeyBits + 1)), bool(k >> (3 * KeyBits) & 1), int(k >> (2 * KeyBits) & KeyMask) - KeyOffset,
        int(k >> KeyBits & KeyMask) - KeyOffset, int(k & KeyMask) - KeyOffset};
}

// Lines of one pen on the same row or column that overlap or meet are one line: with flat
// ends, the stroke covers the same pixels. The lines come sorted; lineAt gives the i-th.
template <typename LineAt> void paintJoinedLines(QPainter &painter, size_t count, LineAt lineAt)
{
    std::vector<QLineF> run;
    int width = 0;
    auto flush = [&] {
        if (!run.empty()) {
            painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLines(run.data(), int(run.size()));
        }
        run.clear();
    };
    for (size_t i = 0; i < count;) {
        CellBorderLine joined = lineAt(i);
        size_t j = i + 1;
        for (; j < count; ++j) {
            const CellBorderLine b = lineAt(j);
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

void paintBorderLines(QPainter &painter, std::vector<CellBorderLine> &borders)
{
    std::vector<quint64> keys;
    keys.reserve(borders.size());
    for (const CellBorderLine &b : borders) {
        if (!packable(b))
            break;
        keys.push_back(packed(b));
    }
    if (keys.size() == borders.size()) {
        std::sort(keys.begin(), keys.end());
        paintJoinedLines(painter, keys.size(), [&keys](size_t i) { return unpacked(keys[i]); });
        return;
    }
    auto key = [](const CellBorderLine &b) { return std::tie(b.width, b.horizontal, b.at, b.from, b.to); };
    std::sort(borders.begin(), borders.end(), [&](const auto &x, const auto &y) { return key(x) < key(y); });
    paintJoinedLines(painter, borders.size(), [&borders](size_t i) { return borders[i]; });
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
