// Data and delta packets of MemDataSet: the binary, column-wise format described in
// docs/data-packet.md. Loading copies whole columns, so a large select arrives in the
// time it takes to copy its bytes.
#include "platform/ColumnSpare.h"
#include "platform/DataPacket.h"
#include "platform/MemDataSet.h"
#include "platform/ZlibStream.h"

#include <QtEndian>

#include <algorithm>
#include <climits>

#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "data packets are little-endian and copied as they are");

namespace platform {

namespace {

const char kMagic[4] = {'T', 'M', 'D', 'P'};

class Writer
{
public:
    explicit Writer(QByteArray *out)
        : m_out(out)
    { }
    template <typename T> void put(T v) { m_out->append(reinterpret_cast<const char *>(&v), sizeof(T)); }
    void bytes(const void *p, size_t n) { m_out->append(static_cast<const char *>(p), qsizetype(n)); }

private:
    QByteArray *m_out;
};

// Where packet bytes come from: memory, or a zlib stream inflated straight into the
// data set's columns (no unpacked copy of the whole packet is ever held).
class Source
{
public:
    virtual ~Source() = default;
    virtual bool read(void *dst, quint64 n) = 0;
    virtual bool atEnd() = 0;
    // The most bytes the rest of the source can hold.
    virtual quint64 maxBytesLeft() const = 0;
    template <typename T> bool get(T *v) { return read(v, sizeof(T)); }
    // Reads n values into the vector, growing it as bytes arrive, so a header that claims
    // more rows than the packet holds fails before it can ask for a huge block. When the
    // source can hold them, room for n + spare values is taken at once: the vector is
    // never moved while it fills, nor when the data set makes room for its edits after
    // the load (the spare), so that a load peaks at about the size it ends with.
    template <typename V> bool readVector(V *v, quint64 n, quint64 spare = 0)
    {
        using T = typename V::value_type;
        constexpr quint64 kChunk = (quint64(1) << 22) / sizeof(T);
        v->clear();
        if (n * sizeof(T) <= maxBytesLeft())
            v->reserve(size_t(n + spare));
        for (quint64 done = 0; done < n;) {
            const quint64 step = std::min(kChunk, n - done);
            if constexpr (requires { v->extend(1); }) {
                // Read straight into the room at the end: no zero-filling pass first.
                if (!read(v->extend(size_t(step)), step * sizeof(T)))
                    return false;
                v->commit(size_t(step));
            } else {
                v->resize(size_t(done + step));
                if (!read(v->data() + done, step * sizeof(T)))
                    return false;
            }
            done += step;
        }
        return true;
    }
};

class MemorySource : public Source
{
public:
    explicit MemorySource(const QByteArray &in)
        : m_p(in.constData())
        , m_end(in.constData() + in.size())
    { }
    bool read(void *dst, quint64 n) override
    {
        if (quint64(m_end - m_p) < n)
            return false;
        if (n)
            std::memcpy(dst, m_p, size_t(n));
        m_p += n;
        return true;
    }
    bool atEnd() override { return m_p == m_end; }
    quint64 maxBytesLeft() const override { return quint64(m_end - m_p); }

private:
    const char *m_p;
    const char *m_end;
};

class ZlibSource : public Source
{
public:
    explicit ZlibSource(const QByteArray &in)
        : m_reader(in)
    { }
    bool read(void *dst, quint64 n) override { return m_reader.read(dst, n); }
    bool atEnd() override { return m_reader.atEnd(); }
    quint64 maxBytesLeft() const override { return m_reader.maxBytesLeft(); }

private:
    ZlibReader m_reader;
};

void writeColumn(Writer &w, const ColumnStore::Column &c, const std::vector<int> &recs)
{
    const size_t n = recs.size();
    for (int rec : recs)
        w.put<std::uint8_t>(c.state[rec]);
    if (c.width) {
        for (int rec : recs)
            w.bytes(c.fixed.data() + size_t(rec) * c.width, c.width);
        return;
    }
    quint64 total = 0;
    for (int rec : recs) {
        const quint32 len = c.state[rec] == std::uint8_t(ValueState::Present) ? c.length[rec] : 0;
        w.put<quint32>(len);
        total += len;
    }
    w.put<quint64>(total);
    for (size_t i = 0; i < n; ++i) {
        const int rec = recs[i];
        if (c.state[rec] == std::uint8_t(ValueState::Present))
            w.bytes(c.heap.data() + c.start[rec], c.length[rec]);
    }
}

// The first value mark above Unassigned, or -1. Eight marks a step: a mark is bad when a
// bit above its lowest two is set, or both of those are (3).
int firstBadMark(const std::uint8_t *marks, std::size_t n)
{
    static_assert(std::uint8_t(ValueState::Unassigned) == 2, "the marks 0, 1 and 2 are valid");
    constexpr quint64 kHigh = 0xFCFCFCFCFCFCFCFCull;
    constexpr quint64 kLow = 0x0101010101010101ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, marks + i, 8);
        if ((w & kHigh) | (w & (w >> 1) & kLow))
            break;
    }
    for (; i < n; ++i) {
        if (marks[i] > std::uint8_t(ValueState::Unassigned))
            return marks[i];
    }
    return -1;
}

bool readColumn(Source &r, ColumnStore::Column &c, quint32 n, QString *error)
{
    const quint64 spare = WithSpareRecords(n) - n;
    if (!r.readVector(&c.state, n, spare))
        return false;
    if (const int bad = firstBadMark(c.state.data(), c.state.size()); bad >= 0) {
        *error = QStringLiteral("invalid value mark %1").arg(bad);
        return false;
    }
    if (c.width)
        return r.readVector(&c.fixed, quint64(n) * c.width, spare * c.width);
    quint64 total = 0;
    if (!r.readVector(&c.length, n, spare) || !r.get(&total))
        return false;
    c.start.reserve(n + spare);
    quint64 *start = c.start.extend(n);
    const quint32 *length = c.length.data();
    quint64 at = 0;
    for (quint32 i = 0; i < n; ++i) {
        start[i] = at;
        at += length[i];
    }
    c.start.commit(n);
    if (at != total) {
        *error = QStringLiteral("text lengths do not add up");
        return false;
    }
    return r.readVector(&c.heap, total, WithSpareBytes(total) - total);
}

// The fewest bytes that follow the row count of a packet of these fields and rows: each row's
// status in a delta packet, and per column each value's mark, then its fixed bytes or its length
// (and the column's total of text bytes).
quint64 leastRowBytes(const QList<FieldDef> &fields, quint32 rows, bool delta)
{
    quint64 perRow = delta ? 1 : 0;
    quint64 perColumn = 0;
    for (const FieldDef &f : fields) {
        const int width = ColumnStore::fixedWidth(f.type);
        perRow += 1 + quint64(width ? width : sizeof(quint32));
        perColumn += width ? 0 : sizeof(quint64);
    }
    return perRow * rows + perColumn;
}

bool decodePacket(Source &r, ColumnStore *store, std::vector<RowStatus> *statuses, QString *error)
{
    QString detail;
    auto bad = [&](const QString &why) {
        *error = QStringLiteral("Invalid data packet: ") + (why.isEmpty() ? QStringLiteral("truncated") : why);
        return false;
    };
    char magic[4] = {};
    if (!r.read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0)
        return bad(QStringLiteral("not a data packet"));
    quint16 version = 0;
    std::uint8_t kind = 0, reserved = 0;
    quint32 fieldCount = 0;
    if (!r.get(&version) || !r.get(&kind) || !r.get(&reserved) || !r.get(&fieldCount))
        return bad(QString());
    if (version != kDataPacketVersion)
        return bad(QStringLiteral("version %1 is not supported").arg(version));
    if (kind > 1)
        return bad(QStringLiteral("unknown packet kind %1").arg(kind));
    QList<FieldDef> fields;
    for (quint32 i = 0; i < fieldCount; ++i) {
        std::uint8_t type = 0;
        quint32 size = 0;
        quint16 nameLen = 0;
        QByteArray name;
        if (!r.get(&type) || !r.get(&size) || !r.get(&nameLen))
            return bad(QString());
        name.resize(nameLen);
        if (!r.read(name.data(), nameLen))
            return bad(QString());
        if (!isValidFieldType(type))
            return bad(QStringLiteral("unknown field type %1").arg(type));
        fields.append(FieldDef {QString::fromUtf8(name), FieldType(type), int(qMin<quint32>(size, INT_MAX))});
    }
    quint32 rows = 0;
    if (!r.get(&rows) || rows > quint32(INT_MAX))
        return bad(QString());
    // A damaged header must not make the load reserve room for rows that are not there: rows
    // without fields hold no bytes at all, and every row of a field takes some.
    if (rows > 0 && fields.isEmpty())
        return bad(QStringLiteral("%1 rows without fields").arg(rows));
    if (leastRowBytes(fields, rows, kind == 1) > r.maxBytesLeft())
        return bad(QStringLiteral("%1 rows claimed, more than the packet holds").arg(rows));
    statuses->clear();
    if (kind == 1) {
        std::vector<std::uint8_t> s;
        if (!r.readVector(&s, rows))
            return bad(QString());
        statuses->reserve(rows);
        for (const std::uint8_t st : s) {
            if (st > std::uint8_t(RowStatus::Deleted))
                return bad(QStringLiteral("invalid row status %1").arg(int(st)));
            statuses->push_back(RowStatus(st));
        }
    }
    store->reset(fields);
    for (int col = 0; col < int(fieldCount); ++col) {
        if (!readColumn(r, store->column(col), rows, &detail))
            return bad(detail);
    }
    if (!r.atEnd())
        return bad(QStringLiteral("trailing bytes"));
    store->setRecordCount(int(rows));
    return true;
}

} // namespace

QByteArray encodePacket(const ColumnStore &store, const std::vector<int> &recs, const std::vector<RowStatus> *statuses)
{
    QByteArray out;
    quint64 estimate = 64;
    for (int col = 0; col < store.fieldCount(); ++col) {
        const auto &c = store.column(col);
        estimate += recs.size() * (1 + (c.width ? c.width : 4)) + (c.width ? 0 : c.heap.size());
    }
    out.reserve(qsizetype(estimate));
    Writer w(&out);
    w.bytes(kMagic, 4);
    w.put<quint16>(kDataPacketVersion);
    w.put<std::uint8_t>(statuses ? 1 : 0);
    w.put<std::uint8_t>(0);
    w.put<quint32>(quint32(store.fieldCount()));
    for (const FieldDef &f : store.fields()) {
        const QByteArray name = f.name.toUtf8();
        w.put<std::uint8_t>(std::uint8_t(f.type));
        w.put<quint32>(quint32(qMax(f.size, 0)));
        w.put<quint16>(quint16(name.size()));
        w.bytes(name.constData(), name.size());
    }
    w.put<quint32>(quint32(recs.size()));
    if (statuses) {
        for (RowStatus s : *statuses)
            w.put<std::uint8_t>(std::uint8_t(s));
    }
    for (int col = 0; col < store.fieldCount(); ++col)
        writeColumn(w, store.column(col), recs);
    return out;
}

bool decodePacket(const QByteArray &packet, ColumnStore *store, std::vector<RowStatus> *statuses, QString *error)
{
    MemorySource source(packet);
    return decodePacket(source, store, statuses, error);
}

bool decodeCompressedPacket(
    const QByteArray &zlibStream, ColumnStore *store, std::vector<RowStatus> *statuses, QString *error)
{
    ZlibSource source(zlibStream);
    return decodePacket(source, store, statuses, error);
}

QByteArray MemDataSet::dataPacket() const
{
    if (!isDelta())
        return encodePacket(m_store, m_order, nullptr);
    std::vector<RowStatus> statuses;
    statuses.reserve(m_order.size());
    for (int rec : m_order)
        statuses.push_back(rec < int(m_recStatus.size()) ? m_recStatus[rec] : RowStatus::Unmodified);
    return encodePacket(m_store, m_order, &statuses);
}

QByteArray MemDataSet::deltaPacket() const
{
    const std::unique_ptr<MemDataSet> d = delta();
    return encodePacket(d->m_store, d->m_order, &d->m_recStatus);
}

bool MemDataSet::loadPacket(const QByteArray &packet)
{
    ColumnStore store;
    std::vector<RowStatus> statuses;
    return decodePacket(packet, &store, &statuses, &m_error) && adoptStore(store, statuses);
}

bool MemDataSet::loadCompressedPacket(const QByteArray &zlibStream)
{
    ColumnStore store;
    std::vector<RowStatus> statuses;
    return decodeCompressedPacket(zlibStream, &store, &statuses, &m_error) && adoptStore(store, statuses);
}

bool MemDataSet::adoptStore(ColumnStore &store, std::vector<RowStatus> &statuses)
{
    setFields(store.fields());
    m_store = std::move(store);
    m_order.reserve(WithSpareRecords(std::size_t(m_store.recordCount())));
    m_order.resize(m_store.recordCount());
    for (int i = 0; i < m_store.recordCount(); ++i)
        m_order[i] = i;
    m_recStatus = std::move(statuses);
    open();
    return true;
}

} // namespace platform
