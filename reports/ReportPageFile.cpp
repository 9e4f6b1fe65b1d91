/*
 * Turns a laid-out page into bytes and back. Writing and reading follow the same field order with
 * no tags between fields, so a change to one side needs the same change on the other. The cell
 * counts of all lines come before the first line record, which lets the reader check a merge
 * reference to a row it has not reached yet. Merges are stored as row and cell positions, since
 * pointers mean nothing in a file. Results reach the caller only once the whole page has been
 * written or read without error.
 */
#include "reports/ReportPageFile.h"

#include "reports/ReportByteStream.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportTemplateLines.h"

namespace {

// Smallest cell record (empty text, no picture, no owned cells) and line record.
constexpr qint64 MinPageCellRecord
    = 4 * 4 + 16 * 2 + 4 * 3 + 4 * 5 + 4 * 3 + 4 * 2 + 4 + LogFontW::ByteSize + 1 + 8 + 4;
// Four 32-bit numbers and a rectangle of 16 bytes: 32 bytes for a line without its cells.
constexpr qint64 MinLineRecord = 4 * 4 + 16;

// Finds the cell by pointer, row by row. A cell that is not in these lines resets ref to its
// default and returns false.
bool indexOf(const QList<TReportLine *> &lines, const TReportCell *cell, TemplateCellRef *ref)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype c = lines.at(i)->Cells().indexOf(cell);
        if (c >= 0) {
            *ref = {qint32(i), qint32(c)};
            return true;
        }
    }
    *ref = {};
    return false;
}

// The cell type goes out before the picture or bar step, because the reader decides by it which of
// the two follows, if either.
void writePageCell(
    ReportByteWriter &w, const QList<TReportLine *> &lines, const TReportCell *cell, const QString &where)
{
    const ReportCellFields &f = cell->Fields();
    WriteReportCellFrame(w, f);
    w.text(f.CellText, where);
    w.raw(f.LogFont.toBytes());
    w.u8(f.CellType);
    if (f.CellType == IsBmp)
        w.raw(TemplatePictureBytes(cell->CellBmp()));
    else if (f.CellType == IsBarCode)
        w.i32(f.BarCodeStep);
    TemplateCellRef owner;
    if (cell->OwnerCell())
        indexOf(lines, cell->OwnerCell(), &owner);
    w.i32(owner.Line);
    w.i32(owner.Cell);
    // Owned cells outside these lines are dropped. The references are gathered first so that the
    // count written ahead of them matches what follows.
    QList<TemplateCellRef> owned;
    for (const TReportCell *o : cell->CellsList()) {
        TemplateCellRef ref;
        if (indexOf(lines, o, &ref))
            owned.append(ref);
    }
    w.i32(qint32(owned.size()));
    for (const TemplateCellRef &ref : owned) {
        w.i32(ref.Line);
        w.i32(ref.Cell);
    }
}

// The row is checked before the cell, as it indexes cellCounts. With counts 3 and 2, reference 1,1
// exists and 1,2 does not.
bool pageRefExists(const TemplateCellRef &ref, const QList<qint32> &cellCounts)
{
    return ref.Line >= 0 && ref.Line < cellCounts.size() && ref.Cell >= 0 && ref.Cell < cellCounts.at(ref.Line);
}

// The pair -1,-1 stands for no cell and passes only where noneAllowed is set: a cell may lack an
// owner, but an entry in the owned list must name a cell.
TemplateCellRef readRef(ReportByteReader &r, const QList<qint32> &cellCounts, bool noneAllowed)
{
    TemplateCellRef ref;
    ref.Line = r.i32("reference row");
    ref.Cell = r.i32("reference cell");
    const bool none = ref.Line == -1 && ref.Cell == -1;
    if (r.ok() && !(none && noneAllowed) && !pageRefExists(ref, cellCounts))
        r.fail(QStringLiteral("cell %1,%2 does not exist").arg(ref.Line).arg(ref.Cell));
    return ref;
}

void readPageCell(ReportByteReader &r, const QList<qint32> &cellCounts, TemplateCell &cell)
{
    ReportCellFields &f = cell.Fields;
    ReadReportCellFrame(r, f);
    f.CellText = r.text("CellText");
    if (r.need(LogFontW::ByteSize, "LogFont"))
        LogFontW::fromBytes(r.view(LogFontW::ByteSize, "LogFont"), &f.LogFont);
    const quint8 type = r.u8("CellType");
    // Checked before the cast, so that a number past the last known type fails the read.
    if (r.ok() && type > IsMoneyTitle)
        r.fail(QStringLiteral("cell type %1").arg(type));
    f.CellType = TCellType(type);
    if (r.ok() && f.CellType == IsBmp)
        cell.Picture = ReadReportPicture(r);
    else if (f.CellType == IsBarCode)
        f.BarCodeStep = r.i32("bar step");
    cell.Owner = readRef(r, cellCounts, true);
    // Each reference takes 8 bytes, a row and a cell of 4 each.
    const qint32 owned = r.count(8, "owned cells");
    for (qint32 i = 0; i < owned && r.ok(); ++i)
        cell.Owned.append(readRef(r, cellCounts, false));
}

} // namespace

bool WriteReportPageFile(
    const ReportPageHeader &header, const QList<TReportLine *> &lines, QByteArray *out, QString *errorText)
{
    ReportByteWriter w;
    w.u16(PageFileVersion);
    w.i32(100);
    w.i32(header.Width);
    w.i32(header.Height);
    w.rect(header.MarginPixels);
    w.rect(header.MarginMillimetres);
    w.boolean(header.NewTable);
    w.i32(header.DataLine);
    w.i32(header.TablePerPage);
    w.i32(qint32(lines.size()));
    for (const TReportLine *line : lines)
        w.i32(qint32(line->Cells().size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        TReportLine *line = lines.at(i);
        const ReportLineFields f = line->Fields();
        w.i32(f.Index);
        w.i32(f.MinHeight);
        w.i32(f.DragHeight);
        w.i32(f.LineTop);
        w.rect(f.PrevLineRect);
        // Positions in the error text count from 1: i = 0 and j = 2 name row 1, cell 3.
        for (qsizetype j = 0; j < line->Cells().size(); ++j)
            writePageCell(w, lines, line->Cells().at(j), QStringLiteral("第%1行第%2格").arg(i + 1).arg(j + 1));
    }
    if (!w.ok()) {
        if (errorText)
            *errorText = w.error();
        return false;
    }
    *out = w.finish();
    return true;
}

bool ReadReportPageFile(
    const QByteArray &bytes, ReportPageHeader *header, QList<TReportLine *> *lines, QString *errorText)
{
    ReportByteReader r(bytes);
    const quint16 version = r.u16("version");
    if (r.ok() && version != PageFileVersion)
        r.fail(QStringLiteral("version %1").arg(version, 4, 16));
    ReportPageHeader h;
    // Read only to step over its four bytes; the value is neither kept nor checked.
    r.i32("scale");
    h.Width = r.coordinate("page width");
    h.Height = r.coordinate("page height");
    h.MarginPixels = r.rect("margins in pixels");
    h.MarginMillimetres = r.rect("margins in millimetres");
    h.NewTable = r.boolean("NewTable");
    h.DataLine = r.i32("DataLine");
    h.TablePerPage = r.i32("TablePerPage");
    // A line needs at least 36 bytes: 4 for its cell count and 32 for its record.
    const qint32 lineCount = r.count(4 + MinLineRecord, "lines");
    QList<qint32> cellCounts;
    for (qint32 i = 0; i < lineCount && r.ok(); ++i)
        cellCounts.append(r.count(MinPageCellRecord, "cells of a line"));

    QList<TemplateLine> read;
    for (qint32 i = 0; i < lineCount && r.ok(); ++i) {
        TemplateLine &line = read.emplace_back();
        ReportLineFields &lf = line.Fields;
        lf.Index = r.i32("row Index");
        lf.MinHeight = r.coordinate("row minimum height");
        lf.DragHeight = r.coordinate("row dragged height");
        lf.LineTop = r.coordinate("LineTop");
        lf.PrevLineRect = r.rect("row rectangle");
        for (qint32 c = 0; c < cellCounts.at(i) && r.ok(); ++c)
            readPageCell(r, cellCounts, line.Cells.emplace_back());
    }
    if (!r.ok()) {
        if (errorText)
            *errorText = QStringLiteral("%1 (%2, 第%3字节)").arg(PageFileRefused, r.failure()).arg(r.failedAt());
        return false;
    }
    if (header)
        *header = h;
    // The old lines are deleted only here, after the last check, so a refused file leaves the
    // caller's lines alive.
    qDeleteAll(*lines);
    *lines = MakeTemplateLines(read, nullptr);
    return true;
}
