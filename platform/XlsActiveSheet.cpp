#include "platform/XlsActiveSheet.h"

#include <QtEndian>

#include <vector>

namespace platform {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 MaxSector = 0xFFFFFFFA;

// A compound file (the container of .xls) read just far enough to take one stream out.
// Every offset and chain is checked against the bytes at hand: a damaged file gives no
// stream, never a read outside the buffer or an endless chain.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        m_ok = parseHeader() && readFat() && readDirectory();
    }

    bool stream(const QString &name, QByteArray *out) const;

private:
    quint32 u32(qint64 at) const
    {
        return at >= 0 && at + 4 <= m_bytes.size() ? qFromLittleEndian<quint32>(m_bytes.constData() + at) : 0;
    }
    quint16 u16(qint64 at) const
    {
        return at >= 0 && at + 2 <= m_bytes.size() ? qFromLittleEndian<quint16>(m_bytes.constData() + at) : 0;
    }
    qint64 sectorOffset(quint32 sector) const { return (qint64(sector) + 1) << m_shift; }
    bool parseHeader();
    bool readFat();
    bool readDirectory();
    // The sectors of a chain in order; empty when the chain is broken or loops.
    std::vector<quint32> chain(const std::vector<quint32> &fat, quint32 start) const;
    QByteArray readChain(quint32 start, qint64 size) const;
    QByteArray readMiniChain(quint32 start, qint64 size) const;

    struct Entry
    {
        QString name;
        int type = 0;
        quint32 start = 0;
        qint64 size = 0;
    };

    const QByteArray &m_bytes;
    bool m_ok = false;
    int m_shift = 9;
    int m_miniShift = 6;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};

bool CompoundFile::parseHeader()
{
    if (m_bytes.size() < 512 || !m_bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return false;
    m_shift = u16(0x1E);
    m_miniShift = u16(0x20);
    m_miniCutoff = u32(0x38);
    return (m_shift == 9 || m_shift == 12) && m_miniShift == 6;
}

bool CompoundFile::readFat()
{
    const qint64 sectorSize = qint64(1) << m_shift;
    const quint32 fatSectors = u32(0x2C);
    const qint64 maxSectors = m_bytes.size() / sectorSize;
    if (fatSectors > maxSectors)
        return false;
    std::vector<quint32> difat;
    for (int i = 0; i < 109 && difat.size() < fatSectors; ++i)
        difat.push_back(u32(0x4C + 4 * i));
    quint32 next = u32(0x44);
    for (qint64 guard = 0; difat.size() < fatSectors && next <= MaxSector && guard < maxSectors; ++guard) {
        const qint64 at = sectorOffset(next);
        for (qint64 i = 0; i < sectorSize / 4 - 1 && difat.size() < fatSectors; ++i)
            difat.push_back(u32(at + 4 * i));
        next = u32(at + sectorSize - 4);
    }
    if (difat.size() < fatSectors)
        return false;
    for (quint32 sector : difat) {
        if (sector > MaxSector || sectorOffset(sector) + sectorSize > m_bytes.size())
            return false;
        for (qint64 i = 0; i < sectorSize / 4; ++i)
            m_fat.push_back(u32(sectorOffset(sector) + 4 * i));
    }
    return true;
}

std::vector<quint32> CompoundFile::chain(const std::vector<quint32> &fat, quint32 start) const
{
    std::vector<quint32> sectors;
    for (quint32 s = start; s != EndOfChain; s = fat[s]) {
        if (s >= fat.size() || sectors.size() >= fat.size())
            return {};
        sectors.push_back(s);
    }
    return sectors;
}

QByteArray CompoundFile::readChain(quint32 start, qint64 size) const
{
    const qint64 sectorSize = qint64(1) << m_shift;
    QByteArray out;
    for (quint32 s : chain(m_fat, start)) {
        const qint64 at = sectorOffset(s);
        if (at + sectorSize > m_bytes.size())
            return {};
        out.append(m_bytes.constData() + at, sectorSize);
        if (out.size() >= size)
            break;
    }
    return out.size() >= size ? out.left(size) : QByteArray();
}

QByteArray CompoundFile::readMiniChain(quint32 start, qint64 size) const
{
    const qint64 sectorSize = qint64(1) << m_miniShift;
    QByteArray out;
    for (quint32 s : chain(m_miniFat, start)) {
        const qint64 at = qint64(s) * sectorSize;
        if (at + sectorSize > m_miniStream.size())
            return {};
        out.append(m_miniStream.constData() + at, sectorSize);
        if (out.size() >= size)
            break;
    }
    return out.size() >= size ? out.left(size) : QByteArray();
}

bool CompoundFile::readDirectory()
{
    const qint64 sectorSize = qint64(1) << m_shift;
    QByteArray entries;
    for (quint32 s : chain(m_fat, u32(0x30))) {
        if (sectorOffset(s) + sectorSize > m_bytes.size())
            return false;
        entries.append(m_bytes.constData() + sectorOffset(s), sectorSize);
    }
    for (qint64 at = 0; at + 128 <= entries.size(); at += 128) {
        const char *e = entries.constData() + at;
        Entry entry;
        const int nameBytes = qMin<int>(qFromLittleEndian<quint16>(e + 0x40), 64);
        entry.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(e), qMax(0, nameBytes / 2 - 1));
        entry.type = quint8(e[0x42]);
        entry.start = qFromLittleEndian<quint32>(e + 0x74);
        entry.size = qFromLittleEndian<quint32>(e + 0x78);
        m_entries.push_back(entry);
    }
    if (m_entries.empty() || m_entries[0].type != 5)
        return false;
    const qint64 miniFatSectors = u32(0x40);
    if (miniFatSectors > 0) {
        const QByteArray miniFat = readChain(u32(0x3C), miniFatSectors << m_shift);
        for (qint64 i = 0; i + 4 <= miniFat.size(); i += 4)
            m_miniFat.push_back(qFromLittleEndian<quint32>(miniFat.constData() + i));
        m_miniStream = readChain(m_entries[0].start, m_entries[0].size);
    }
    return true;
}

bool CompoundFile::stream(const QString &name, QByteArray *out) const
{
    if (!m_ok)
        return false;
    for (const Entry &e : m_entries) {
        if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0 || e.size <= 0 || e.size > m_bytes.size() * 8)
            continue;
        *out = e.size < m_miniCutoff ? readMiniChain(e.start, e.size) : readChain(e.start, e.size);
        return !out->isEmpty();
    }
    return false;
}

} // namespace

XlsActiveSheet ReadXlsActiveSheet(const QByteArray &file)
{
    XlsActiveSheet active;
    const CompoundFile cfb(file);
    QByteArray book;
    if (!cfb.stream(QStringLiteral("Workbook"), &book) && !cfb.stream(QStringLiteral("Book"), &book))
        return active;
    // The workbook globals: records up to the first EOF; WINDOW1 holds the active tab,
    // each BOUNDSHEET one sheet in tab order with its kind (0 a worksheet).
    std::vector<int> kinds;
    int tab = -1;
    for (qint64 at = 0; at + 4 <= book.size();) {
        const quint16 type = qFromLittleEndian<quint16>(book.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(book.constData() + at + 2);
        const qint64 data = at + 4;
        if (data + length > book.size())
            break;
        if (type == 0x000A) // EOF of the globals
            break;
        if (type == 0x003D && length >= 12 && tab < 0)
            tab = qFromLittleEndian<quint16>(book.constData() + data + 10);
        else if (type == 0x0085 && length >= 6)
            kinds.push_back(quint8(book.at(data + 5)));
        at = data + length;
    }
    active.sheets = int(kinds.size());
    if (tab < 0 || tab >= active.sheets)
        return active;
    active.tab = tab;
    if (kinds[size_t(tab)] == 0) {
        active.worksheet = 0;
        for (int i = 0; i < tab; ++i)
            active.worksheet += kinds[size_t(i)] == 0 ? 1 : 0;
    }
    return active;
}

} // namespace platform
