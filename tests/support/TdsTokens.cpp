/*
 * Turns column descriptions and values into the bytes of a TDS reply. A type name is parsed by
 * columnType(), or a type is derived from a field by columnTypeOf(); TokenWriter::columns() then
 * describes the columns and row() encodes values against the same types, so both calls need the
 * same columns in the same order. Tokens collect in the writer's m_out buffer, and replyPackets()
 * cuts the finished payload into packets with headers. Tokens that carry a length are first built
 * in a second writer, so that their size is known before they are copied over.
 */
#include "tests/support/TdsTokens.h"

#include "platform/GbkCodec.h"
#include "tests/support/TdsReader.h"

#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <cstring>

namespace tds {

namespace {

using platform::FieldType;
using platform::Value;

// Serves both as the column size that marks a (max) type and as the length argument that makes
// named() write "max".
constexpr quint16 kMax = 0xFFFF;

struct NamedType
{
    const char *name;
    ColumnType::Kind kind;
    quint8 type;
    int size;
    bool wide;
};

// Types that take no length (the length column of the others is their default).
const NamedType kTypes[] = {
    {"tinyint", ColumnType::Int, 0x26, 1, false},
    {"smallint", ColumnType::Int, 0x26, 2, false},
    {"int", ColumnType::Int, 0x26, 4, false},
    {"bigint", ColumnType::Int, 0x26, 8, false},
    {"bit", ColumnType::Bit, 0x68, 1, false},
    {"money", ColumnType::Money, 0x6E, 8, false},
    {"smallmoney", ColumnType::Money, 0x6E, 4, false},
    {"float", ColumnType::Float, 0x6D, 8, false},
    {"real", ColumnType::Float, 0x6D, 4, false},
    {"datetime", ColumnType::DateTime, 0x6F, 8, false},
    {"smalldatetime", ColumnType::DateTime, 0x6F, 4, false},
    {"date", ColumnType::Date, 0x28, 3, false},
    {"uniqueidentifier", ColumnType::Guid, 0x24, 16, false},
    {"text", ColumnType::LongChars, 0x23, 0x7FFFFFFF, false},
    {"ntext", ColumnType::LongChars, 0x63, 0x7FFFFFFE, true},
    {"image", ColumnType::Image, 0x22, 0x7FFFFFFF, false},
    // Types with a length or scale, and the default when none is given.
    {"varchar", ColumnType::Chars, 0xA7, 1, false},
    {"char", ColumnType::Chars, 0xAF, 1, false},
    {"nvarchar", ColumnType::Chars, 0xE7, 1, true},
    {"nchar", ColumnType::Chars, 0xEF, 1, true},
    {"varbinary", ColumnType::Binary, 0xA5, 1, false},
    {"binary", ColumnType::Binary, 0xAD, 1, false},
    {"decimal", ColumnType::Decimal, 0x6A, 18, false},
    {"numeric", ColumnType::Decimal, 0x6C, 18, false},
    {"time", ColumnType::Time, 0x29, 7, false},
    {"datetime2", ColumnType::DateTime2, 0x2A, 7, false},
};

// Bytes of a decimal on the wire: one sign byte plus the smallest of 4, 8, 12 or 16 bytes that
// holds the digits. Precision 18 gives 9, as 10^18 fits in 8 bytes.
int decimalSize(int precision)
{
    return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
}

// Bytes that hold the last unit of a day: scale 2 counts to 8,639,999, which fits in 3 bytes,
// scale 4 to 863,999,999 in 4, and scale 7 to 863,999,999,999 in 5.
int timeBytes(int scale)
{
    return scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
}

// Builds the type's text and has columnType() parse it, so both ways to a type share one set of
// rules. The error is dropped: a text that does not parse yields a default ColumnType.
ColumnType named(const char *name, int length = -1, int scale = 0)
{
    ColumnType t;
    QString error;
    QString text = QString::fromLatin1(name);
    if (length >= 0)
        text += QStringLiteral("(%1)").arg(length == kMax ? QStringLiteral("max") : QString::number(length));
    // Goes in before the closing parenthesis, so a scale needs a length: "decimal(18)" becomes
    // "decimal(18,4)".
    if (scale > 0)
        text.insert(text.size() - 1, QStringLiteral(",%1").arg(scale));
    columnType(text, &t, &error);
    return t;
}

// The value's decimal text as an integer of `scale` decimals (rounded half away from zero).
bool scaledInteger(const QString &text, int scale, bool *negative, unsigned __int128 *out)
{
    // Accepts "5", "5." and ".5" but no exponent; the test below refuses a text without digits,
    // such as "-" or ".".
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = number.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    *negative = m.captured(1) == QLatin1String("-");
    QString digits = m.captured(2);
    QString fraction = m.captured(3);
    // The first dropped digit alone decides the rounding, and the sign is kept apart, so halves
    // move away from zero. With scale 2, "1.005" keeps "100", drops a 5 and gives 101; "-1.005"
    // gives 101 with negative set.
    const bool roundUp = fraction.size() > scale && fraction[scale] >= u'5';
    fraction = fraction.left(scale).leftJustified(scale, u'0');
    digits += fraction;
    // 38 digits stay below 2^127, so the loop below cannot overflow. Leading zeros and the
    // decimals padded on the right count too.
    if (digits.size() > 38)
        return false;
    unsigned __int128 v = 0;
    for (QChar ch : digits)
        v = v * 10 + unsigned(ch.unicode() - u'0');
    *out = v + (roundUp ? 1 : 0);
    return true;
}

// A double is written in fixed notation because scaledInteger() refuses exponents: 1e-7 becomes
// "0.0000001000".
QString numberText(const Value &v)
{
    return v.kind() == Value::Kind::Double ? QString::number(v.toDouble(), 'f', 10) : v.toString();
}

// Writes the low bytes of v and drops the higher ones. Negative numbers must arrive sign-extended
// to 128 bits: -2 in 2 bytes gives FE FF.
QByteArray littleEndian(unsigned __int128 v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i) {
        out.append(char(quint8(v & 0xFF)));
        v >>= 8;
    }
    return out;
}

QByteArray guidBytes(const QUuid &id)
{
    // SQL Server keeps the first three groups little-endian.
    const QByteArray rfc = id.toRfc4122();
    // The last eight bytes keep their order: 00112233-4455-6677-8899-... becomes 33 22 11 00 55 44
    // 77 66 88 99 and so on.
    QByteArray out = rfc;
    for (int i = 0; i < 4; ++i)
        out[i] = rfc[3 - i];
    out[4] = rfc[5];
    out[5] = rfc[4];
    out[6] = rfc[7];
    out[7] = rfc[6];
    return out;
}

// The time of day in units of 10^-scale seconds. Multiplying before dividing keeps the
// milliseconds: 1.5 s at scale 7 is 1500 * 10^7 / 1000 = 15,000,000. Lower scales cut the rest
// off, so scale 0 gives 1.
quint64 timeUnits(const QTime &t, int scale)
{
    quint64 units = quint64(t.msecsSinceStartOfDay());
    for (int i = 0; i < scale; ++i)
        units *= 10;
    return units / 1000;
}

// Day 0 is 0001-01-01, the base of date and datetime2; the datetime types count from 1900 instead.
qint64 daysFromYearOne(const QDate &d)
{
    return QDate(1, 1, 1).daysTo(d);
}

// The value's bytes as the column's type sends them (without the length prefix).
bool valueBytes(const ColumnType &t, const Value &v, QByteArray *out, QString *error)
{
    // Returns false so that a case can set the error and leave in one statement; row() puts the
    // column name in front.
    const auto refuse = [&](const char *why) {
        *error = QStringLiteral("value '%1' %2").arg(v.toString(), QLatin1String(why));
        return false;
    };
    switch (t.kind) {
    case ColumnType::Int: {
        bool ok = false;
        const qint64 n = v.toInt(&ok);
        if (!ok)
            return refuse("is not an integer");
        *out = littleEndian((unsigned __int128)(__int128)n, t.size);
        return true;
    }
    case ColumnType::Bit:
        *out = QByteArray(1, v.toBool() ? 1 : 0);
        return true;
    // The sign byte is 1 for zero and above and 0 below, followed by the magnitude rather than a
    // two's complement. In decimal(5,2), -1.5 becomes 00, then 96 00 00 00 for 150.
    case ColumnType::Decimal: {
        bool negative = false;
        unsigned __int128 m = 0;
        if (!scaledInteger(numberText(v), t.scale, &negative, &m))
            return refuse("is not a decimal number");
        *out = QByteArray(1, negative ? 0 : 1) + littleEndian(m, decimalSize(t.precision) - 1);
        return true;
    }
    case ColumnType::Money: {
        bool negative = false;
        unsigned __int128 m = 0;
        if (!scaledInteger(numberText(v), 4, &negative, &m))
            return refuse("is not an amount");
        // money holds -2^63 .. 2^63-1 ten-thousandths, smallmoney -2^31 .. 2^31-1.
        const unsigned __int128 limit = (unsigned __int128)(1) << (t.size == 4 ? 31 : 63);
        // Checked on the 128-bit magnitude, before it is narrowed. The negative side reaches one
        // further: smallmoney takes -214748.3648 but refuses +214748.3648.
        if (m > limit - (negative ? 0 : 1))
            return refuse("does not fit the column");
        // The negation is done unsigned because the magnitude 2^63 has no positive qint64.
        const qint64 n = qint64(negative ? quint64(0) - quint64(m) : quint64(m));
        if (t.size == 4) {
            *out = littleEndian((unsigned __int128)(__int128)n, 4);
        } else {
            // The 8-byte form sends the high half first, each half little-endian: 1.0000 is 10000
            // units and becomes 00 00 00 00 10 27 00 00.
            const quint64 u = quint64(n);
            *out = littleEndian(u >> 32, 4) + littleEndian(u & 0xFFFFFFFFu, 4);
        }
        return true;
    }
    case ColumnType::Float: {
        const double d = v.toDouble();
        // The buffer must have its full size before memcpy writes into it; a real is narrowed to
        // float first.
        out->resize(t.size);
        if (t.size == 4) {
            const float f = float(d);
            std::memcpy(out->data(), &f, 4);
        } else {
            std::memcpy(out->data(), &d, 8);
        }
        return true;
    }
    case ColumnType::DateTime: {
        // A pure date counts as midnight of that day.
        const QDateTime dt = v.kind() == Value::Kind::Date ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!dt.isValid())
            return refuse("is not a date-time");
        const qint64 days = QDate(1900, 1, 1).daysTo(dt.date());
        // The short form has 2 bytes of days and 2 of whole minutes; seconds are dropped, so
        // 12:34:56 is minute 754.
        if (t.size == 4) {
            *out = littleEndian(quint16(days), 2) + littleEndian(quint16(dt.time().msecsSinceStartOfDay() / 60000), 2);
        } else {
            // Time goes in ticks of 1/300 second, and the 500 rounds to the nearest: 10 ms is
            // (3000 + 500) / 1000 = 3 ticks. Days before 1900 are negative and go out in two's
            // complement.
            const quint64 ticks = (quint64(dt.time().msecsSinceStartOfDay()) * 300 + 500) / 1000;
            *out = littleEndian((unsigned __int128)(__int128)days, 4) + littleEndian(ticks, 4);
        }
        return true;
    }
    case ColumnType::Date: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return refuse("is not a date");
        *out = littleEndian(quint64(daysFromYearOne(d)), 3);
        return true;
    }
    case ColumnType::Time: {
        const QTime tm = v.toTime();
        if (!tm.isValid())
            return refuse("is not a time");
        *out = littleEndian(timeUnits(tm, t.scale), timeBytes(t.scale));
        return true;
    }
    // The time comes first, then the 3-byte day number, the reverse of datetime.
    case ColumnType::DateTime2: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return refuse("is not a date-time");
        *out = littleEndian(timeUnits(dt.time(), t.scale), timeBytes(t.scale))
            + littleEndian(quint64(daysFromYearOne(dt.date())), 3);
        return true;
    }
    case ColumnType::Guid: {
        const QUuid id(v.toString());
        // QUuid is null both for text it cannot parse and for the all-zero GUID; 32 zeros in the
        // text tell the second case, which is accepted.
        if (id.isNull() && v.toString().count(u'0') < 32)
            return refuse("is not a GUID");
        *out = guidBytes(id);
        return true;
    }
    case ColumnType::Chars:
    case ColumnType::LongChars: {
        QString text = v.toString();
        // Padding happens before the encoding. The size counts bytes, so nchar(4), with size 8, is
        // filled up to 4 UTF-16 units.
        if (t.padded)
            text = text.leftJustified(t.wide ? t.size / 2 : t.size, u' ');
        *out = t.wide ? toUcs2(text) : platform::ToGbk(text);
        // leftJustified() leaves a longer text whole, so the excess shows up here. Unpadded
        // varchar and nvarchar values are measured in row().
        if (t.padded && out->size() > t.size)
            return refuse("is longer than its column");
        return true;
    }
    case ColumnType::Binary:
    case ColumnType::Image:
        *out = v.toBytes();
        // Short values are filled with zero bytes and longer ones are cut to the declared size,
        // where char and nchar refuse them.
        if (t.padded)
            *out = out->leftJustified(t.size, '\0', true);
        return true;
    }
    return refuse("has no type");
}

// True for the (max) types, which row() sends in chunks; text, ntext and image have a format of
// their own.
bool isPlp(const ColumnType &t)
{
    return (t.kind == ColumnType::Chars || t.kind == ColumnType::Binary) && t.size == kMax;
}

} // namespace

// Looks the base name up in kTypes and lets the kind decide what may stand in parentheses. A break
// leaves just the switch; as no name occurs twice in the table, the loop then runs out and the
// error is set. *out is written on success alone.
bool columnType(const QString &sqlName, ColumnType *out, QString *error)
{
    // "max" is accepted as the first argument but not as the second.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\w+)\\s*(?:\\(\\s*(\\d+|max)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(sqlName);
    const QString base = m.captured(1).toLower();
    for (const NamedType &n : kTypes) {
        if (!m.hasMatch() || base != QLatin1String(n.name))
            continue;
        ColumnType t;
        t.kind = n.kind;
        t.type = n.type;
        t.size = n.size;
        t.wide = n.wide;
        const QString length = m.captured(2).toLower();
        // toInt() gives 0 for "max", for no length and for digits beyond the int range, so number
        // > 0 below means a usable length.
        const int number = length.toInt();
        switch (n.kind) {
        case ColumnType::Chars:
        case ColumnType::Binary:
            // The fixed-length types, which have no (max) form. Lengths count characters and sizes
            // count bytes: nvarchar(50) gets size 100. Without a length the size is one character;
            // varchar(0), char(max) and varchar(9000) are refused.
            t.padded = n.type == 0xAF || n.type == 0xEF || n.type == 0xAD;
            if (length == QLatin1String("max") && !t.padded)
                t.size = kMax;
            else if (number > 0 && number <= (t.wide ? 4000 : 8000))
                t.size = number * (t.wide ? 2 : 1);
            else if (!length.isEmpty())
                break;
            else
                t.size = t.wide ? 2 : 1;
            *out = t;
            return true;
        case ColumnType::Decimal:
            t.precision = quint8(length.isEmpty() ? 18 : number);
            t.scale = quint8(m.captured(3).toInt());
            // decimal(12,2) passes and gets 9 bytes; decimal(5,6) is refused, as its scale exceeds
            // its precision.
            if (t.precision < 1 || t.precision > 38 || t.scale > t.precision)
                break;
            t.size = decimalSize(t.precision);
            *out = t;
            return true;
        case ColumnType::Time:
        case ColumnType::DateTime2:
            // The single number is a scale here, 7 when absent; a second number is refused.
            t.scale = quint8(length.isEmpty() ? 7 : number);
            if (t.scale > 7 || !m.captured(3).isEmpty())
                break;
            // datetime2 adds 3 bytes for the date: datetime2(3) takes 4 + 3 = 7.
            t.size = timeBytes(t.scale) + (n.kind == ColumnType::Time ? 0 : 3);
            *out = t;
            return true;
        default:
            // These types are complete by name, so int(4) is refused.
            if (!length.isEmpty())
                break;
            *out = t;
            return true;
        }
    }
    *error = QStringLiteral("TdsPeer: unknown column type '%1'").arg(sqlName);
    return false;
}

ColumnType columnTypeOf(const platform::FieldDef &field)
{
    // A field without a size passes -1, which the text cases below turn into the longest non-max
    // length. A size above the limit ends the same way: a String of 9000 becomes varchar(8000).
    const int length = field.size > 0 ? field.size : -1;
    switch (field.type) {
    case FieldType::String:
        return named("varchar", length > 0 && length <= 8000 ? length : 8000);
    case FieldType::WideString:
        return named("nvarchar", length > 0 && length <= 4000 ? length : 4000);
    case FieldType::SmallInt:
        return named("smallint");
    case FieldType::Integer:
    case FieldType::Word:
        return named("int");
    case FieldType::LargeInt:
        return named("bigint");
    case FieldType::Float:
        return named("float");
    case FieldType::Currency:
        return named("money");
    case FieldType::Bcd:
        return named("decimal", 18, 4);
    case FieldType::Boolean:
        return named("bit");
    case FieldType::Date:
        return named("date");
    case FieldType::Time:
        // Scale 3 keeps the milliseconds, the finest step of a QTime.
        return named("time", 3);
    case FieldType::DateTime:
        return named("datetime");
    case FieldType::TimeStamp:
        return named("datetime2", 3);
    case FieldType::Memo:
        return named("nvarchar", kMax);
    case FieldType::Blob:
        return named("varbinary", kMax);
    case FieldType::Guid:
        return named("uniqueidentifier");
    }
    return named("nvarchar", 4000);
}

// Low byte first: 0x1234 goes out as 34 12. u32() and u64() build on this, so they are
// little-endian too.
void TokenWriter::u16(quint16 v)
{
    u8(quint8(v));
    u8(quint8(v >> 8));
}

void TokenWriter::u32(quint32 v)
{
    u16(quint16(v));
    u16(quint16(v >> 16));
}

void TokenWriter::u64(quint64 v)
{
    u32(quint32(v));
    u32(quint32(v >> 32));
}

// The count is in UTF-16 units, not bytes: "abc" is 03 and then 6 bytes. The cut at 255 keeps the
// count within its byte.
void TokenWriter::bVarchar(const QString &text)
{
    const QString t = text.left(255);
    u8(quint8(t.size()));
    m_out.append(toUcs2(t));
}

void TokenWriter::usVarchar(const QString &text)
{
    const QString t = text.left(0xFFFF);
    u16(quint16(t.size()));
    m_out.append(toUcs2(t));
}

// The length after the token code counts the bytes that follow it, not the code or itself.
void TokenWriter::message(bool isError, qint32 number, quint8 severity, const QString &text, const QString &proc)
{
    TokenWriter body;
    body.u32(quint32(number));
    body.u8(1); // state
    body.u8(severity);
    body.usVarchar(text);
    body.bVarchar(QStringLiteral("TDSPEER"));
    body.bVarchar(proc);
    body.u32(1); // line
    u8(isError ? 0xAA : 0xAB);
    u16(quint16(body.m_out.size()));
    m_out.append(body.m_out);
}

// Writes 13 bytes, the row count among them whatever the status; a TDS client heeds that count
// when the Count bit is set.
void TokenWriter::done(DoneToken token, quint16 status, quint64 rows)
{
    u8(token);
    u16(status);
    u16(0xC1); // the current command: a select
    u64(rows);
}

// The new value comes before the old one, and the length includes the type byte: type 1 from "" to
// "db" has a body of 1 + 5 + 1 = 7 bytes.
void TokenWriter::envChange(quint8 type, const QString &newValue, const QString &oldValue)
{
    TokenWriter body;
    body.u8(type);
    body.bVarchar(newValue);
    body.bVarchar(oldValue);
    u8(0xE3);
    u16(quint16(body.m_out.size()));
    m_out.append(body.m_out);
}

// The form for values that are not text: the count before each is in bytes, so a value can have at
// most 255.
void TokenWriter::envChangeBytes(quint8 type, const QByteArray &newValue, const QByteArray &oldValue)
{
    TokenWriter body;
    body.u8(type);
    body.u8(quint8(newValue.size()));
    body.m_out.append(newValue);
    body.u8(quint8(oldValue.size()));
    body.m_out.append(oldValue);
    u8(0xE3);
    u16(quint16(body.m_out.size()));
    m_out.append(body.m_out);
}

void TokenWriter::loginAck(quint32 tdsVersion)
{
    TokenWriter body;
    body.u8(1); // the T-SQL interface
    for (int shift = 24; shift >= 0; shift -= 8) // the version goes most significant byte first
        body.u8(quint8(tdsVersion >> shift));
    body.bVarchar(QStringLiteral("Microsoft SQL Server"));
    // Version 15.0, build 0x07D0 = 2000 with the high byte first. preLoginReply() reports the same
    // version, so change both together.
    body.u8(15);
    body.u8(0);
    body.u8(0x07);
    body.u8(0xD0);
    u8(0xAD);
    u16(quint16(body.m_out.size()));
    m_out.append(body.m_out);
}

// What is written after each type code tells the client how to read that column in the rows, so a
// change here needs the matching change in row().
void TokenWriter::columns(const QList<Column> &columns)
{
    u8(0x81);
    u16(quint16(columns.size()));
    for (const Column &c : columns) {
        const ColumnType &t = c.type;
        u32(0); // user type
        u16(0x0001 | 0x0008); // nullable, updatability unknown
        u8(t.type);
        switch (t.kind) {
        case ColumnType::Int:
        case ColumnType::Bit:
        case ColumnType::Money:
        case ColumnType::Float:
        case ColumnType::DateTime:
        case ColumnType::Guid:
            // These are the nullable forms of the types, whose values carry their own length byte;
            // row() relies on that to send null as length 0.
            u8(quint8(t.size));
            break;
        case ColumnType::Decimal:
            u8(quint8(t.size));
            u8(t.precision);
            u8(t.scale);
            break;
        // A date has one possible size, so nothing follows its code.
        case ColumnType::Date:
            break;
        case ColumnType::Time:
        case ColumnType::DateTime2:
            // The client works out the byte count from the scale; t.size is not sent.
            u8(t.scale);
            break;
        case ColumnType::Chars:
            // For a (max) column the size 0xFFFF goes out as it is and announces the chunked form
            // that row() uses.
            u16(quint16(t.size));
            m_out.append(collation());
            break;
        case ColumnType::Binary:
            u16(quint16(t.size));
            break;
        case ColumnType::LongChars:
        case ColumnType::Image:
            // The order is fixed: a 4-byte size, the collation for text and ntext but not for
            // image, then the table name.
            u32(quint32(t.size));
            if (t.kind == ColumnType::LongChars)
                m_out.append(collation());
            u8(1); // the table name: one part
            usVarchar(QStringLiteral("T"));
            break;
        }
        bVarchar(c.name);
    }
}

// Encodes into a separate writer and copies it over after the last column, so a refused value
// leaves m_out as it was. The columns set the count: missing values go out as null and surplus
// ones are ignored.
bool TokenWriter::row(const QList<Column> &columns, const QList<Value> &values, QString *error)
{
    TokenWriter body;
    body.u8(0xD1);
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnType &t = columns[i].type;
        const Value v = i < values.size() ? values[i] : Value::null();
        const bool null = !v.hasValue();
        QByteArray bytes;
        if (!null && !valueBytes(t, v, &bytes, error)) {
            *error = columns[i].name + QStringLiteral(": ") + *error;
            return false;
        }
        if (isPlp(t)) {
            if (null) {
                // A length of all ones means null, and no chunks or end mark follow it.
                body.u64(~quint64(0));
                continue;
            }
            // The total length, then chunks that each have a 4-byte length: 20000 bytes go as
            // 8000, 8000 and 4000. An empty value has no chunk, just the end mark.
            body.u64(quint64(bytes.size()));
            for (qsizetype at = 0; at < bytes.size(); at += 8000) {
                const QByteArray chunk = bytes.mid(at, 8000);
                body.u32(quint32(chunk.size()));
                body.m_out.append(chunk);
            }
            // A chunk length of zero ends the value; without it the client would read the next
            // column as a chunk.
            body.u32(0);
        } else if (t.kind == ColumnType::Chars || t.kind == ColumnType::Binary) {
            // Both sides are bytes, so nvarchar(50) takes up to 100, or 50 UTF-16 units.
            if (!null && bytes.size() > t.size) {
                *error
                    = QStringLiteral("%1: %2 bytes do not fit %3").arg(columns[i].name).arg(bytes.size()).arg(t.size);
                return false;
            }
            // 0xFFFF marks null and 0 an empty value. Declared sizes stop at 8000 bytes, so no
            // real length looks like null.
            body.u16(null ? 0xFFFF : quint16(bytes.size()));
            body.m_out.append(bytes);
        } else if (t.kind == ColumnType::LongChars || t.kind == ColumnType::Image) {
            if (null) {
                // A text pointer of length zero stands for null, and nothing more may follow.
                body.u8(0);
                continue;
            }
            body.u8(16);
            body.m_out.append(QByteArray(16, '\x01')); // text pointer
            body.m_out.append(QByteArray(8, '\0')); // time stamp
            body.u32(quint32(bytes.size()));
            body.m_out.append(bytes);
        } else {
            // Length 0 means null. The longest value here is a 17-byte decimal, so one byte is
            // enough.
            body.u8(null ? 0 : quint8(bytes.size()));
            body.m_out.append(bytes);
        }
    }
    m_out.append(body.m_out);
    return true;
}

// The token has no length field; a negative status goes out in two's complement.
void TokenWriter::returnStatus(qint32 status)
{
    u8(0x79);
    u32(quint32(status));
}

// Unlike message(), this token has no length after its code; the client finds its end from the
// type inside.
void TokenWriter::returnInt(quint16 ordinal, const QString &name, qint32 value)
{
    TokenWriter body;
    body.u16(ordinal);
    body.bVarchar(name);
    body.u8(0x01); // an output parameter
    body.u32(0); // user type
    body.u16(0x0001);
    body.u8(0x26);
    // The first 4 is the declared size of the integer type, the second the length of this value.
    body.u8(4);
    body.u8(4);
    body.u32(quint32(value));
    u8(0xAC);
    m_out.append(body.m_out);
}

// columns() copies these five bytes behind the size of each character column. The LCID stands low
// byte first, 04 08.
QByteArray collation()
{
    // LCID 0x0804 with case, kana and width ignored, sort id 0.
    return QByteArray::fromHex("0408d00000");
}

// Writes a table of 5-byte entries (token, offset, length), closed by 0xFF, and then the data the
// offsets point to.
QByteArray preLoginReply()
{
    struct Option
    {
        quint8 token;
        QByteArray data;
    };
    const Option options[] = {
        {0x00, QByteArray::fromHex("0f0007d00000")}, // version 15.0.2000
        {0x01, QByteArray(1, '\x02')}, // encryption not supported
        {0x02, QByteArray(1, '\0')}, // instance: accepted
        {0x03, QByteArray()}, // thread id
        {0x04, QByteArray(1, '\0')}, // no MARS
    };
    QByteArray head;
    QByteArray data;
    // Offsets count from the start of the payload: five entries and the end mark put the data at
    // 26, so the version is at 26 and the encryption byte at 32.
    const int dataStart = int(std::size(options)) * 5 + 1;
    for (const Option &o : options) {
        const int offset = dataStart + int(data.size());
        head.append(char(o.token));
        // Offsets and lengths go high byte first, unlike the numbers TokenWriter writes.
        head.append(char(offset >> 8)).append(char(offset & 0xFF));
        head.append(char(o.data.size() >> 8)).append(char(o.data.size() & 0xFF));
        data.append(o.data);
    }
    head.append(char(0xFF));
    return head + data;
}

QByteArray replyPackets(const QByteArray &payload, int packetSize)
{
    // Sizes below 512 are raised to 512, which also keeps the room for data positive.
    const int room = qMax(packetSize, 512) - kHeaderSize;
    QByteArray out;
    quint8 id = 1;
    qsizetype at = 0;
    // The body runs at least once, so an empty payload still gives one packet, a bare header
    // marked as the last.
    do {
        const QByteArray part = payload.mid(at, room);
        at += part.size();
        const int length = int(part.size()) + kHeaderSize;
        out.append(char(Reply));
        // 0x01 marks the end of the message. at has already moved past this part, so the last
        // packet is the one that reaches the payload's end.
        out.append(char(at >= payload.size() ? 0x01 : 0x00));
        // The length includes the header and goes high byte first.
        out.append(char(length >> 8)).append(char(length & 0xFF));
        out.append(char(0)).append(char(0x33)); // the session id
        // The packet number is one byte and wraps from 255 to 0 in long replies.
        out.append(char(id++));
        out.append(char(0));
        out.append(part);
    } while (at < payload.size());
    return out;
}

} // namespace tds
