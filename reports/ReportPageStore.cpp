#include "reports/ReportPageStore.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

ReportPageStore::ReportPageStore(size_t lines, size_t cells)
{
    m_lines.setFirstBlock(lines);
    m_cells.setFirstBlock(cells);
}

ReportPageStore::~ReportPageStore()
{
    clear();
}

TReportLine *ReportPageStore::newLine()
{
    return m_lines.make();
}

TReportCell *ReportPageStore::newCell()
{
    return m_cells.make();
}

void ReportPageStore::clear()
{
    // The lines would free their cells: they are the store's, so the lines let go of them first.
    m_lines.forEach([](TReportLine &line) { line.Cells().clear(); });
    m_lines.clear();
    m_cells.clear();
}
