/*
 * Turns the bytes of a TDS client into plain structures in two stages. MessageReader collects fed
 * bytes, strips the packet headers and hands out whole payloads; the read functions then each
 * parse one payload through a local Cursor. A call parameter passes through three steps that
 * depend on each other: its type description decides how the value's length is written, the length
 * yields the raw bytes, and the type code decides how those bytes become a QVariant. A parse
 * failure surfaces as false with a reason, and output filled before it may be left partly written.
 * MessageReader alone keeps state between calls.
 */
#include "tests/support/TdsReader.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>

namespace tds {

namespace {

// A bounds-checked reader over one message. Every read answers false at the end of the
// data and leaves the position where it was.
class Cursor
{
public:
    // Keeps a reference to the data, not a copy, so the byte array must outlive the cursor. The
    // readers here create it on the stack over their own payload argument.
    explicit Cursor(const QByteArray &data)
        : m_data(data)
    { }

    qsizetype pos() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }

    bool skip(qint64 n)
    {
        // Comparing with what remains, instead of adding n to the position, cannot overflow for a
        // huge length from the wire. A negative n is refused too.
        if (n < 0 || n > remaining())
            return false;
        m_pos += qsizetype(n);
        return true;
    }
    bool bytes(qint64 n, QByteArray *out)
    {
        if (n < 0 || n > remaining())
            return false;
        *out = m_data.mid(m_pos, qsizetype(n));
        m_pos += qsizetype(n);
        return true;
    }
    // Builds the value byte by byte, lowest first, so neither the host's byte order nor alignment
    // matters: 34 12 gives 0x1234. *out is untouched on failure.
    template <typename T> bool le(T *out)
    {
        if (qsizetype(sizeof(T)) > remaining())
            return false;
        T v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= T(T(quint8(m_data[m_pos + qsizetype(i)])) << (8 * i));
        m_pos += qsizetype(sizeof(T));
        *out = v;
        return true;
    }
    bool u8(quint8 *out) { return le(out); }
    // Pre-login offsets and lengths are big-endian, unlike the rest of the payloads, so the
    // little-endian result is swapped: 00 1A is first read as 0x1A00 and becomes 0x001A.
    bool be16(quint16 *out)
    {
        quint16 v = 0;
        if (!le(&v))
            return false;
        *out = quint16((v >> 8) | (v << 8));
        return true;
    }
    bool ucs2(qint64 chars, QString *out)
    {
        QByteArray raw;
        if (!bytes(chars * 2, &raw))
            return false;
        *out = fromUcs2(raw);
        return true;
    }
    // The one-byte prefix counts characters, not bytes. If the text is cut short the prefix has
    // already been consumed, so callers must give up on the message instead of reading on.
    bool bVarchar(QString *out)
    {
        quint8 n = 0;
        return u8(&n) && ucs2(n, out);
    }
    bool usVarchar(QString *out)
    {
        quint16 n = 0;
        return le(&n) && ucs2(n, out);
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

// Returning false lets callers write "return ok || fail(...)". A null error pointer is accepted
// and the reason dropped.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// The ALL_HEADERS block in front of batches, calls and transaction requests.
bool skipAllHeaders(Cursor &c, QString *error)
{
    quint32 total = 0;
    // The total includes its own four bytes, so 4 means no headers at all, and a total of 22 skips
    // 18 more. A smaller total would make the skip negative.
    if (!c.le(&total) || total < 4 || !c.skip(qint64(total) - 4))
        return fail(error, QStringLiteral("bad ALL_HEADERS length"));
    return true;
}

// Reads up to eight bytes as a signed little-endian number. Short input is sign-extended from its
// top byte: FE FF gives 0xFFFE, then the upper 48 bits are set, which makes -2. Callers that want
// an unsigned value must cast or mask the extension away.
qint64 signedLe(const QByteArray &raw)
{
    quint64 v = 0;
    for (qsizetype i = 0; i < raw.size() && i < 8; ++i)
        v |= quint64(quint8(raw[i])) << (8 * i);
    // Eight bytes already fill the value, and a shift by 64 would be undefined, so the extension
    // is limited to shorter input.
    if (raw.size() < 8 && raw.size() > 0 && (quint8(raw.back()) & 0x80))
        v |= ~quint64(0) << (8 * raw.size());
    return qint64(v);
}

// Writes magnitude / 10^scale as exact decimal text, with no detour through floating point. The
// 128-bit magnitude holds the 38 digits a decimal may have.
QString scaledText(bool negative, unsigned __int128 magnitude, int scale)
{
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads until at least one digit stands before the point: 5 at scale 2 grows to "005" and
    // becomes "0.05".
    while (digits.size() <= scale)
        digits.prepend(u'0');
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    return negative ? QLatin1Char('-') + digits : digits;
}

// Units are 10^-scale seconds since midnight. At scale 7, 432000000000 units give 43200000 ms,
// which is 12:00. Fractions below a millisecond are cut off, and a count of a whole day or more
// gives an invalid QTime.
QTime timeOfDay(quint64 units, int scale)
{
    quint64 per = 1;
    for (int i = 0; i < scale; ++i)
        per *= 10;
    // Multiplying before dividing keeps the milliseconds. The product fits, since units come from
    // at most five bytes (below 2^40).
    const quint64 ms = units * 1000 / per;
    if (ms >= 86400000ULL)
        return QTime();
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

// Day 0 is 1 January of year 1, so 1 gives 2 January.
QDate dayFromYearOne(quint32 days)
{
    return QDate(1, 1, 1).addDays(days);
}

// What a type description says about the values that follow it. The length kind selects the form
// of the length prefix in readValueBytes: none for Fixed, one byte for Byte and Scaled, two for
// Short, four for Long, and chunks for Plp.
struct TypeInfo
{
    quint8 type = 0;
    enum Length { Fixed, Byte, Short, Long, Plp, Scaled } length = Fixed;
    int fixedSize = 0;
    quint32 maxLength = 0;
    quint8 precision = 0;
    quint8 scale = 0;
};

// Answers true for types whose size follows from the type code alone, so that neither a length in
// the description nor a prefix on the value is read. False sends readTypeInfo on to the types that
// describe themselves.
bool fixedSize(quint8 type, int *size)
{
    switch (type) {
    case 0x1F: // NULLTYPE
        *size = 0;
        return true;
    case 0x30: // INT1
    case 0x32: // BIT
        *size = 1;
        return true;
    case 0x34: // INT2
        *size = 2;
        return true;
    case 0x38: // INT4
    case 0x3A: // DATETIM4
    case 0x3B: // FLT4
    case 0x7A: // MONEY4
        *size = 4;
        return true;
    case 0x3C: // MONEY
    case 0x3D: // DATETIME
    case 0x3E: // FLT8
    case 0x7F: // INT8
        *size = 8;
        return true;
    default:
        return false;
    }
}

// These types carry a five-byte collation after their length. Missing one here would make the
// reader take the collation for the start of the value.
bool isCharType(quint8 type)
{
    return type == 0xA7 || type == 0xAF || type == 0xE7 || type == 0xEF || type == 0x23 || type == 0x63;
}

// Must consume exactly the bytes of the description, because the value starts right behind it.
// Failed reads are gathered in ok and reported once at the end; an unknown type fails at once,
// since its layout and so the position of the next parameter cannot be known.
bool readTypeInfo(Cursor &c, TypeInfo *t, QString *error)
{
    if (!c.u8(&t->type))
        return fail(error, QStringLiteral("missing type"));
    if (fixedSize(t->type, &t->fixedSize)) {
        t->length = TypeInfo::Fixed;
        return true;
    }
    bool ok = true;
    switch (t->type) {
    case 0x24: // GUID
    case 0x26: // INTN
    case 0x68: // BITN
    case 0x6D: // FLTN
    case 0x6E: // MONEYN
    case 0x6F: { // DATETIMN
        quint8 n = 0;
        ok = c.u8(&n);
        t->maxLength = n;
        t->length = TypeInfo::Byte;
        break;
    }
    case 0x6A: // DECIMALN
    case 0x6C: { // NUMERICN
        quint8 n = 0;
        ok = c.u8(&n) && c.u8(&t->precision) && c.u8(&t->scale);
        t->maxLength = n;
        t->length = TypeInfo::Byte;
        // The limits keep the magnitude within 128 bits and the point within the digits when
        // decodeValue writes the text.
        if (ok && (t->precision > 38 || t->scale > t->precision))
            return fail(error, QStringLiteral("bad decimal precision"));
        break;
    }
    // A date's description is the type code alone, with no length or scale behind it. The value
    // still has a one-byte length.
    case 0x28: // DATEN
        t->length = TypeInfo::Byte;
        break;
    case 0x29: // TIMEN
    case 0x2A: // DATETIME2N
    case 0x2B: // DATETIMEOFFSETN
        ok = c.u8(&t->scale);
        t->length = TypeInfo::Scaled;
        if (ok && t->scale > 7)
            return fail(error, QStringLiteral("bad time scale"));
        break;
    case 0xA5: // BIGVARBIN
    case 0xA7: // BIGVARCHR
    case 0xAD: // BIGBINARY
    case 0xAF: // BIGCHAR
    case 0xE7: // NVARCHAR
    case 0xEF: { // NCHAR
        quint16 n = 0;
        ok = c.le(&n);
        t->maxLength = n;
        // A declared length of 0xFFFF marks the "max" types, whose values arrive in chunks instead
        // of behind a two-byte length.
        t->length = n == 0xFFFF ? TypeInfo::Plp : TypeInfo::Short;
        break;
    }
    case 0x22: // IMAGE
    case 0x23: // TEXT
    case 0x63: // NTEXT
        ok = c.le(&t->maxLength);
        t->length = TypeInfo::Long;
        break;
    default:
        return fail(error, QStringLiteral("unsupported type 0x%1").arg(t->type, 2, 16, QLatin1Char('0')));
    }
    if (ok && isCharType(t->type))
        ok = c.skip(5); // collation
    return ok || fail(error, QStringLiteral("truncated type info"));
}

// The value's bytes; *isNull when the value is null.
bool readValueBytes(Cursor &c, const TypeInfo &t, QByteArray *raw, bool *isNull, QString *error)
{
    *isNull = false;
    switch (t.length) {
    case TypeInfo::Fixed:
        *isNull = t.type == 0x1F;
        return c.bytes(t.fixedSize, raw) || fail(error, QStringLiteral("truncated value"));
    case TypeInfo::Byte:
    case TypeInfo::Scaled: {
        // Length 0 is the null marker for these types, so a value that reaches decodeValue has at
        // least one byte.
        quint8 n = 0;
        if (!c.u8(&n) || !c.bytes(n, raw))
            return fail(error, QStringLiteral("truncated value"));
        *isNull = n == 0;
        return true;
    }
    case TypeInfo::Short: {
        quint16 n = 0;
        if (!c.le(&n))
            return fail(error, QStringLiteral("truncated value"));
        // Here 0xFFFF is the null marker, while length 0 is a real, empty value such as ''.
        if (n == 0xFFFF) {
            *isNull = true;
            return true;
        }
        return c.bytes(n, raw) || fail(error, QStringLiteral("truncated value"));
    }
    case TypeInfo::Long: {
        quint32 n = 0;
        if (!c.le(&n))
            return fail(error, QStringLiteral("truncated value"));
        if (n == 0xFFFFFFFFu) {
            *isNull = true;
            return true;
        }
        return c.bytes(n, raw) || fail(error, QStringLiteral("truncated value"));
    }
    case TypeInfo::Plp: {
        quint64 total = 0;
        if (!c.le(&total))
            return fail(error, QStringLiteral("truncated PLP length"));
        if (total == ~quint64(0)) {
            *isNull = true;
            return true;
        }
        raw->clear();
        // Chunks follow one another, each behind a four-byte length, until a zero length ends the
        // value. The terminator must be consumed even when the announced total has arrived, or the
        // next parameter would start four bytes early.
        for (;;) {
            quint32 chunk = 0;
            if (!c.le(&chunk))
                return fail(error, QStringLiteral("truncated PLP chunk"));
            if (chunk == 0)
                break;
            QByteArray part;
            if (!c.bytes(chunk, &part))
                return fail(error, QStringLiteral("truncated PLP chunk"));
            raw->append(part);
        }
        // An unknown total (0xFF..FE) is allowed; a known one must be what arrived.
        if (total != ~quint64(0) - 1 && total != quint64(raw->size()))
            return fail(error, QStringLiteral("PLP length differs from its chunks"));
        return true;
    }
    }
    return fail(error, QStringLiteral("bad length kind"));
}

bool sizeIs(const QByteArray &raw, std::initializer_list<int> sizes)
{
    for (int s : sizes)
        if (raw.size() == s)
            return true;
    return false;
}

// Converts the bytes of a value that is not null. For types with a length prefix the size comes
// from the client, so it is checked before bytes are indexed; the fixed types already have the
// size from fixedSize.
bool decodeValue(const TypeInfo &t, const QByteArray &raw, QVariant *out, QString *error)
{
    const auto bad = [&] { return fail(error, QStringLiteral("bad value size for type 0x%1").arg(t.type, 0, 16)); };
    switch (t.type) {
    case 0x30:
        *out = qint64(quint8(raw[0]));
        return true;
    case 0x32:
    case 0x68:
        if (!sizeIs(raw, {1}))
            return bad();
        *out = qint64(raw[0] != 0);
        return true;
    case 0x34:
    case 0x38:
    case 0x7F:
    case 0x26:
        if (!sizeIs(raw, {1, 2, 4, 8}))
            return bad();
        *out = raw.size() == 1 ? qint64(quint8(raw[0])) : signedLe(raw);
        return true;
    case 0x3B:
    case 0x3E:
    case 0x6D:
        if (raw.size() == 4) {
            float f = 0;
            std::memcpy(&f, raw.constData(), 4);
            *out = double(f);
        } else if (raw.size() == 8) {
            double d = 0;
            std::memcpy(&d, raw.constData(), 8);
            *out = d;
        } else {
            return bad();
        }
        return true;
    // Money counts ten-thousandths, hence the fixed scale of 4. The eight-byte form sends its high
    // half first, each half little-endian: FF FF FF FF C7 CF FF FF is -12345, which gives
    // "-1.2345".
    case 0x3C:
    case 0x7A:
    case 0x6E: {
        qint64 v = 0;
        if (raw.size() == 4)
            v = signedLe(raw);
        else if (raw.size() == 8)
            v = qint64((quint64(quint32(signedLe(raw.left(4)))) << 32) | quint32(signedLe(raw.mid(4))));
        else
            return bad();
        const bool negative = v < 0;
        // Negating in 128 bits also works for the smallest qint64, whose positive counterpart does
        // not fit in 64 bits.
        const unsigned __int128 magnitude = negative ? (unsigned __int128)(-(__int128)v) : (unsigned __int128)v;
        *out = scaledText(negative, magnitude, 4);
        return true;
    }
    case 0x6A:
    case 0x6C: {
        if (raw.size() < 2 || raw.size() > 17)
            return bad();
        // The first byte is the sign, 0 for negative, and the rest is the magnitude with its
        // lowest byte first. At scale 2, 01 39 30 00 00 gives 0x3039 = 12345 and so "123.45".
        unsigned __int128 m = 0;
        for (qsizetype i = raw.size() - 1; i >= 1; --i)
            m = (m << 8) | quint8(raw[i]);
        *out = scaledText(raw[0] == 0, m, t.scale);
        return true;
    }
    case 0x3D:
    case 0x3A:
    case 0x6F: {
        if (raw.size() == 8) {
            // Days count from 1900-01-01 and may be negative, for earlier dates. The time is in
            // 1/300 second, so 300 ticks * 10 / 3 give 1000 ms.
            const qint64 days = signedLe(raw.left(4));
            const quint64 ticks = quint32(signedLe(raw.mid(4)));
            const QTime time = ticks < 300ULL * 86400 ? QTime::fromMSecsSinceStartOfDay(int(ticks * 10 / 3)) : QTime();
            *out = QDateTime(QDate(1900, 1, 1).addDays(days), time);
        } else if (raw.size() == 4) {
            // The short form holds unsigned days and minutes; the casts to quint16 undo the sign
            // extension, so day 40000 stays positive.
            const quint16 days = quint16(signedLe(raw.left(2)));
            const quint16 minutes = quint16(signedLe(raw.mid(2)));
            *out = QDateTime(QDate(1900, 1, 1).addDays(days), QTime(0, 0).addSecs(minutes * 60));
        } else {
            return bad();
        }
        return true;
    }
    case 0x28:
        if (!sizeIs(raw, {3}))
            return bad();
        *out = dayFromYearOne(quint32(signedLe(raw)) & 0xFFFFFF);
        return true;
    case 0x29:
    case 0x2A:
    case 0x2B: {
        // The scale decides the width of the time part. A date adds three bytes and an offset two
        // more: scale 7 takes 5 bytes as a time, 8 with a date and 10 with an offset.
        const int timeBytes = t.scale <= 2 ? 3 : t.scale <= 4 ? 4 : 5;
        const int expected = timeBytes + (t.type == 0x29 ? 0 : 3) + (t.type == 0x2B ? 2 : 0);
        if (raw.size() != expected)
            return bad();
        quint64 units = 0;
        for (int i = timeBytes - 1; i >= 0; --i)
            units = (units << 8) | quint8(raw[i]);
        const QTime time = timeOfDay(units, t.scale);
        if (t.type == 0x29) {
            *out = time;
        } else {
            // The mask removes the sign extension of signedLe, as the three-byte day count is
            // unsigned.
            const QDate date = dayFromYearOne(quint32(signedLe(raw.mid(timeBytes, 3))) & 0xFFFFFF);
            *out = QDateTime(date, time);
        }
        return true;
    }
    case 0x24:
        if (!sizeIs(raw, {16}))
            return bad();
        *out = raw;
        return true;
    case 0xE7:
    case 0xEF:
    case 0x63:
        if (raw.size() % 2 != 0)
            return bad();
        *out = fromUcs2(raw);
        return true;
    case 0xA7:
    case 0xAF:
    case 0x23:
        *out = QString::fromLatin1(raw);
        return true;
    default: // binary and image
        *out = raw;
        return true;
    }
}

// Reads one parameter in wire order: name, status, type description, value. The type code is kept
// even for a null, so a caller can still tell which type was null.
bool readParam(Cursor &c, RpcParam *p, QString *error)
{
    if (!c.bVarchar(&p->name) || !c.u8(&p->status))
        return fail(error, QStringLiteral("truncated parameter"));
    TypeInfo t;
    if (!readTypeInfo(c, &t, error))
        return false;
    p->type = t.type;
    QByteArray raw;
    bool isNull = false;
    if (!readValueBytes(c, t, &raw, &isNull, error))
        return false;
    if (isNull) {
        p->value = QVariant();
        return true;
    }
    return decodeValue(t, raw, &p->value, error);
}

} // namespace

// Takes two bytes per character; an odd last byte would be dropped, which is why the callers
// reading variable-length data check for an even size first.
QString fromUcs2(const QByteArray &bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

QByteArray toUcs2(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar ch : text) {
        out.append(char(ch.unicode() & 0xFF));
        out.append(char(ch.unicode() >> 8));
    }
    return out;
}

// Makes the error permanent: once a packet boundary is lost, later bytes cannot be interpreted, so
// next answers Malformed from then on.
MessageReader::Result MessageReader::fail(const QString &why)
{
    m_broken = true;
    m_error = why;
    m_buffer.clear();
    return Malformed;
}

// Consumes whole packets until a message is complete. With NeedMore, the partial packet stays in
// the buffer and the joined payload in m_pending, so the caller feeds more bytes and calls again.
// After Ready the buffer may already hold a further message, so call again until the answer is
// NeedMore.
MessageReader::Result MessageReader::next(Message *out)
{
    if (m_broken)
        return Malformed;
    while (m_buffer.size() >= kHeaderSize) {
        const quint8 type = quint8(m_buffer[0]);
        const quint8 status = quint8(m_buffer[1]);
        // The length is big-endian and includes the 8-byte header: 00 08 is a packet without data,
        // and anything less could not advance past its own header.
        const int length = (quint8(m_buffer[2]) << 8) | quint8(m_buffer[3]);
        if (length < kHeaderSize)
            return fail(QStringLiteral("packet length %1 is shorter than its header").arg(length));
        if (m_buffer.size() < length)
            return NeedMore;
        if (m_inMessage && type != m_pending.type)
            return fail(QStringLiteral("packet of type %1 inside a message of type %2").arg(type).arg(m_pending.type));
        if (!m_inMessage) {
            m_pending = Message {type, {}};
            m_inMessage = true;
        }
        // Checked before appending, so a message over the limit is refused without its excess
        // being joined.
        if (m_pending.payload.size() + length - kHeaderSize > kMaxMessageSize)
            return fail(QStringLiteral("message larger than %1 bytes").arg(kMaxMessageSize));
        m_pending.payload.append(m_buffer.constData() + kHeaderSize, length - kHeaderSize);
        m_buffer.remove(0, length);
        // Status bit 0x01 marks the last packet of a message. Clearing m_inMessage makes the next
        // packet start a fresh m_pending, which also discards the payload of an ignored message.
        if (status & 0x01) {
            m_inMessage = false;
            // The client's "ignore this message" bit: it gave up on a request mid-way.
            if (status & 0x02)
                continue;
            *out = std::move(m_pending);
            m_pending = Message();
            return Ready;
        }
    }
    return NeedMore;
}

// Walks the option table up to its 0xFF terminator. Each entry points at its data by an offset
// from the start of the payload, so the data is cut from the payload and the cursor stays in the
// table.
bool readPreLogin(const QByteArray &payload, QList<PreLoginOption> *options, QString *error)
{
    Cursor c(payload);
    options->clear();
    for (;;) {
        quint8 token = 0;
        if (!c.u8(&token))
            return fail(error, QStringLiteral("pre-login without terminator"));
        if (token == 0xFF)
            return true;
        quint16 offset = 0;
        quint16 length = 0;
        if (!c.be16(&offset) || !c.be16(&length))
            return fail(error, QStringLiteral("truncated pre-login option"));
        if (qsizetype(offset) + length > payload.size())
            return fail(error, QStringLiteral("pre-login option beyond the message"));
        options->append(PreLoginOption {token, payload.mid(offset, length)});
        if (options->size() > 64)
            return fail(error, QStringLiteral("too many pre-login options"));
    }
}

bool readLogin(const QByteArray &payload, LoginRequest *login, QString *error)
{
    Cursor c(payload);
    quint32 length = 0;
    // The fixed part takes 94 bytes. Requiring them here is what allows the two unchecked reads
    // below and the direct indexing of the offset table, which ends at byte 72.
    if (!c.le(&length) || length < 94 || length > quint32(payload.size()))
        return fail(error, QStringLiteral("bad login length"));
    c.le(&login->tdsVersion);
    c.le(&login->packetSize);
    // Offsets and lengths (in characters) of the texts follow the fixed part.
    QString *const texts[] = {&login->hostName, &login->userName, &login->password, &login->appName, &login->serverName,
        nullptr, &login->library, &login->language, &login->database};
    // Texts are checked against the declared length, so bytes after it do not count as part of the
    // login.
    const QByteArray body = payload.left(qsizetype(length));
    for (int i = 0; i < 9; ++i) {
        // The table starts at byte 36 with four bytes per entry, so the database, index 8, is at
        // 68. The order of texts must match the wire order; the null entry keeps the place of a
        // field that is not read.
        const int at = 36 + 4 * i;
        const quint16 offset = quint16(quint8(body[at]) | (quint8(body[at + 1]) << 8));
        const quint16 chars = quint16(quint8(body[at + 2]) | (quint8(body[at + 3]) << 8));
        if (!texts[i])
            continue;
        if (qsizetype(offset) + 2 * qsizetype(chars) > body.size())
            return fail(error, QStringLiteral("login text beyond the message"));
        QByteArray raw = body.mid(offset, 2 * chars);
        if (texts[i] == &login->password) {
            // Each byte had its nibbles swapped and was XORed with 0xA5.
            for (char &b : raw) {
                // The XOR has to be undone before the swap: 'a' (0x61) arrives as 0xB3, which XORs
                // to 0x16 and swaps back to 0x61.
                const quint8 x = quint8(b) ^ 0xA5;
                b = char(quint8((x << 4) | (x >> 4)));
            }
        }
        *texts[i] = fromUcs2(raw);
    }
    return true;
}

// The text has no length of its own: it is whatever follows the headers, and may be empty.
bool readSqlBatch(const QByteArray &payload, QString *sql, QString *error)
{
    Cursor c(payload);
    if (!skipAllHeaders(c, error))
        return false;
    QByteArray raw;
    c.bytes(c.remaining(), &raw);
    if (raw.size() % 2 != 0)
        return fail(error, QStringLiteral("SQL text of an odd number of bytes"));
    *sql = fromUcs2(raw);
    return true;
}

// Reads calls until the payload ends. A call's parameters have no count; they run up to a
// separator or the end of the message, so a separator at the very end adds no empty call.
bool readRpc(const QByteArray &payload, QList<RpcRequest> *calls, QString *error)
{
    Cursor c(payload);
    calls->clear();
    if (!skipAllHeaders(c, error))
        return false;
    while (!c.atEnd()) {
        RpcRequest call;
        quint16 nameLength = 0;
        if (!c.le(&nameLength))
            return fail(error, QStringLiteral("truncated procedure name"));
        // 0xFFFF in place of a name length means a procedure number follows; procName then stays
        // empty.
        if (nameLength == 0xFFFF) {
            if (!c.le(&call.procId))
                return fail(error, QStringLiteral("truncated procedure id"));
        } else if (!c.ucs2(nameLength, &call.procName)) {
            return fail(error, QStringLiteral("truncated procedure name"));
        }
        quint16 flags = 0;
        if (!c.le(&flags))
            return fail(error, QStringLiteral("truncated call options"));
        while (!c.atEnd()) {
            quint8 next = 0;
            // The next byte is either a separator or the name length of another parameter. Looking
            // through a copy leaves the cursor in place, so readParam still finds that length.
            Cursor peek = c;
            peek.u8(&next);
            // 0x80 (before 7.2) and 0xFF separate the calls of one message.
            if (next == 0x80 || next == 0xFF) {
                c.skip(1);
                break;
            }
            RpcParam p;
            if (!readParam(c, &p, error))
                return false;
            call.params.append(p);
        }
        calls->append(call);
    }
    return !calls->isEmpty() || fail(error, QStringLiteral("empty call"));
}

bool readTransactionRequest(const QByteArray &payload, TransactionRequest *request, QString *error)
{
    Cursor c(payload);
    if (!skipAllHeaders(c, error))
        return false;
    if (!c.le(&request->kind))
        return fail(error, QStringLiteral("truncated transaction request"));
    request->beginNext = false;
    // Commit and rollback carry a name and a flags byte; the name is read merely to reach the
    // flags. 07 00 00 01 is a commit with an empty name that begins the next transaction. The
    // bodies of other kinds are left unread.
    if (request->kind == 7 || request->kind == 8) {
        QString name;
        quint8 flags = 0;
        if (!c.bVarchar(&name) || !c.u8(&flags))
            return fail(error, QStringLiteral("truncated transaction request"));
        request->beginNext = flags & 0x01;
    }
    return true;
}

} // namespace tds
