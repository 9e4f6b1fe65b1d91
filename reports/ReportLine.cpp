/*
 * Keeps a template row's cells, which it owns, and derives the row's height and rectangle from
 * them. CalcLineHeight stores the tallest cell as the minimum height and chains the cells' left
 * edges; LineRect then builds the rectangle from the first left edge, the widths and the stored
 * heights. After a cell's height or width changes, CalcLineHeight therefore has to run before
 * LineRect.
 */
#include "reports/ReportLine.h"

#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"

TReportLine::TReportLine() = default;

TReportLine::~TReportLine()
{
    while (!m_cells.isEmpty())
        delete m_cells.takeLast();
}

ReportLineFields TReportLine::Fields() const
{
    // The values are matched by position, so their order must follow ReportLineFields; two swapped
    // heights would still compile.
    return {
        m_bandProPerty, m_bandPrintProPerty, m_index, m_fixRowHeight, m_minHeight, m_dragHeight, m_lineTop, m_lineRect};
}

void TReportLine::LoadFields(const ReportLineFields &f)
{
    // Bypasses the setters, so the report is not marked edited and no cell rectangle is
    // recomputed.
    m_bandProPerty = f.BandProPerty;
    m_bandPrintProPerty = f.BandPrintProPerty;
    m_index = f.Index;
    m_fixRowHeight = f.FixRowHeight;
    m_minHeight = f.MinHeight;
    m_dragHeight = f.DragHeight;
    m_lineTop = f.LineTop;
    m_lineRect = f.PrevLineRect;
}

void TReportLine::appendCell(TReportCell *cell)
{
    insertCell(int(m_cells.size()), cell);
}

void TReportLine::insertCell(int index, TReportCell *cell)
{
    if (!cell)
        return;
    cell->setOwnerLine(this);
    // An index out of range is clamped: in a row of 3 cells, 9 appends and -1 puts the cell first.
    m_cells.insert(qBound(0, index, int(m_cells.size())), cell);
}

TReportCell *TReportLine::takeCell(int index)
{
    if (index < 0 || index >= m_cells.size())
        return nullptr;
    return m_cells.takeAt(index);
}

void TReportLine::setBandProPerty(const QString &value)
{
    if (value == m_bandProPerty)
        return;
    m_bandProPerty = value;
    if (m_parvelReport)
        m_parvelReport->setEditing(true);
}

void TReportLine::setBandPrintProPerty(const QString &value)
{
    if (value == m_bandPrintProPerty)
        return;
    m_bandPrintProPerty = value;
    if (m_parvelReport)
        m_parvelReport->setEditing(true);
}

void TReportLine::setLineTop(int top)
{
    if (top == m_lineTop)
        return;
    m_lineTop = top;
    for (TReportCell *cell : std::as_const(m_cells))
        cell->CalcCellRect();
}

ReportRect TReportLine::LineRect()
{
    int width = 0;
    for (int i = 0; i < m_cells.size(); ++i) {
        TReportCell *cell = m_cells.at(i);
        cell->setCellIndex(i);
        cell->CalcCellRect();
        width += cell->CellWidth();
    }
    const int left = m_cells.isEmpty() ? 0 : m_cells.first()->CellLeft();
    // With a first left of 50, widths 100 and 80, top 30 and height 20 this gives 50, 30, 230, 50.
    m_lineRect = {left, m_lineTop, left + width, m_lineTop + LineHeight()};
    return m_lineRect;
}

void TReportLine::CalcLineHeight()
{
    // Starting from zero lets the row shrink again; a row of no cells gets 0.
    int tallest = 0;
    for (int i = 0; i < m_cells.size(); ++i) {
        TReportCell *cell = m_cells.at(i);
        tallest = qMax(tallest, cell->CellHeight());
        cell->setCellIndex(i);
        if (i == 0) {
            // Without a report the first cell keeps its left edge, and the others still follow
            // from it.
            if (m_parvelReport)
                cell->setCellLeft(m_parvelReport->LeftMargin());
        } else {
            const TReportCell *previous = m_cells.at(i - 1);
            cell->setCellLeft(previous->CellLeft() + previous->CellWidth());
        }
    }
    m_minHeight = tallest;
}

void TReportLine::CreateLine(int LineLeft, int CellNumber, int PageWidth)
{
    // A row of no cells has nothing to divide the width among.
    if (CellNumber <= 0)
        return;
    // All cells share one whole width, so 3 cells cannot fill a PageWidth of 700 exactly.
    const int w = TruncPlusHalf(double(PageWidth) / CellNumber);
    for (int i = 0; i < CellNumber; ++i) {
        auto *cell = new TReportCell;
        cell->setOwnerLine(this);
        cell->setCellIndex(i);
        cell->setCellLeft(LineLeft + i * w);
        cell->setCellWidth(w);
        m_cells.append(cell);
    }
}

void TReportLine::CopyLine(const TReportLine *line, bool bInsert)
{
    if (!line)
        return;
    m_dragHeight = 0;
    // The source's heights and band values are not taken over; this minimum holds until
    // CalcLineHeight measures the copied cells.
    m_minHeight = 20;
    m_parvelReport = line->m_parvelReport;
    for (const TReportCell *source : line->m_cells) {
        auto *cell = new TReportCell;
        cell->setOwnerLine(this);
        cell->CopyCell(source, bInsert);
        m_cells.append(cell);
    }
}
