/*
 * Exports the visible columns of a grid to an .xls workbook that is built completely in memory.
 * The cells are made first, because each one registers its text and format and gets an index back.
 * Only then can the globals with the finished format and string tables be written, and the
 * worksheet is appended behind them. The result goes as one stream into a compound file at a
 * temporary path, which is committed when the writing has succeeded.
 */
#include "foundation/CompoundFile.h"
#include "foundation/ExportWriters.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <cstring>
#include <map>
#include <vector>

using platform::Value;

// A BIFF8 workbook (the .xls format): the globals (fonts, number formats, cell
// formats, the sheet list, the shared strings), then one worksheet of cell records.
namespace {

// Row 0 holds the captions, so 65535 source rows fit; row numbers are stored in 16 bits.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
// The largest record body BIFF8 allows; longer data has to go on in CONTINUE records.
constexpr int kRecordData = 8224;
// Lower numbers belong to built-in formats.
constexpr quint16 kFirstCustomFormat = 164;
// Style formats take the indexes 0 to 14, so the first cell format is number 15.
constexpr quint16 kDefaultXf = 15;

class Bytes
{
public:
    QByteArray data;
    Bytes &u8(quint8 v)
    {
        data.append(char(v));
        return *this;
    }
    // Fields are little-endian whatever the machine's own byte order.
    Bytes &u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
        return *this;
    }
    Bytes &u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    Bytes &f64(double v)
    {
        quint64 bits;
        // Copies the bit pattern; a conversion would change the number.
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
        return *this;
    }
    Bytes &utf16(const QString &s)
    {
        for (QChar ch : s)
            u16(ch.unicode());
        return *this;
    }
    // A string with a one-byte (short) or two-byte length, always stored as UTF-16.
    Bytes &shortString(const QString &s) { return u8(quint8(s.size())).u8(1).utf16(s); }
    // The length counts UTF-16 units, not bytes, and the flag 1 says that each unit takes two
    // bytes.
    Bytes &longString(const QString &s) { return u16(quint16(s.size())).u8(1).utf16(s); }
};

// A record is its type, the length of its body and the body. The length has 16 bits and nothing is
// split here, so a caller must keep the body within kRecordData.
void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    Bytes r;
    r.u16(type).u16(quint16(body.size()));
    out += r.data;
    out += body;
}

QByteArray bof(quint16 kind)
{
    return Bytes().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).data;
}

QByteArray font(bool bold)
{
    return Bytes()
        .u16(180)
        .u16(0)
        .u16(0x7FFF)
        .u16(bold ? 700 : 400)
        .u16(0)
        .u8(0)
        .u8(0)
        .u8(0x86)
        .u8(0)
        .shortString(QStringLiteral("宋体"))
        .data;
}

// Style formats and cell formats share this layout; the style argument selects the type bits and
// the flags.
QByteArray xf(quint16 fontIndex, quint16 formatIndex, bool style)
{
    Bytes b;
    b.u16(fontIndex).u16(formatIndex);
    b.u16(style ? 0xFFF5 : 0x0001);
    b.u8(0x20).u8(0);
    // On a cell format the flags say which parts differ from its style.
    b.u16(style ? 0 : quint16((formatIndex ? 0x0400 : 0) | (fontIndex ? 0x0800 : 0)));
    b.u32(0).u32(0).u16(0x20C0);
    return b.data;
}

// The cell formats of the sheet, made on first use for each font and number format.
class CellFormats
{
public:
    // Returns the index a cell record must carry. If bold without a number format is asked for
    // first, it becomes 16; a first custom format then gets number 164 and the cell format 17. The
    // same request later returns the same index.
    quint16 get(bool bold, const QString &numberFormat)
    {
        quint16 ifmt = 0;
        if (!numberFormat.isEmpty()) {
            auto it = m_formatIds.find(numberFormat);
            if (it == m_formatIds.end()) {
                it = m_formatIds.insert(numberFormat, quint16(kFirstCustomFormat + m_formats.size()));
                m_formats.append(numberFormat);
            }
            ifmt = it.value();
        }
        // Bit 16 holds bold and the low 16 bits the number format, so one integer identifies the
        // combination.
        const quint32 key = (bold ? 0x10000u : 0u) | ifmt;
        const auto found = m_xfs.find(key);
        if (found != m_xfs.end())
            return found->second;
        const quint16 index = quint16(kDefaultXf + 1 + m_xfs.size());
        m_xfs.emplace(key, index);
        // The map sorts by key, so the order of creation is kept separately; write() needs it to
        // put each format at its promised index.
        m_order.push_back(key);
        return index;
    }

    // Readers number fonts and cell formats by position, so the order here is fixed. It must run
    // after the last get(), or cells would refer to formats that are not in the table.
    void write(QByteArray &out) const
    {
        for (int i = 0; i < 4; ++i)
            record(out, 0x0031, font(false));
        record(out, 0x0031, font(true)); // font index 5: there is no index 4
        for (int i = 0; i < m_formats.size(); ++i)
            record(out, 0x041E, Bytes().u16(quint16(kFirstCustomFormat + i)).longString(m_formats[i]).data);
        for (int i = 0; i < kDefaultXf; ++i)
            record(out, 0x00E0, xf(0, 0, true));
        record(out, 0x00E0, xf(0, 0, false));
        for (quint32 key : m_order)
            record(out, 0x00E0, xf(key & 0x10000u ? 5 : 0, quint16(key & 0xFFFF), false));
        record(out, 0x0293, Bytes().u16(0x8000).u8(0).u8(0xFF).data);
    }

private:
    QHash<QString, quint16> m_formatIds;
    QStringList m_formats;
    std::map<quint32, quint16> m_xfs;
    std::vector<quint32> m_order;
};

class SharedStrings
{
public:
    // The total counts each use, the list each different text. Three cells reading "A" give a
    // total of 3 and one entry. Texts are cut to the cell limit before the lookup, so long ones
    // that differ only beyond it share an entry.
    quint32 index(const QString &text)
    {
        ++m_total;
        const QString s = text.left(kWorksheetCellTextMax);
        auto it = m_ids.find(s);
        if (it == m_ids.end()) {
            it = m_ids.insert(s, quint32(m_strings.size()));
            m_strings.append(s);
        }
        return it.value();
    }

    // The table as an SST record and as many CONTINUE records as it needs. A string's
    // header never splits; characters that go on in a CONTINUE start with its flag byte.
    void write(QByteArray &out) const
    {
        QByteArray cur = Bytes().u32(m_total).u32(quint32(m_strings.size())).data;
        bool first = true;
        auto flush = [&] {
            record(out, first ? 0x00FC : 0x003C, cur);
            first = false;
            cur.clear();
        };
        for (const QString &s : m_strings) {
            // Asks for room for the 3-byte header and, unless the text is empty, one character, so
            // a header is not left alone at the end of a record.
            if (cur.size() + 3 + (s.isEmpty() ? 0 : 2) > kRecordData)
                flush();
            cur += Bytes().u16(quint16(s.size())).u8(1).data;
            qsizetype pos = 0;
            while (pos < s.size()) {
                // For a first text of 5000 characters the counts and header take 11 bytes and 4106
                // characters fit. The one byte left holds no character, so the record is flushed
                // and the other 894 follow after the flag byte of a CONTINUE.
                qsizetype room = (kRecordData - cur.size()) / 2;
                if (room == 0) {
                    flush();
                    cur.append(char(1));
                    room = (kRecordData - 1) / 2;
                }
                const qsizetype take = qMin(room, s.size() - pos);
                cur += Bytes().utf16(s.mid(pos, take)).data;
                pos += take;
            }
        }
        // Writes the last piece, and also the bare counts when there are no strings.
        flush();
    }

private:
    QHash<QString, quint32> m_ids;
    QStringList m_strings;
    quint32 m_total = 0;
};

// Cell records are collected apart from the globals, which can be written only when all cells are
// known.
struct Sheet
{
    QByteArray cells;
    quint32 rows = 0;

    void label(int r, quint16 c, quint16 xf, quint32 sst)
    {
        record(cells, 0x00FD, Bytes().u16(quint16(r)).u16(c).u16(xf).u32(sst).data);
    }
    void number(int r, quint16 c, quint16 xf, double v)
    {
        record(cells, 0x0203, Bytes().u16(quint16(r)).u16(c).u16(xf).f64(v).data);
    }
    void boolean(int r, quint16 c, quint16 xf, bool v)
    {
        // The closing zero marks the byte before it as a boolean and not an error code.
        record(cells, 0x0205, Bytes().u16(quint16(r)).u16(c).u16(xf).u8(v ? 1 : 0).u8(0).data);
    }
};

} // namespace

ExportOutcome WriteGridXls(const ExportSource &source, const QString &path)
{
    const VisibleColumns visible = VisibleExportColumns(source);
    // The added one is the caption row. Group rows count as well, since each takes a sheet row.
    if (source.rowCount() + 1 > kMaxRows)
        return exportFailure(QStringLiteral("行数超过 xls 工作表的上限 %1 行").arg(kMaxRows));
    if (visible.columns.size() > kMaxColumns)
        return exportFailure(QStringLiteral("列数超过 xls 工作表的上限 %1 列").arg(kMaxColumns));

    CellFormats formats;
    SharedStrings strings;
    Sheet sheet;
    // Captions and group rows share this bold format.
    const quint16 header = formats.get(true, QString());
    std::vector<quint16> columnXf;
    for (int c = 0; c < visible.columns.size(); ++c) {
        columnXf.push_back(formats.get(false, SpreadsheetNumberFormat(visible.columns[c])));
        sheet.label(0, quint16(c), header, strings.index(visible.columns[c].caption));
    }
    ExportRow row;
    int r = 1;
    for (qint64 i = 0; i < source.rowCount(); ++i, ++r) {
        ReadExportRow(source, i, row);
        if (row.kind == ExportRowKind::Group) {
            // Each level indents the group text by four blanks, so level 2 starts after eight.
            sheet.label(r, 0, header, strings.index(QString(row.level * 4, QLatin1Char(' ')) + row.text));
            continue;
        }
        for (int c = 0; c < visible.columns.size(); ++c) {
            const ExportColumn &column = visible.columns[c];
            // Row values are in source order; visible.index leads from the sheet column to the
            // source column.
            const Value &v = row.values[size_t(visible.index[size_t(c)])];
            const quint16 col = quint16(c);
            const quint16 xfIndex = columnXf[size_t(c)];
            // A null writes no record, which leaves the cell empty.
            if (!v.hasValue())
                continue;
            // Text found in a number, date or boolean column is written as it stands instead of
            // being converted.
            if (v.kind() == Value::Kind::Text && column.kind != ExportKind::Text) {
                sheet.label(r, col, kDefaultXf, strings.index(v.toString()));
                continue;
            }
            switch (column.kind) {
            case ExportKind::Integer:
            case ExportKind::Float:
                sheet.number(r, col, xfIndex, v.toDouble());
                break;
            case ExportKind::Boolean:
                sheet.boolean(r, col, kDefaultXf, v.toBool());
                break;
            case ExportKind::Date:
            case ExportKind::Time:
            case ExportKind::DateTime:
                sheet.number(r, col, xfIndex, SpreadsheetSerial(v));
                break;
            case ExportKind::Blob:
            case ExportKind::Text:
                sheet.label(r, col, kDefaultXf, strings.index(ExportDisplayText(column, v)));
                break;
            }
        }
    }
    // r now stands one past the last row used, the form the dimensions record wants: three source
    // rows give 4.
    sheet.rows = quint32(r);

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    record(globals, 0x0042, Bytes().u16(1200).data);
    record(globals, 0x003D,
        Bytes().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258).data);
    formats.write(globals);
    // Skips the 4-byte record header to reach the sheet's offset field. It holds 0 until the
    // globals are complete.
    const qsizetype sheetPosAt = globals.size() + 4;
    record(globals, 0x0085, Bytes().u32(0).u8(0).u8(0).shortString(QStringLiteral("Sheet1")).data);
    strings.write(globals);
    record(globals, 0x000A, QByteArray());
    // The worksheet starts exactly where the globals end, so their size is its offset. Nothing may
    // be inserted into the globals after this.
    qToLittleEndian(quint32(globals.size()), globals.data() + sheetPosAt);

    // The same array under another name: the worksheet is appended in place.
    QByteArray &book = globals;
    record(book, 0x0809, bof(0x0010));
    record(book, 0x0200, Bytes().u32(0).u32(sheet.rows).u16(0).u16(quint16(visible.columns.size())).u16(0).data);
    for (int c = 0; c < visible.columns.size(); ++c) {
        // Pixels become 1/256 of a character at 7 pixels each, so 70 gives 2560, ten characters.
        // The bounds are 1 and 255 characters.
        const int width = qBound(256, visible.columns[c].width * 256 / 7, 255 * 256);
        record(book, 0x007D,
            Bytes().u16(quint16(c)).u16(quint16(c)).u16(quint16(width)).u16(kDefaultXf).u16(0).u16(0).data);
    }
    book += sheet.cells;
    record(book, 0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0).data);
    record(book, 0x000A, QByteArray());

    // The target is not touched before the workbook is complete; failures below return without a
    // commit.
    ExportTarget target(path);
    if (!target.isValid())
        return exportFailure(target.error());
    QFile file(target.tempPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return exportFailure(file.errorString());
    const bool written = WriteCompoundFile(file, QStringLiteral("Workbook"), book);
    // Closing flushes buffered bytes, so the error is checked afterwards.
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        return exportFailure(QStringLiteral("写入 %1 失败：%2").arg(path, file.errorString()));
    if (!target.commit())
        return exportFailure(target.error());
    ExportOutcome o;
    o.ok = true;
    return o;
}
