#include "reports/ReportPage.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include <QPainter>

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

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
// They go out at whole pixels under the painter's half-pixel shift (see paintBorderLines).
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
        if (joined.horizontal)
            run.emplace_back(joined.from, joined.at, joined.to, joined.at);
        else
            run.emplace_back(joined.at, joined.from, joined.at, joined.to);
        i = j;
    }
    flush();
}

void paintSortedLines(QPainter &painter, std::vector<CellBorderLine> &borders)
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

// Lines are laid on pixel centres. The painter is shifted by half a pixel instead of each
// line: the points land where they did, and a printer or PDF file is sent whole numbers,
// shorter to write than halves.
void paintBorderLines(QPainter &painter, std::vector<CellBorderLine> &borders)
{
    painter.translate(0.5, 0.5);
    paintSortedLines(painter, borders);
    painter.translate(-0.5, -0.5);
}

// The borders of a page's cells, joined on the way in where a line continues one given
// before: a row's top and bottom run on from cell to cell, a row's top is the bottom of the
// row above, the line between two cells is given by both, and a column's lines run on from
// row to row. Few lines are left to sort.
class BorderCollector
{
public:
    explicit BorderCollector(size_t cells) { m_lines.reserve(2 * cells + 8); }

    void addCell(const TReportCell *cell)
    {
        CellBorderLine lines[4];
        const int count = cell->PrintBorderLines(lines);
        const int top = cell->Fields().CellRect.Top;
        for (int i = 0; i < count; ++i) {
            const CellBorderLine &b = lines[i];
            if (!b.horizontal)
                addColumnLine(b);
            else if (!joins(m_lastRun[TopRun], b) && !joins(m_lastRun[BottomRun], b)
                && !joins(m_lastRun[RowAboveRun], b))
                addRowLine(b, b.at == top);
        }
    }
    std::vector<CellBorderLine> &lines() { return m_lines; }

private:
    static constexpr size_t NoLine = size_t(-1);
    // The last line given along the cells' tops, along their bottoms, and the bottom line
    // before that (which the tops of the next cells of the row continue).
    enum Run { TopRun, BottomRun, RowAboveRun };
    // The last line given down each of a page's first columns.
    struct Column
    {
        int at;
        int width;
        size_t line;
    };
    static constexpr int MaxColumns = 32;

    // Whether b continues the line at index (same pen, row or column, and touching it); if so
    // the line takes b in.
    bool joins(size_t index, const CellBorderLine &b)
    {
        if (index == NoLine)
            return false;
        CellBorderLine &l = m_lines[index];
        if (l.width != b.width || l.horizontal != b.horizontal || l.at != b.at || b.from > l.to || l.from > b.to)
            return false;
        l.from = qMin(l.from, b.from);
        l.to = qMax(l.to, b.to);
        return true;
    }
    size_t push(const CellBorderLine &b)
    {
        m_lines.push_back(b);
        return m_lines.size() - 1;
    }
    void addRowLine(const CellBorderLine &b, bool top)
    {
        if (top) {
            m_lastRun[TopRun] = push(b);
        } else {
            m_lastRun[RowAboveRun] = m_lastRun[BottomRun];
            m_lastRun[BottomRun] = push(b);
        }
    }
    // A row's cells give their lines from left to right, each cell's right line where the next
    // one's left line is: the search starts at the column met last.
    void addColumnLine(const CellBorderLine &b)
    {
        for (int n = 0, i = m_lastColumn; n < m_columnCount; ++n, i = i + 1 == m_columnCount ? 0 : i + 1) {
            Column &c = m_columns[i];
            if (c.at == b.at && c.width == b.width) {
                m_lastColumn = i;
                if (!joins(c.line, b))
                    c.line = push(b);
                return;
            }
        }
        const size_t line = push(b);
        if (m_columnCount < MaxColumns)
            m_columns[m_columnCount++] = {b.at, b.width, line};
    }

    std::vector<CellBorderLine> m_lines;
    size_t m_lastRun[3] = {NoLine, NoLine, NoLine};
    Column m_columns[MaxColumns];
    int m_columnCount = 0;
    int m_lastColumn = 0;
};

} // namespace

void PaintPrintedLines(QPainter &painter, const QList<TReportLine *> &lines)
{
    qsizetype cells = 0;
    for (const TReportLine *line : lines)
        cells += line->Cells().size();
    // The borders all go out first when every cell paints clear of the widest of them.
    BorderCollector borders {size_t(cells)};
    int widest = 1;
    int insideBelow = std::numeric_limits<int>::max();
    for (const TReportLine *line : lines) {
        for (const TReportCell *cell : line->Cells()) {
            widest = qMax(widest, cell->WidestBorder());
            insideBelow = qMin(insideBelow, cell->InsideBordersBelow());
            borders.addCell(cell);
        }
    }
    if (widest >= insideBelow) {
        for (const TReportLine *line : lines) {
            for (const TReportCell *cell : line->Cells())
                cell->PaintCell(painter, true);
        }
        return;
    }
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    paintBorderLines(painter, borders.lines());
    for (const TReportLine *line : lines) {
        for (const TReportCell *cell : line->Cells())
            cell->PaintInside(painter);
    }
    painter.restore();
}

std::unique_ptr<ReportPageStore> ReportPage::takeStore()
{
    if (m_store) {
        m_lines.clear();
        m_store->clear();
    }
    return std::move(m_store);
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
