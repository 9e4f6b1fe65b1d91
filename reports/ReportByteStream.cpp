#include "reports/ReportByteStream.h"

#include "reports/ReportCell.h"

#include <QBuffer>
#include <QImageReader>

namespace {

constexpr qint64 BmpFileHeader = 14;
constexpr qint64 BmpCoreHeader = 12;
constexpr int PictureAllocationLimitMb = 256;
constexpr qint64 MaxBmpSide = 1 << 20;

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
} // namespace

QImage ReadReportPicture(ReportByteReader &r)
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

void WriteReportCellFrame(ReportByteWriter &w, const ReportCellFields &f)
{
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
}

bool ReportByteReader::refuseShort(qint64 n, const char *what)
{
    return fail(QStringLiteral("%1: %2 bytes needed, %3 left").arg(QLatin1String(what)).arg(n).arg(remaining()));
}

void ReportByteReader::refuseOutOfRange(qint64 start, qint32 v, const char *what)
{
    failAt(start, QStringLiteral("%1: %2 is out of range").arg(QLatin1String(what)).arg(v));
}

namespace {

// The stored frame of a cell: 100 bytes.
constexpr qint64 CellFrameBytes = 4 * 4 + 16 * 2 + 4 * 3 + 5 * 4 + 4 * 5;

template <typename Fields> void readCellFrame(Fields &r, ReportCellFields &f)
{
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
}

} // namespace

void ReadReportCellFrame(ReportByteReader &r, ReportCellFields &f)
{
    // A whole frame is read without a length check per field; a short one field by field,
    // so that it fails at the field that runs out.
    if (r.has(CellFrameBytes)) {
        ReportByteReader::Unchecked fields(r);
        readCellFrame(fields, f);
    } else {
        readCellFrame(r, f);
    }
}
