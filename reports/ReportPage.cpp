#include "reports/ReportPage.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include <QPainter>

#include <algorithm>
#include <tuple>

namespace {

bool paintsApart(const QList<TReportLine *> &lines)
{
    int widest = 1;
    for (const TReportLine *line : lines) {
        for (const TReportCell *cell : line->Cells())
            widest = qMax(widest, cell->WidestBorder());
    }
    for (const TReportLine *line : lines) {
        for (const TReportCell *cell : line->Cells()) {
            if (!cell->PaintsInsideBorders(widest))
                return false;
        }
    }
    return true;
}

// Lines of one pen on the same row or column that overlap or meet are one line: with flat
// ends, the stroke covers the same pixels.
void paintBorderLines(QPainter &painter, std::vector<CellBorderLine> &borders)
{
    auto key = [](const CellBorderLine &b) { return std::tie(b.width, b.horizontal, b.at, b.from, b.to); };
    std::sort(borders.begin(), borders.end(), [&](const auto &a, const auto &b) { return key(a) < key(b); });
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
    if (!paintsApart(lines)) {
        for (const TReportLine *line : lines) {
            for (const TReportCell *cell : line->Cells())
                cell->PaintCell(painter, true);
        }
        return;
    }
    std::vector<CellBorderLine> borders;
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
