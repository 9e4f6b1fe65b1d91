#include "reports/ReportPage.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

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
    for (const TReportLine *line : m_lines) {
        for (const TReportCell *cell : line->Cells())
            cell->PaintCell(painter, true);
    }
}
