#pragma once

#include "reports/ReportPageStore.h"

#include <QList>
#include <QStringList>

#include <memory>

class QPainter;
class TReportLine;

// One laid-out page of a run-time report: its lines with their filled cells, in page
// pixels. The page owns its lines (and the store they and their cells were made in).
class ReportPage
{
public:
    ReportPage() = default;
    explicit ReportPage(QList<TReportLine *> lines)
        : m_lines(std::move(lines))
    { }
    ReportPage(QList<TReportLine *> lines, std::unique_ptr<ReportPageStore> store)
        : m_lines(std::move(lines))
        , m_store(std::move(store))
    { }
    ~ReportPage();
    ReportPage(const ReportPage &) = delete;
    ReportPage &operator=(const ReportPage &) = delete;

    const QList<TReportLine *> &lines() const { return m_lines; }
    // Lets go of the page's lines and hands over the store that held them, emptied, to serve
    // another page; none when the page owns its lines.
    std::unique_ptr<ReportPageStore> takeStore();

    // The texts of the page: one list per line, one text per cell, left to right (a cell
    // merged into the one above reads empty; its text shows in the merging cell).
    QList<QStringList> dump() const;
    // Paints the cells in the print look onto a painter in page pixels.
    void paint(QPainter &painter) const;

private:
    QList<TReportLine *> m_lines;
    std::unique_ptr<ReportPageStore> m_store;
};

// Paints laid-out lines in the print look onto a painter in page pixels, as each cell would
// paint itself in turn. When no cell paints over a border, the page's borders go out first,
// each line once: the borders two cells share, and those that continue from cell to cell,
// are one stroke instead of one per cell.
void PaintPrintedLines(QPainter &painter, const QList<TReportLine *> &lines);
