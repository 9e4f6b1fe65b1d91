#include "platform/OdbcColumn.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform::odbc {

namespace {

// SQL Server's time(n) (Microsoft's SQL_SS_TIME2): FreeTDS hands it over as its binary
// structure, hour, minute and second as 16-bit numbers, then the fraction in nanoseconds.
constexpr SQLSMALLINT kSsTime2 = -154;
// Texts and binaries up to these sizes are bound in the block; longer ones come in chunks.
constexpr SQLULEN kBoundChars = 4000;
constexpr SQLULEN kBoundBytes = 8000;
constexpr qint64 kMsPerDay = 86400000;
// A money value as text: a sign, 15 digits, a point, 4 decimals and the terminator, with room.
constexpr SQLLEN kMoneyChars = 32;

// The way a bound column's values go into the store, from its read and its field's type.
Fill fillOf(Read read, FieldType type)
{
    switch (read) {
    case Read::Int32:
        return type == FieldType::Boolean ? Fill::Bool
            : type == FieldType::SmallInt ? Fill::Int16
            : type == FieldType::Integer  ? Fill::Int32
                                          : Fill::Values;
    case Read::Int64:
        return type == FieldType::LargeInt ? Fill::Int64 : Fill::Values;
    case Read::Double:
        return type == FieldType::Float || type == FieldType::Currency || type == FieldType::Bcd ? Fill::Double
                                                                                                 : Fill::Values;
    case Read::Money:
        return type == FieldType::Currency ? Fill::Money : Fill::Values;
    case Read::Date:
        return type == FieldType::Date ? Fill::Date : Fill::Values;
    case Read::Time2:
        return type == FieldType::Time ? Fill::Time2 : Fill::Values;
    case Read::Timestamp:
        return type == FieldType::DateTime ? Fill::Timestamp : Fill::Values;
    case Read::Text:
        return isTextType(type) ? Fill::Text : Fill::Values;
    case Read::Bytes:
        return type == FieldType::Blob ? Fill::Bytes : Fill::Values;
    default:
        return Fill::Values;
    }
}

// The bytes of a bound value that its buffer holds whole: the terminator of a text is not its own.
SQLLEN roomOf(const Column &c)
{
    return c.width - (c.cType == SQL_C_WCHAR ? SQLLEN(sizeof(SQLWCHAR)) : c.cType == SQL_C_CHAR ? 1 : 0);
}

template <typename T> T bound(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T> bool put(char *to, T v)
{
    std::memcpy(to, &v, sizeof(T));
    return true;
}

// time(n) as FreeTDS hands it over (at least 6 bytes): hour, minute and second as 16-bit
// numbers, then the fraction in nanoseconds.
QTime time2Of(const char *p, SQLLEN length)
{
    const auto *b = reinterpret_cast<const uchar *>(p);
    const auto word = [b](int at) { return int(b[at]) | (int(b[at + 1]) << 8); };
    const int ms = length >= 12 ? int((quint32(word(8)) | (quint32(word(10)) << 16)) / 1000000) : 0;
    return QTime(word(0), word(2), word(4), ms);
}

// The Julian day of a date of the (proleptic) Gregorian calendar, as QDate counts it, without
// making one for every value; false for a day no month has.
bool julianDay(int year, int month, int day, qint64 *out)
{
    if (year < 1) {
        const QDate date(year, month, day);
        *out = date.toJulianDay();
        return date.isValid();
    }
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    const qint64 a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const qint64 m = month + 12 * a - 3;
    *out = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    return true;
}

// The value as the server holds it, a date and a time of day; no zone is applied. False for
// one that names no such moment.
bool timestampMs(const SQL_TIMESTAMP_STRUCT &t, qint64 *ms)
{
    qint64 day = 0;
    const SQLUINTEGER fraction = t.fraction / 1000000;
    if (!julianDay(t.year, t.month, t.day, &day) || t.hour > 23 || t.minute > 59 || t.second > 59 || fraction > 999)
        return false;
    *ms = day * kMsPerDay + ((qint64(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + fraction;
    return true;
}

// A value the block's own conversion does not take, converted as a row read converts it
// (decoded, then appended as a value), so that both reads take the same bytes or refuse them
// with the same text.
bool throughValue(const Column &c, const char *p, SQLLEN length, const ColumnStore::Column &out, char *to,
    std::uint8_t *state, QString *error)
{
    ColumnStore::Column scratch;
    scratch.type = out.type;
    scratch.width = out.width;
    QString why;
    if (!ColumnStore::appendValue(scratch, decode(c, p, length), &why)) {
        if (error)
            *error = c.def.name + QStringLiteral(": ") + why;
        return false;
    }
    std::memcpy(to, scratch.fixed.data(), std::size_t(out.width));
    *state = scratch.state[0];
    return true;
}

// The texts or binaries of a block onto the column's heap, each encoded once from the bound buffer.
bool fillHeap(const Column &c, std::size_t rows, ColumnStore::Column &out, QString *error)
{
    const SQLLEN room = roomOf(c);
    for (std::size_t k = 0; k < rows; ++k) {
        const SQLLEN length = c.lengths[k];
        if (length > room || (length < 0 && length != SQL_NULL_DATA))
            return fitsColumn(c, length, error);
        const char *p = c.values.data() + k * std::size_t(c.width);
        if (length == SQL_NULL_DATA) {
            out.state.push_back(std::uint8_t(ValueState::Null));
            out.start.push_back(0);
            out.length.push_back(0);
        } else if (c.fill == Fill::Text) {
            ColumnStore::appendUtf16(
                out, reinterpret_cast<const char16_t *>(p), std::size_t(length) / sizeof(SQLWCHAR));
        } else {
            out.state.push_back(std::uint8_t(ValueState::Present));
            out.start.push_back(out.heap.size());
            out.length.push_back(quint32(length));
            out.heap.append(p, std::size_t(length));
        }
    }
    return true;
}

// The values of a block through Values, for a pairing of read and field the server does not send.
bool fillValues(const Column &c, std::size_t rows, ColumnStore::Column &out, QString *error)
{
    for (std::size_t k = 0; k < rows; ++k) {
        const SQLLEN length = c.lengths[k];
        if (!fitsColumn(c, length, error))
            return false;
        QString why;
        if (!ColumnStore::appendValue(out, decode(c, c.values.data() + k * std::size_t(c.width), length), &why)) {
            if (error)
                *error = c.def.name + QStringLiteral(": ") + why;
            return false;
        }
    }
    return true;
}

// The fixed-width values of a block in the column's own form, each converted by `convert`
// (k, its bytes in the column, its state) from the bound buffer; a NULL (from its length)
// is a zero value marked null. A length the driver does not know (SQL_NO_TOTAL) or one
// beyond the buffer says nothing of the bytes bound: the select fails, as a row read fails.
template <typename Convert>
bool fillEach(const Column &c, std::size_t rows, ColumnStore::Column &out, QString *error, Convert convert)
{
    const SQLLEN *lengths = c.lengths.data();
    std::uint8_t *state = out.state.extend(rows);
    for (std::size_t k = 0; k < rows; ++k)
        state[k] = std::uint8_t(lengths[k] == SQL_NULL_DATA ? ValueState::Null : ValueState::Present);
    char *fixed = out.fixed.extend(rows * std::size_t(out.width));
    std::memset(fixed, 0, rows * std::size_t(out.width));
    for (std::size_t k = 0; k < rows; ++k) {
        if (lengths[k] != SQL_NULL_DATA
            && (!fitsColumn(c, lengths[k], error) || !convert(k, fixed + k * std::size_t(out.width), state + k)))
            return false;
    }
    out.state.commit(rows);
    out.fixed.commit(rows * std::size_t(out.width));
    return true;
}

bool fillNumbers(const Column &c, std::size_t rows, ColumnStore::Column &out, QString *error)
{
    const char *values = c.values.data();
    const auto at = [&c, values](std::size_t k) { return values + k * std::size_t(c.width); };
    switch (c.fill) {
    case Fill::Bool:
        return fillEach(c, rows, out, error, [&](std::size_t k, char *to, std::uint8_t *) {
            *to = bound<SQLINTEGER>(at(k)) != 0 ? 1 : 0;
            return true;
        });
    case Fill::Int16:
        return fillEach(c, rows, out, error, [&](std::size_t k, char *to, std::uint8_t *state) {
            const SQLINTEGER v = bound<SQLINTEGER>(at(k));
            if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
                return throughValue(c, at(k), c.lengths[k], out, to, state, error);
            return put(to, qint16(v));
        });
    case Fill::Int32:
        return fillEach(c, rows, out, error,
            [&](std::size_t k, char *to, std::uint8_t *) { return put(to, qint32(bound<SQLINTEGER>(at(k)))); });
    case Fill::Int64:
        return fillEach(c, rows, out, error,
            [&](std::size_t k, char *to, std::uint8_t *) { return put(to, qint64(bound<SQLBIGINT>(at(k)))); });
    case Fill::Double:
        return fillEach(c, rows, out, error,
            [&](std::size_t k, char *to, std::uint8_t *) { return put(to, double(bound<SQLDOUBLE>(at(k)))); });
    default:
        return fillEach(c, rows, out, error, [&](std::size_t k, char *to, std::uint8_t *state) {
            if (!fitsColumn(c, c.lengths[k], error))
                return false;
            // The server's own decimal text, converted once: the nearest double of the amount.
            bool ok = false;
            const double v = QByteArrayView(at(k), qsizetype(c.lengths[k])).toDouble(&ok);
            return ok ? put(to, v) : throughValue(c, at(k), c.lengths[k], out, to, state, error);
        });
    }
}

bool fillTemporal(const Column &c, std::size_t rows, ColumnStore::Column &out, QString *error)
{
    const char *values = c.values.data();
    const auto at = [&c, values](std::size_t k) { return values + k * std::size_t(c.width); };
    switch (c.fill) {
    case Fill::Date:
        return fillEach(c, rows, out, error, [&](std::size_t k, char *to, std::uint8_t *state) {
            const auto d = bound<SQL_DATE_STRUCT>(at(k));
            qint64 day = 0;
            return julianDay(d.year, d.month, d.day, &day)
                ? put(to, qint32(day))
                : throughValue(c, at(k), c.lengths[k], out, to, state, error);
        });
    case Fill::Time2:
        return fillEach(c, rows, out, error, [&](std::size_t k, char *to, std::uint8_t *state) {
            const QTime time = c.lengths[k] >= 6 ? time2Of(at(k), c.lengths[k]) : QTime();
            return time.isValid() ? put(to, qint32(time.msecsSinceStartOfDay()))
                                  : throughValue(c, at(k), c.lengths[k], out, to, state, error);
        });
    default:
        return fillEach(c, rows, out, error, [&](std::size_t k, char *to, std::uint8_t *state) {
            qint64 ms = 0;
            if (!timestampMs(bound<SQL_TIMESTAMP_STRUCT>(at(k)), &ms))
                *state = std::uint8_t(ValueState::Null);
            return put(to, ms);
        });
    }
}

} // namespace

// The field type as the plug-in's query reported it, from the column's ODBC description:
// (n)varchar(max) come with no size and are memos, money and smallmoney are decimal(19,4)
// and decimal(10,4). The plug-in asks for ODBC 2 behaviour, so the date-time kinds come
// with the codes of ODBC 2 (SQL_DATE, SQL_TIME, SQL_TIMESTAMP); the plug-in's query
// reported a SQL_TIME column as a text.
FieldType fieldTypeOf(SQLSMALLINT type, SQLULEN size, SQLSMALLINT scale)
{
    switch (type) {
    case SQL_WCHAR:
        return FieldType::WideString;
    case SQL_WVARCHAR:
        return size == 0 ? FieldType::Memo : FieldType::WideString;
    case SQL_VARCHAR:
        return size == 0 ? FieldType::Memo : FieldType::String;
    case SQL_CHAR:
        return FieldType::String;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return FieldType::Memo;
    case SQL_BIGINT:
        return FieldType::LargeInt;
    case SQL_INTEGER:
        return FieldType::Integer;
    case SQL_SMALLINT:
    case SQL_TINYINT:
        return FieldType::SmallInt;
    case SQL_BIT:
        return FieldType::Boolean;
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return FieldType::Float;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return scale == 4 && (size == 19 || size == 10) ? FieldType::Currency : FieldType::Bcd;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TIME:
        return FieldType::String;
    case SQL_TYPE_TIME:
    case kSsTime2:
        return FieldType::Time;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_GUID:
        return FieldType::Guid;
    default:
        return FieldType::Blob;
    }
}

// The read of a column and, for one that fits the block, the bytes of one value.
void chooseRead(Column *c, SQLSMALLINT type, SQLULEN size, bool money)
{
    auto set = [c](Read read, SQLSMALLINT cType, SQLLEN width) {
        c->read = read;
        c->cType = cType;
        c->width = width;
        c->fill = fillOf(read, c->def.type);
    };
    if (money && (type == SQL_DECIMAL || type == SQL_NUMERIC)) {
        // The driver's own conversion to a double rounds twice (through its 64-bit integer and a division).
        return set(Read::Money, SQL_C_CHAR, kMoneyChars);
    }
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
        return set(Read::Int32, SQL_C_SLONG, sizeof(SQLINTEGER));
    case SQL_BIGINT:
        return set(Read::Int64, SQL_C_SBIGINT, sizeof(SQLBIGINT));
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return set(Read::Double, SQL_C_DOUBLE, sizeof(SQLDOUBLE));
    // The C types of ODBC 2, which a driver serves under either behaviour.
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return set(Read::Date, SQL_C_DATE, sizeof(SQL_DATE_STRUCT));
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return set(Read::Time, SQL_C_TIME, sizeof(SQL_TIME_STRUCT));
    case kSsTime2:
        return set(Read::Time2, SQL_C_BINARY, 16);
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return set(Read::Timestamp, SQL_C_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT));
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_GUID:
        // A single-byte text's characters are no more than its bytes.
        return set(
            Read::Text, SQL_C_WCHAR, size > 0 && size <= kBoundChars ? SQLLEN((size + 1) * sizeof(SQLWCHAR)) : 0);
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return set(Read::Text, SQL_C_WCHAR, 0);
    case SQL_BINARY:
    case SQL_VARBINARY:
        return set(Read::Bytes, SQL_C_BINARY, size > 0 && size <= kBoundBytes ? SQLLEN(size) : 0);
    default:
        return set(Read::Bytes, SQL_C_BINARY, 0);
    }
}

// The driver's UTF-16 units as they are: a leading U+FEFF is the text's own first character and
// a leading U+FFFE no sign to swap the bytes (QString::fromUtf16 takes either for a byte-order
// mark). A lone surrogate becomes U+FFFD where the text is stored, as on the block's path.
QString fromWide(const SQLWCHAR *text, qsizetype units)
{
    static_assert(sizeof(SQLWCHAR) == sizeof(QChar), "the driver manager's wide characters are UTF-16");
    return QString(reinterpret_cast<const QChar *>(text), units);
}

// A value in its C form; `length` is what the driver gave for it.
Value decode(const Column &c, const char *p, SQLLEN length)
{
    if (length == SQL_NULL_DATA)
        return Value::null();
    switch (c.read) {
    case Read::Int32: {
        SQLINTEGER v;
        std::memcpy(&v, p, sizeof v);
        return Value(qint64(v));
    }
    case Read::Int64: {
        SQLBIGINT v;
        std::memcpy(&v, p, sizeof v);
        return Value(qint64(v));
    }
    case Read::Double: {
        SQLDOUBLE v;
        std::memcpy(&v, p, sizeof v);
        return Value(double(v));
    }
    case Read::Money: {
        // The server's own decimal text, converted once: the nearest double of the amount.
        const QByteArrayView text(p, qsizetype(length));
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok ? Value(v) : Value(QString::fromLatin1(text));
    }
    case Read::Date: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, p, sizeof d);
        return Value(QDate(d.year, d.month, d.day));
    }
    case Read::Time: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        return Value(QTime(t.hour, t.minute, t.second));
    }
    case Read::Time2: {
        if (length < 6) // does not fit a time field: the select fails
            return Value(QByteArray(p, qsizetype(std::max<SQLLEN>(length, 0))));
        return Value(time2Of(p, length));
    }
    case Read::Timestamp: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        qint64 ms = 0;
        return timestampMs(t, &ms) ? Value::fromDateTimeMs(ms) : Value::null();
    }
    case Read::Text:
        return Value(fromWide(reinterpret_cast<const SQLWCHAR *>(p), qsizetype(length / sizeof(SQLWCHAR))));
    case Read::Bytes:
        return Value(QByteArray(p, qsizetype(length)));
    }
    return Value::null();
}

// A bound value longer than its column says cannot be read whole: better no rows than a cut value.
bool fitsColumn(const Column &c, SQLLEN length, QString *error)
{
    if (length == SQL_NULL_DATA || (length >= 0 && length <= roomOf(c)))
        return true;
    if (error)
        *error = QStringLiteral("%1: 值超出了列的长度").arg(c.def.name);
    return false;
}

// A bound block of rows onto the end of the store, column by column.
bool fillBlock(const std::vector<Column> &columns, std::size_t rows, ColumnStore *store, QString *error)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        ColumnStore::Column &out = store->column(int(i));
        bool ok = false;
        switch (c.fill) {
        case Fill::Text:
        case Fill::Bytes:
            ok = fillHeap(c, rows, out, error);
            break;
        case Fill::Values:
            ok = fillValues(c, rows, out, error);
            break;
        case Fill::Date:
        case Fill::Time2:
        case Fill::Timestamp:
            ok = fillTemporal(c, rows, out, error);
            break;
        default:
            ok = fillNumbers(c, rows, out, error);
        }
        if (!ok)
            return false;
    }
    store->setRecordCount(store->recordCount() + int(rows));
    return true;
}

} // namespace platform::odbc
