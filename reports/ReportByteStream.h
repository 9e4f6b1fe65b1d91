#pragma once

#include "reports/ReportTypes.h"

#include "platform/GbkCodec.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <cstring>

// Little-endian readers and writers of the binary report files (templates and page files):
// fixed-size numbers, rectangles, texts as an int32 byte count and GBK bytes (at most 5000),
// and pictures as complete BMP file images. The reader checks every length against the bytes
// that remain and keeps the first failure with its offset. Every field of a file passes
// through the small readers and writers below: they are forced inline, since a compiler
// weighing a large unit may leave them as calls, which doubles the cost of a field.

// No page, margin, cell or row measure of a real report comes near this; larger values
// would overflow the layout's sums.
constexpr qint32 ReportMaxCoordinate = 1'000'000;

class ReportByteReader
{
public:
    explicit ReportByteReader(const QByteArray &bytes)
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

    Q_ALWAYS_INLINE bool need(qint64 n, const char *what)
    {
        if (Q_LIKELY(m_ok && n >= 0 && n <= remaining()))
            return true;
        return m_ok && refuseShort(n, what);
    }

    Q_ALWAYS_INLINE quint8 u8(const char *what)
    {
        if (!need(1, what))
            return 0;
        return m_data[m_pos++];
    }
    Q_ALWAYS_INLINE bool boolean(const char *what) { return u8(what) != 0; }
    Q_ALWAYS_INLINE quint16 u16(const char *what) { return fixed<quint16>(what); }
    Q_ALWAYS_INLINE qint32 i32(const char *what) { return fixed<qint32>(what); }
    Q_ALWAYS_INLINE quint32 u32(const char *what) { return fixed<quint32>(what); }

    Q_ALWAYS_INLINE qint32 coordinate(const char *what)
    {
        const qint64 start = m_pos;
        const qint32 v = i32(what);
        if (Q_UNLIKELY(m_ok && (v < -ReportMaxCoordinate || v > ReportMaxCoordinate)))
            refuseOutOfRange(start, v, what);
        return m_ok ? v : 0;
    }

    Q_ALWAYS_INLINE ReportRect rect(const char *what) { return rectFrom(*this, what); }

    QByteArray take(qint64 n, const char *what)
    {
        if (!need(n, what))
            return {};
        const QByteArray bytes(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        return bytes;
    }

    // The next n bytes without a copy: valid while the bytes the reader reads are.
    QByteArray view(qint64 n, const char *what)
    {
        if (!need(n, what))
            return {};
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        return bytes;
    }

    QString text(const char *what)
    {
        const qint64 start = m_pos;
        const qint32 n = i32(what);
        if (m_ok && (n < 0 || n > ReportMaxTextBytes))
            failAt(start, QStringLiteral("%1: text length %2").arg(QLatin1String(what)).arg(n));
        if (!need(n, what))
            return {};
        QString s = platform::FromGbk(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        return s;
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

    // The fields of a record of fixed size taken without a length check each, once the whole
    // record is known to be there (has()): coordinates keep their range check, and one out of
    // range fails the reader at its field with the same text as coordinate().
    class Unchecked
    {
    public:
        explicit Unchecked(ReportByteReader &r)
            : m_r(r)
        { }
        Q_ALWAYS_INLINE bool boolean(const char *) { return m_r.m_data[m_r.m_pos++] != 0; }
        Q_ALWAYS_INLINE qint32 i32(const char *) { return take<qint32>(); }
        Q_ALWAYS_INLINE quint32 u32(const char *) { return take<quint32>(); }
        Q_ALWAYS_INLINE qint32 coordinate(const char *what)
        {
            const qint64 start = m_r.m_pos;
            const qint32 v = take<qint32>();
            if (Q_UNLIKELY(m_r.m_ok && (v < -ReportMaxCoordinate || v > ReportMaxCoordinate)))
                m_r.refuseOutOfRange(start, v, what);
            return v;
        }
        Q_ALWAYS_INLINE ReportRect rect(const char *what) { return rectFrom(*this, what); }

    private:
        template <typename T> Q_ALWAYS_INLINE T take()
        {
            const T v = qFromLittleEndian<T>(m_r.m_data + m_r.m_pos);
            m_r.m_pos += sizeof(T);
            return v;
        }
        ReportByteReader &m_r;
    };
    // Whether the next n bytes are there (and nothing failed before).
    bool has(qint64 n) const { return m_ok && n <= remaining(); }

private:
    // A rectangle as four coordinates, left, top, right, bottom, from either reader.
    template <typename Fields> Q_ALWAYS_INLINE static ReportRect rectFrom(Fields &fields, const char *what)
    {
        ReportRect r;
        r.Left = fields.coordinate(what);
        r.Top = fields.coordinate(what);
        r.Right = fields.coordinate(what);
        r.Bottom = fields.coordinate(what);
        return r;
    }

    // The failures, kept out of line so that the checks above stay small enough to inline.
    Q_DECL_COLD_FUNCTION bool refuseShort(qint64 n, const char *what);
    Q_DECL_COLD_FUNCTION void refuseOutOfRange(qint64 start, qint32 v, const char *what);

    template <typename T> Q_ALWAYS_INLINE T fixed(const char *what)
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

class ReportByteWriter
{
public:
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // The bytes written; the writer starts empty again.
    QByteArray finish()
    {
        m_bytes.truncate(m_size);
        m_size = 0;
        m_data = nullptr;
        return std::move(m_bytes);
    }

    Q_ALWAYS_INLINE void u8(quint8 v) { *room(1) = char(v); }
    Q_ALWAYS_INLINE void boolean(bool v) { u8(v ? 1 : 0); }
    Q_ALWAYS_INLINE void u16(quint16 v) { fixed(v); }
    Q_ALWAYS_INLINE void i32(qint32 v) { fixed(v); }
    Q_ALWAYS_INLINE void u32(quint32 v) { fixed(v); }
    Q_ALWAYS_INLINE void rect(const ReportRect &r)
    {
        i32(r.Left);
        i32(r.Top);
        i32(r.Right);
        i32(r.Bottom);
    }
    void raw(const QByteArray &bytes)
    {
        if (!bytes.isEmpty())
            std::memcpy(room(bytes.size()), bytes.constData(), size_t(bytes.size()));
    }

    void text(const QString &s, const QString &where)
    {
        text(s, [&where] { return where; });
    }
    // where() names the text's place, asked only when the text is too long.
    template <typename Where> void text(const QString &s, const Where &where)
    {
        const QByteArray bytes = platform::ToGbk(s);
        if (bytes.size() > ReportMaxTextBytes && m_error.isEmpty())
            m_error = QStringLiteral("%1的文字超过%2字节，无法保存").arg(where()).arg(ReportMaxTextBytes);
        i32(qint32(bytes.size()));
        raw(bytes);
    }

private:
    template <typename T> Q_ALWAYS_INLINE void fixed(T v) { qToLittleEndian<T>(v, room(sizeof(T))); }

    // Where the next n bytes go. The buffer grows by doubling and is cut to the bytes written
    // when the writer finishes, so that a small field costs a store, not a resize.
    Q_ALWAYS_INLINE char *room(qsizetype n)
    {
        if (Q_UNLIKELY(m_bytes.size() - m_size < n))
            grow(n);
        char *at = m_data + m_size;
        m_size += n;
        return at;
    }
    Q_NEVER_INLINE void grow(qsizetype n)
    {
        m_bytes.resize(qMax(2 * m_bytes.size(), m_size + n + 4096));
        m_data = m_bytes.data();
    }

    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    QString m_error;
};

struct ReportCellFields;

// The frame of a cell as templates and page files both store and read it: margins, place and size,
// the four borders, the diagonal, the colours and the alignment.
void WriteReportCellFrame(ReportByteWriter &w, const ReportCellFields &f);
void ReadReportCellFrame(ReportByteReader &r, ReportCellFields &f);

// A picture as a complete BMP file image: the 14-byte file header, whose size field gives
// the length of the whole image, then the rest. A damaged image fails the reader.
QImage ReadReportPicture(ReportByteReader &r);
