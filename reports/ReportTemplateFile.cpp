#include "reports/ReportTemplateFile.h"

#include "platform/GbkCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

namespace {

// No page, margin, cell or row measure of a real template comes near this; larger values
// would overflow the layout's sums.
constexpr qint32 MaxCoordinate = 1'000'000;
constexpr qint64 MaxLayoutExtent = 1'000'000'000;
// Smallest row and cell records of the oldest version (every text empty, no picture).
constexpr qint64 MinRowRecord = 4 + 4 + 4 * 3 + 16;
constexpr qint64 MinCellRecord
    = 4 * 4 + 16 * 2 + 4 * 3 + 5 * 4 + 4 * 3 + 4 * 2 + 4 + 2 + 4 + 4 + LogFontW::ByteSize + 8 + 4;
constexpr qint64 BmpFileHeader = 14;
constexpr qint64 BmpCoreHeader = 12;
constexpr int PictureAllocationLimitMb = 256;
constexpr qint64 MaxBmpSide = 1 << 20;

class ByteReader
{
public:
    explicit ByteReader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_size(bytes.size())
    { }

    bool ok() const { return m_ok; }
    qint64 pos() const { return m_pos; }
    qint64 remaining() const { return m_size - m_pos; }
    qint64 failedAt() const { return m_failedAt; }
    const QString &failure() const { return m_failure; }

    bool fail(const QString &what) { return failAt(m_pos, what); }
    // Refuses the field that began at offset start.
    bool failAt(qint64 start, const QString &what)
    {
        if (m_ok) {
            m_ok = false;
            m_failedAt = start;
            m_failure = what;
        }
        return false;
    }

    bool need(qint64 n, const char *what)
    {
        if (!m_ok)
            return false;
        if (n < 0 || n > remaining())
            return fail(
                QStringLiteral("%1: %2 bytes needed, %3 left").arg(QLatin1String(what)).arg(n).arg(remaining()));
        return true;
    }

    quint8 u8(const char *what)
    {
        if (!need(1, what))
            return 0;
        return m_data[m_pos++];
    }
    bool boolean(const char *what) { return u8(what) != 0; }
    quint16 u16(const char *what) { return fixed<quint16>(what); }
    qint32 i32(const char *what) { return fixed<qint32>(what); }
    quint32 u32(const char *what) { return fixed<quint32>(what); }

    qint32 coordinate(const char *what)
    {
        const qint64 start = m_pos;
        const qint32 v = i32(what);
        if (m_ok && (v < -MaxCoordinate || v > MaxCoordinate))
            failAt(start, QStringLiteral("%1: %2 is out of range").arg(QLatin1String(what)).arg(v));
        return m_ok ? v : 0;
    }

    ReportRect rect(const char *what)
    {
        ReportRect r;
        r.Left = coordinate(what);
        r.Top = coordinate(what);
        r.Right = coordinate(what);
        r.Bottom = coordinate(what);
        return r;
    }

    QByteArray take(qint64 n, const char *what)
    {
        if (!need(n, what))
            return {};
        const QByteArray bytes(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        return bytes;
    }

    QString text(const char *what)
    {
        const qint64 start = m_pos;
        const qint32 n = i32(what);
        if (m_ok && (n < 0 || n > ReportMaxTextBytes))
            failAt(start, QStringLiteral("%1: text length %2").arg(QLatin1String(what)).arg(n));
        return m_ok ? platform::FromGbk(take(n, what)) : QString();
    }

    // A count of records each at least minRecord bytes long: refused unless they can fit.
    qint32 count(qint64 minRecord, const char *what)
    {
        const qint64 start = m_pos;
        const qint32 n = i32(what);
        if (m_ok && (n < 0 || qint64(n) * minRecord > remaining()))
            failAt(start,
                QStringLiteral("%1: %2 records cannot fit in %3 bytes")
                    .arg(QLatin1String(what))
                    .arg(n)
                    .arg(remaining()));
        return m_ok ? n : 0;
    }

private:
    template <typename T> T fixed(const char *what)
    {
        if (!need(sizeof(T), what))
            return 0;
        const T v = qFromLittleEndian<T>(m_data + m_pos);
        m_pos += sizeof(T);
        return v;
    }

    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_ok = true;
    qint64 m_failedAt = 0;
    QString m_failure;
};

class ByteWriter
{
public:
    explicit ByteWriter(QByteArray *out)
        : m_out(out)
    { }

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    void u8(quint8 v) { m_out->append(char(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void u16(quint16 v) { fixed(v); }
    void i32(qint32 v) { fixed(v); }
    void u32(quint32 v) { fixed(v); }
    void rect(const ReportRect &r)
    {
        i32(r.Left);
        i32(r.Top);
        i32(r.Right);
        i32(r.Bottom);
    }
    void raw(const QByteArray &bytes) { m_out->append(bytes); }

    void text(const QString &s, const QString &where)
    {
        const QByteArray bytes = platform::ToGbk(s);
        if (bytes.size() > ReportMaxTextBytes && m_error.isEmpty())
            m_error = QStringLiteral("%1的文字超过%2字节，无法保存").arg(where).arg(ReportMaxTextBytes);
        i32(qint32(bytes.size()));
        raw(bytes);
    }

private:
    template <typename T> void fixed(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian<T>(v, b);
        m_out->append(b, sizeof(T));
    }

    QByteArray *m_out;
    QString m_error;
};

// Pixels a BMP can describe with the bytes it has: uncompressed rows must all be there,
// run-length data cannot expand beyond 255 pixels per two bytes. Keeps a damaged header from
// asking the decoder for a huge image.
bool bmpSizeIsPlausible(const QByteArray &bmp)
{
    const auto *p = reinterpret_cast<const uchar *>(bmp.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(p + BmpFileHeader);
    qint64 width, height, bits, compression = 0;
    if (headerSize == BmpCoreHeader) {
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
        bits = qFromLittleEndian<quint16>(p + 24);
    } else {
        if (bmp.size() < BmpFileHeader + 20)
            return false;
        width = qAbs(qint64(qFromLittleEndian<qint32>(p + 18)));
        height = qAbs(qint64(qFromLittleEndian<qint32>(p + 22)));
        bits = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
    }
    if (width > MaxBmpSide || height > MaxBmpSide || bits > 32)
        return false;
    if (compression == 0 || compression == 3) {
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        return rowBytes * height <= bmp.size();
    }
    return width * height <= qint64(bmp.size()) * 128;
}

// A picture as a complete BMP file image: the 14-byte file header, whose size field gives
// the length of the whole image, then the rest.
QImage readPicture(ByteReader &r)
{
    const qint64 start = r.pos();
    if (!r.need(BmpFileHeader + BmpCoreHeader, "picture header"))
        return {};
    QByteArray bmp = r.take(6, "picture header");
    const quint32 size = qFromLittleEndian<quint32>(bmp.constData() + 2);
    if (!bmp.startsWith("BM")) {
        r.fail(QStringLiteral("picture at %1 is no BMP image").arg(start));
        return {};
    }
    if (size < BmpFileHeader + BmpCoreHeader || qint64(size) - 6 > r.remaining()) {
        r.fail(QStringLiteral("picture at %1 has length %2").arg(start).arg(size));
        return {};
    }
    bmp.append(r.take(qint64(size) - 6, "picture"));
    if (!bmpSizeIsPlausible(bmp)) {
        r.fail(QStringLiteral("picture at %1 describes more pixels than it holds").arg(start));
        return {};
    }
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAllocationLimit(PictureAllocationLimitMb);
    const QImage image = reader.read();
    if (image.isNull())
        r.fail(QStringLiteral("picture at %1 cannot be decoded: %2").arg(start).arg(reader.errorString()));
    return image;
}

bool refExists(const TemplateCellRef &ref, const QList<qint32> &cellCounts)
{
    return ref.Line >= 0 && ref.Line < cellCounts.size() && ref.Cell >= 0 && ref.Cell < cellCounts.at(ref.Line);
}

void readCell(ByteReader &r, quint16 version, const QList<qint32> &cellCounts, TemplateCell &cell)
{
    ReportCellFields &f = cell.Fields;
    f.LeftMargin = r.coordinate("LeftMargin");
    f.CellIndex = r.i32("CellIndex");
    f.CellLeft = r.coordinate("CellLeft");
    f.CellWidth = r.coordinate("CellWidth");
    f.CellRect = r.rect("CellRect");
    f.TextRect = r.rect("TextRect");
    f.DragCellHeight = r.coordinate("DragCellHeight");
    f.MinCellHeight = r.coordinate("MinCellHeight");
    f.RequiredCellHeight = r.coordinate("RequiredCellHeight");
    f.LeftLine = r.boolean("LeftLine");
    f.LeftLineWidth = r.coordinate("LeftLineWidth");
    f.TopLine = r.boolean("TopLine");
    f.TopLineWidth = r.coordinate("TopLineWidth");
    f.RightLine = r.boolean("RightLine");
    f.RightLineWidth = r.coordinate("RightLineWidth");
    f.BottomLine = r.boolean("BottomLine");
    f.BottomLineWidth = r.coordinate("BottomLineWidth");
    f.Diagonal = r.u32("Diagonal");
    f.TextColor = r.u32("TextColor");
    f.BkColor = r.u32("BkColor");
    f.HorzAlign = r.i32("HorzAlign");
    f.VertAlign = r.i32("VertAlign");
    f.PrintFormat = r.text("PrintFormat");
    f.CellPrintProperty = r.u16("CellPrintProperty");
    f.ValueOrText = version >= TemplateSince::CellValueOrText && r.boolean("ValueOrText");
    f.Capitalization = version >= TemplateSince::Capitalization && r.boolean("Capitalization");
    f.CellPrintContain = r.text("CellPrintContain");
    f.CellText = r.text("CellText");
    if (r.need(LogFontW::ByteSize, "LogFont"))
        LogFontW::fromBytes(r.take(LogFontW::ByteSize, "LogFont"), &f.LogFont);
    f.CellType = IsText;
    if (version >= TemplateSince::CellType) {
        const quint8 type = r.u8("CellType");
        if (r.ok() && type > IsMoneyTitle)
            r.fail(QStringLiteral("cell type %1").arg(type));
        f.CellType = TCellType(type);
        if (f.CellType == IsBmp)
            cell.Picture = readPicture(r);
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

void readLine(ByteReader &r, quint16 version, TemplateLine &line)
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

void readHeader(ByteReader &r, ReportTemplate &t)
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
bool checkMerges(ByteReader &r, const ReportTemplate &t)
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
bool checkLayoutExtent(ByteReader &r, const ReportTemplate &t)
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

bool readBody(ByteReader &r, ReportTemplate &t, TemplateReadScope scope)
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
    ByteReader r(bytes);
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

void writeCell(ByteWriter &w, const TemplateCell &cell, const QString &where)
{
    const ReportCellFields &f = cell.Fields;
    w.i32(f.LeftMargin);
    w.i32(f.CellIndex);
    w.i32(f.CellLeft);
    w.i32(f.CellWidth);
    w.rect(f.CellRect);
    w.rect(f.TextRect);
    w.i32(f.DragCellHeight);
    w.i32(f.MinCellHeight);
    w.i32(f.RequiredCellHeight);
    w.boolean(f.LeftLine);
    w.i32(f.LeftLineWidth);
    w.boolean(f.TopLine);
    w.i32(f.TopLineWidth);
    w.boolean(f.RightLine);
    w.i32(f.RightLineWidth);
    w.boolean(f.BottomLine);
    w.i32(f.BottomLineWidth);
    w.u32(f.Diagonal);
    w.u32(f.TextColor);
    w.u32(f.BkColor);
    w.i32(f.HorzAlign);
    w.i32(f.VertAlign);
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
    QByteArray bytes;
    ByteWriter w(&bytes);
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
        const QString where = QStringLiteral("第%1行").arg(i + 1);
        w.text(line.Fields.BandProPerty, where);
        w.text(line.Fields.BandPrintProPerty, where);
        w.i32(line.Fields.Index);
        w.boolean(line.Fields.FixRowHeight);
        w.i32(line.Fields.MinHeight);
        w.i32(line.Fields.DragHeight);
        w.i32(line.Fields.LineTop);
        w.rect(line.Fields.PrevLineRect);
        for (qsizetype j = 0; j < line.Cells.size(); ++j)
            writeCell(w, line.Cells.at(j), QStringLiteral("第%1行第%2格").arg(i + 1).arg(j + 1));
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
    *out = std::move(bytes);
    return true;
}
