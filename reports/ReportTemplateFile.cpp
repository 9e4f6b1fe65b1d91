#include "reports/ReportTemplateFile.h"

#include "reports/ReportByteStream.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

namespace {

constexpr qint64 MaxLayoutExtent = 1'000'000'000;
// Smallest row and cell records of the oldest version (every text empty, no picture).
constexpr qint64 MinRowRecord = 4 + 4 + 4 * 3 + 16;
constexpr qint64 MinCellRecord
    = 4 * 4 + 16 * 2 + 4 * 3 + 5 * 4 + 4 * 3 + 4 * 2 + 4 + 2 + 4 + 4 + LogFontW::ByteSize + 8 + 4;

bool refExists(const TemplateCellRef &ref, const QList<qint32> &cellCounts)
{
    return ref.Line >= 0 && ref.Line < cellCounts.size() && ref.Cell >= 0 && ref.Cell < cellCounts.at(ref.Line);
}

void readCell(ReportByteReader &r, quint16 version, const QList<qint32> &cellCounts, TemplateCell &cell)
{
    ReportCellFields &f = cell.Fields;
    ReadReportCellFrame(r, f);
    f.PrintFormat = r.text("PrintFormat");
    f.CellPrintProperty = r.u16("CellPrintProperty");
    f.ValueOrText = version >= TemplateSince::CellValueOrText && r.boolean("ValueOrText");
    f.Capitalization = version >= TemplateSince::Capitalization && r.boolean("Capitalization");
    f.CellPrintContain = r.text("CellPrintContain");
    f.CellText = r.text("CellText");
    if (r.need(LogFontW::ByteSize, "LogFont"))
        LogFontW::fromBytes(r.view(LogFontW::ByteSize, "LogFont"), &f.LogFont);
    f.CellType = IsText;
    if (version >= TemplateSince::CellType) {
        const quint8 type = r.u8("CellType");
        if (r.ok() && type > IsMoneyTitle)
            r.fail(QStringLiteral("cell type %1").arg(type));
        f.CellType = TCellType(type);
        if (f.CellType == IsBmp)
            cell.Picture = ReadReportPicture(r);
        else if (f.CellType == IsBarCode)
            f.BarCodeStep = r.i32("bar step");
    }
    cell.Owner.Line = r.i32("owner row");
    cell.Owner.Cell = r.i32("owner cell");
    if (r.ok() && !cell.Owner.isNone() && !refExists(cell.Owner, cellCounts))
        r.fail(QStringLiteral("owner %1,%2 does not exist").arg(cell.Owner.Line).arg(cell.Owner.Cell));
    const qint32 owned = r.count(8, "owned cells");
    for (qint32 i = 0; i < owned && r.ok(); ++i) {
        TemplateCellRef ref;
        ref.Line = r.i32("owned row");
        ref.Cell = r.i32("owned cell");
        if (r.ok() && !refExists(ref, cellCounts))
            r.fail(QStringLiteral("owned cell %1,%2 does not exist").arg(ref.Line).arg(ref.Cell));
        cell.Owned.append(ref);
    }
}

void readLine(ReportByteReader &r, quint16 version, TemplateLine &line)
{
    ReportLineFields &f = line.Fields;
    f.BandProPerty = r.text("BandProPerty");
    if (version >= TemplateSince::BandPrintProPerty)
        f.BandPrintProPerty = r.text("BandPrintProPerty");
    f.Index = r.i32("row Index");
    f.FixRowHeight = version >= TemplateSince::FixRowHeight && r.boolean("FixRowHeight");
    f.MinHeight = r.coordinate("row minimum height");
    f.DragHeight = r.coordinate("row dragged height");
    f.LineTop = r.coordinate("LineTop");
    f.PrevLineRect = r.rect("row rectangle");
}

void readHeader(ReportByteReader &r, ReportTemplate &t)
{
    t.Scale = r.i32("scale");
    t.Paper.PaperSize = r.i32("paper size");
    t.Paper.PaperWidth = r.i32("paper width");
    t.Paper.PaperLength = r.i32("paper length");
    t.HasOrientation = t.Version >= TemplateSince::Orientation;
    if (t.HasOrientation)
        t.Paper.Orientation = r.i32("orientation");
    t.PageWidth = r.coordinate("page width");
    t.PageHeight = r.coordinate("page height");
    if (r.ok() && (t.PageWidth < 0 || t.PageHeight < 0))
        r.fail(QStringLiteral("negative page size"));
    t.MarginPixels = r.rect("margins in pixels");
    t.MarginMillimetres = r.rect("margins in millimetres");
    t.IsNewTable = r.boolean("IsNewTable");
    t.DataLine = r.i32("DataLine");
    if (t.Version >= TemplateSince::Colors) {
        t.SingleColor = r.u32("SingleColor");
        t.DoubleColor = r.u32("DoubleColor");
    }
    t.TablePerPage = r.i32("TablePerPage");
}

// Merges are one level deep (merging moves the cells a merged cell owned to the new owner),
// and the layout measures every owned cell of an owner: a cell owning itself, or an owned
// cell with owned cells of its own, would send it round in circles.
bool checkMerges(ReportByteReader &r, const ReportTemplate &t)
{
    for (const TemplateLine &line : t.Lines) {
        for (const TemplateCell &cell : line.Cells) {
            for (const TemplateCellRef &ref : cell.Owned) {
                const TemplateCell &owned = t.Lines.at(ref.Line).Cells.at(ref.Cell);
                if (&owned == &cell || !owned.Owned.isEmpty())
                    return r.fail(QStringLiteral("merge of cell %1,%2 is circular").arg(ref.Line).arg(ref.Cell));
            }
        }
    }
    return true;
}

// The layout adds up widths along a row and heights down the page.
bool checkLayoutExtent(ReportByteReader &r, const ReportTemplate &t)
{
    qint64 height = 0;
    for (const TemplateLine &line : t.Lines) {
        qint64 width = 0;
        qint64 rowHeight = qMax(qAbs(line.Fields.DragHeight), qAbs(line.Fields.MinHeight));
        for (const TemplateCell &cell : line.Cells) {
            width += qAbs(cell.Fields.CellWidth);
            rowHeight
                = qMax<qint64>(rowHeight, qMax(qAbs(cell.Fields.DragCellHeight), qAbs(cell.Fields.MinCellHeight)));
        }
        height += rowHeight;
        if (width > MaxLayoutExtent || height > MaxLayoutExtent)
            return r.fail(QStringLiteral("the rows reach beyond any page"));
    }
    return true;
}

bool readBody(ReportByteReader &r, ReportTemplate &t, TemplateReadScope scope)
{
    const qint64 minRow = MinRowRecord + 4;
    const qint32 rows = r.count(minRow, "row count");
    QList<qint32> cellCounts;
    qint64 cells = 0;
    for (qint32 i = 0; i < rows && r.ok(); ++i) {
        const qint32 n = r.i32("cell count");
        if (r.ok() && n < 0)
            return r.fail(QStringLiteral("row %1 has %2 cells").arg(i).arg(n));
        cells += n;
        if (cells * MinCellRecord + qint64(rows - i - 1) * 4 + qint64(rows) * MinRowRecord > r.remaining())
            return r.fail(QStringLiteral("%1 cells cannot fit in %2 bytes").arg(cells).arg(r.remaining()));
        cellCounts.append(n);
    }
    if (!r.ok())
        return false;
    t.Lines.resize(rows);
    for (qint32 i = 0; i < rows && r.ok(); ++i) {
        TemplateLine &line = t.Lines[i];
        readLine(r, t.Version, line);
        line.Cells.resize(cellCounts.at(i));
        for (TemplateCell &cell : line.Cells) {
            readCell(r, t.Version, cellCounts, cell);
            if (!r.ok())
                break;
        }
    }
    if (!r.ok() || !checkMerges(r, t) || !checkLayoutExtent(r, t))
        return false;
    if (scope == TemplateReadScope::Rows)
        return true;

    const bool fieldFlag = t.Version >= TemplateSince::FieldValueOrText;
    const qint32 fields = r.count(8 + (fieldFlag ? 1 : 0), "field count");
    for (qint32 i = 0; i < fields && r.ok(); ++i) {
        TFieldVarItem item;
        item.Display = r.text("field Display");
        item.Name = r.text("field Name");
        item.ValueOrText = fieldFlag && r.boolean("field ValueOrText");
        t.FieldList.append(item);
    }
    const qint32 vars = r.count(8, "variable count");
    for (qint32 i = 0; i < vars && r.ok(); ++i) {
        TFieldVarItem item;
        item.Display = r.text("variable Display");
        item.Name = r.text("variable Name");
        t.VarList.append(item);
    }
    return r.ok();
}

void setError(TemplateReadError *error, TemplateReadError::Kind kind, qint64 offset, const QString &detail)
{
    if (error)
        *error = TemplateReadError {kind, offset, detail};
}

} // namespace

bool ReadReportTemplate(const QByteArray &bytes, ReportTemplate *out, TemplateReadError *error, TemplateReadScope scope)
{
    ReportByteReader r(bytes);
    ReportTemplate t;
    t.Version = r.u16("version");
    if (!r.ok()) {
        setError(error, TemplateReadError::NoVersion, 0, r.failure());
        return false;
    }
    if (t.Version < FirstTemplateVersion || t.Version > TemplateVersion) {
        setError(error, TemplateReadError::BadVersion, 0, QStringLiteral("version 0x%1").arg(t.Version, 4, 16));
        return false;
    }
    readHeader(r, t);
    if (!r.ok() || !readBody(r, t, scope)) {
        setError(error, TemplateReadError::Damaged, r.failedAt(), r.failure());
        return false;
    }
    setError(error, TemplateReadError::None, r.pos(), {});
    *out = std::move(t);
    return true;
}

QByteArray TemplatePictureBytes(const QImage &picture)
{
    QImage image = picture;
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    writer.write(image);
    return bytes;
}

namespace {

template <typename Where> void writeCell(ReportByteWriter &w, const TemplateCell &cell, const Where &where)
{
    const ReportCellFields &f = cell.Fields;
    WriteReportCellFrame(w, f);
    w.text(f.PrintFormat, where);
    w.u16(f.CellPrintProperty);
    w.boolean(f.ValueOrText);
    w.boolean(f.Capitalization);
    w.text(f.CellPrintContain, where);
    w.text(f.CellText, where);
    w.raw(f.LogFont.toBytes());
    w.u8(f.CellType);
    if (f.CellType == IsBmp)
        w.raw(TemplatePictureBytes(cell.Picture));
    else if (f.CellType == IsBarCode)
        w.i32(f.BarCodeStep);
    w.i32(cell.Owner.isNone() ? -1 : cell.Owner.Line);
    w.i32(cell.Owner.isNone() ? -1 : cell.Owner.Cell);
    w.i32(qint32(cell.Owned.size()));
    for (const TemplateCellRef &ref : cell.Owned) {
        w.i32(ref.Line);
        w.i32(ref.Cell);
    }
}

} // namespace

bool WriteReportTemplate(const ReportTemplate &t, QByteArray *out, QString *errorText)
{
    ReportByteWriter w;
    w.u16(TemplateVersion);
    w.i32(100);
    w.i32(t.Paper.PaperSize);
    w.i32(t.Paper.PaperWidth);
    w.i32(t.Paper.PaperLength);
    w.i32(t.Paper.Orientation);
    w.i32(t.PageWidth);
    w.i32(t.PageHeight);
    w.rect(t.MarginPixels);
    w.rect(t.MarginMillimetres);
    w.boolean(t.IsNewTable);
    w.i32(t.DataLine);
    w.u32(t.SingleColor);
    w.u32(t.DoubleColor);
    w.i32(t.TablePerPage);
    w.i32(qint32(t.Lines.size()));
    for (const TemplateLine &line : t.Lines)
        w.i32(qint32(line.Cells.size()));
    for (qsizetype i = 0; i < t.Lines.size(); ++i) {
        const TemplateLine &line = t.Lines.at(i);
        const auto where = [i] { return QStringLiteral("第%1行").arg(i + 1); };
        w.text(line.Fields.BandProPerty, where);
        w.text(line.Fields.BandPrintProPerty, where);
        w.i32(line.Fields.Index);
        w.boolean(line.Fields.FixRowHeight);
        w.i32(line.Fields.MinHeight);
        w.i32(line.Fields.DragHeight);
        w.i32(line.Fields.LineTop);
        w.rect(line.Fields.PrevLineRect);
        for (qsizetype j = 0; j < line.Cells.size(); ++j)
            writeCell(w, line.Cells.at(j), [i, j] { return QStringLiteral("第%1行第%2格").arg(i + 1).arg(j + 1); });
    }
    w.i32(qint32(t.FieldList.size()));
    for (const TFieldVarItem &item : t.FieldList) {
        w.text(item.Display, QStringLiteral("字段") + item.Name);
        w.text(item.Name, QStringLiteral("字段") + item.Name);
        w.boolean(item.ValueOrText);
    }
    w.i32(qint32(t.VarList.size()));
    for (const TFieldVarItem &item : t.VarList) {
        w.text(item.Display, QStringLiteral("变量") + item.Name);
        w.text(item.Name, QStringLiteral("变量") + item.Name);
    }
    if (!w.ok()) {
        if (errorText)
            *errorText = w.error();
        return false;
    }
    *out = w.finish();
    return true;
}
