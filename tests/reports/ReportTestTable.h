#pragma once

#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include <QStringList>

// Fills a surface with rows of equal cells across the page between its margins
// and lays them out; texts go row by row, left to right.
inline void BuildTable(TParvelReport &surface, int columns, const QList<QStringList> &rows)
{
    const int width = surface.PageWidth() - surface.LeftMargin() - surface.RightMargin();
    for (const QStringList &texts : rows) {
        auto *line = new TReportLine;
        line->setParvelReport(&surface);
        line->setBandPrintProPerty(QStringLiteral("Var"));
        line->CreateLine(surface.LeftMargin(), columns, width);
        for (int i = 0; i < texts.size() && i < columns; ++i)
            line->Cells().at(i)->setCellText(texts.at(i));
        surface.LineList().append(line);
    }
    surface.UpdateLines(true);
}
