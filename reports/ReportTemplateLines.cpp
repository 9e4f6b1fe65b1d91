/*
 * Turns the plain row and cell values of a template into row and cell objects and gives finished
 * rows their heights, numbers and tops. Merges are linked only after every row and cell exists,
 * because a reference is a pair of indexes that may point to a later row. The layout goes over the
 * rows in separate passes, as stacking needs the heights found before it.
 */
#include "reports/ReportTemplateLines.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

QList<TReportLine *> MakeTemplateLines(const QList<TemplateLine> &lines, TParvelReport *surface)
{
    QList<TReportLine *> out;
    out.reserve(lines.size());
    for (const TemplateLine &tl : lines) {
        auto *line = new TReportLine;
        line->setParvelReport(surface);
        line->LoadFields(tl.Fields);
        for (const TemplateCell &tc : tl.Cells) {
            auto *cell = new TReportCell;
            line->appendCell(cell);
            cell->LoadFields(tc.Fields);
            if (tc.Fields.CellType == IsBmp && !tc.Picture.isNull())
                cell->setCellBmp(tc.Picture);
        }
        out.append(line);
    }
    // A negative pair, or one past the last row or cell, gives null: such an owned entry is
    // skipped and such an owner is set to none.
    auto cellAt = [&out](const TemplateCellRef &ref) -> TReportCell * {
        if (ref.isNone() || ref.Line >= out.size() || ref.Cell >= out.at(ref.Line)->Cells().size())
            return nullptr;
        return out.at(ref.Line)->Cells().at(ref.Cell);
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (qsizetype j = 0; j < lines.at(i).Cells.size(); ++j) {
            TReportCell *cell = out.at(i)->Cells().at(j);
            for (const TemplateCellRef &ref : lines.at(i).Cells.at(j).Owned) {
                if (TReportCell *owned = cellAt(ref))
                    cell->InsertOwnedCell(owned, nullptr);
            }
        }
    }
    // The owner as stored wins over the owned lists (they agree in every template the designer writes).
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (qsizetype j = 0; j < lines.at(i).Cells.size(); ++j)
            out.at(i)->Cells().at(j)->setOwnerCell(cellAt(lines.at(i).Cells.at(j).Owner));
    }
    return out;
}

void LayoutReportLines(const QList<TReportLine *> &lines, int top, int from)
{
    // A from past the end lays out nothing; a negative one starts at row 0.
    from = qBound(0, from, int(lines.size()));
    for (int i = from; i < lines.size(); ++i) {
        for (TReportCell *cell : std::as_const(lines.at(i)->Cells())) {
            if (cell->OwnedCellCount() > 0)
                cell->CalcMinCellHeight();
        }
    }
    for (int i = from; i < lines.size(); ++i)
        lines.at(i)->CalcLineHeight();
    // With from 2 and row 1 at top 40 with height 20, row 2 starts at 60 and top is not used.
    int y = top;
    if (from > 0)
        y = lines.at(from - 1)->LineTop() + lines.at(from - 1)->LineHeight();
    for (int i = from; i < lines.size(); ++i) {
        TReportLine *line = lines.at(i);
        line->setIndex(i);
        line->PlaceAt(y);
        y += line->LineHeight();
    }
}
