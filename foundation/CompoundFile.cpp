/*
 * Writes a compound document in one forward pass: header, stream sectors, directory, FAT, then any
 * DIFAT sectors. The device is never sought back, so WriteCompoundFile must settle every size and
 * sector number before its first write. Sector numbers start after the header, so sector n begins
 * at byte 512 * (n + 1), and the order of the writes must match the numbers put into the tables.
 */
#include "foundation/CompoundFile.h"

#include <QIODevice>
#include <QtEndian>

#include <vector>

namespace {

constexpr int kSector = 512;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kHeaderDifat = 109;
constexpr int kPerSector = kSector / 4;
constexpr int kMinStream = 4096;

void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Type 0 gives an unused slot: only its three links are set, to kNoStream, and the other arguments
// are ignored.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    put32(e, 0x44, kNoStream);
    put32(e, 0x48, kNoStream);
    put32(e, 0x4C, kNoStream);
    if (type == 0)
        return e;
    // The name field is 64 bytes, so 31 UTF-16 units leave room for the terminator, which the
    // length at 0x40 counts: 8 letters give 18.
    const QString n = name.left(31);
    for (int i = 0; i < n.size(); ++i)
        put16(e, i * 2, n[i].unicode());
    put16(e, 0x40, quint16((n.size() + 1) * 2));
    e[0x42] = char(type);
    e[0x43] = 1; // black
    put32(e, 0x4C, child);
    put32(e, 0x74, start);
    put32(e, 0x78, size);
    return e;
}

QByteArray sectorOf(const std::vector<quint32> &entries, size_t from)
{
    QByteArray s(kSector, '\xFF');
    for (size_t i = 0; i < size_t(kPerSector) && from + i < entries.size(); ++i)
        put32(s, int(i * 4), entries[from + i]);
    return s;
}

} // namespace

bool WriteCompoundFile(QIODevice &out, const QString &streamName, const QByteArray &stream)
{
    const qint64 streamSize = qMax<qint64>(stream.size(), kMinStream);
    const quint32 streamSectors = quint32((streamSize + kSector - 1) / kSector);
    const quint32 dirSector = streamSectors;
    // FAT and DIFAT sectors are themselves listed in the FAT: grow both until they fit.
    quint32 fat = 1, difat = 0;
    // Each round recounts with the table sectors of the last one. With 200 stream sectors, the
    // first total of 202 needs 2 FAT sectors; the next total, 203, still needs 2, and the loop
    // ends.
    for (;;) {
        const quint32 total = streamSectors + 1 + fat + difat;
        const quint32 needFat = (total + kPerSector - 1) / kPerSector;
        const quint32 needDifat
            = needFat > kHeaderDifat ? (needFat - kHeaderDifat + kPerSector - 2) / (kPerSector - 1) : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fat;

    // Entry n describes sector n; entries past the last used sector stay kFree.
    std::vector<quint32> table(size_t(fat) * kPerSector, kFree);
    for (quint32 i = 0; i < streamSectors; ++i)
        table[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    table[dirSector] = kEndOfChain;
    for (quint32 i = 0; i < fat; ++i)
        table[firstFat + i] = kFatSector;
    for (quint32 i = 0; i < difat; ++i)
        table[firstDifat + i] = kDifatSector;

    QByteArray header(kSector, '\0');
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.replace(0, 8, QByteArray(signature, 8));
    put16(header, 0x18, 0x003E);
    put16(header, 0x1A, 0x0003);
    put16(header, 0x1C, 0xFFFE);
    // The sector size as a power of two: 2^9 = 512. It must change together with kSector.
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, fat);
    put32(header, 0x30, dirSector);
    put32(header, 0x38, kMinStream);
    put32(header, 0x3C, kEndOfChain);
    put32(header, 0x44, difat ? firstDifat : kEndOfChain);
    put32(header, 0x48, difat);
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(header, 0x4C + i * 4, quint32(i) < fat ? firstFat + quint32(i) : kFree);

    bool ok = out.write(header) == kSector;
    ok = ok && out.write(stream) == stream.size();
    // Fills the last sector as well as short streams: 1000 bytes get 3096 zeros, 5000 bytes get
    // 120.
    const qint64 padding = qint64(streamSectors) * kSector - stream.size();
    ok = ok && out.write(QByteArray(int(padding), '\0')) == padding;

    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    // Records the padded size, so a 1000-byte stream reads back as 4096 bytes. This entry has
    // index 1, the child that the root names.
    dir += directoryEntry(streamName, 2, kNoStream, 0, quint32(streamSize));
    dir += directoryEntry(QString(), 0, 0, 0, 0);
    dir += directoryEntry(QString(), 0, 0, 0, 0);
    // Four entries of 128 bytes fill the directory's one sector exactly.
    ok = ok && out.write(dir) == kSector;

    for (quint32 i = 0; i < fat && ok; ++i)
        ok = out.write(sectorOf(table, size_t(i) * kPerSector)) == kSector;
    for (quint32 i = 0; i < difat && ok; ++i) {
        std::vector<quint32> ids(kPerSector, kFree);
        for (int k = 0; k < kPerSector - 1; ++k) {
            // The header holds the first 109 FAT sector numbers and each DIFAT sector the next
            // 127, so the second one starts at index 236. The last slot links to the next DIFAT
            // sector.
            const quint32 f = kHeaderDifat + i * (kPerSector - 1) + quint32(k);
            if (f < fat)
                ids[size_t(k)] = firstFat + f;
        }
        ids[kPerSector - 1] = i + 1 < difat ? firstDifat + i + 1 : kEndOfChain;
        ok = out.write(sectorOf(ids, 0)) == kSector;
    }
    // After a failed write the later ones are skipped, but what was already written stays in out.
    return ok;
}
