#include "platform/OdbcFetch.h"

#include "platform/MemDataSet.h"
#include "platform/MssqlDriver.h"

#include <QSqlError>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace {

// SQL Server's time(n) (Microsoft's SQL_SS_TIME2): FreeTDS hands it over as its binary
// structure, hour, minute and second as 16-bit numbers, then the fraction in nanoseconds.
constexpr SQLSMALLINT kSsTime2 = -154;
// Texts and binaries up to these sizes are bound in the block; longer ones come in chunks.
constexpr SQLULEN kBoundChars = 4000;
constexpr SQLULEN kBoundBytes = 8000;
// A block holds up to kBlockRows rows and about kBlockBytes of bound values.
constexpr SQLULEN kBlockRows = 256;
constexpr std::size_t kBlockBytes = std::size_t(4) << 20;
constexpr SQLLEN kChunkBytes = SQLLEN(64) << 10;
constexpr qint64 kMsPerDay = 86400000;

// How a column's values are read and what they become.
enum class Read { Int32, Int64, Double, Date, Time, Time2, Timestamp, Text, Bytes };

struct Column
{
    FieldDef def;
    Read read = Read::Bytes;
    SQLSMALLINT cType = SQL_C_BINARY;
    SQLLEN width = 0; // bytes of one value in the block; 0 = read in chunks
    bool bound = false;
    std::vector<char> values; // the block's values, width bytes each
    std::vector<SQLLEN> lengths;
};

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
void chooseRead(Column *c, SQLSMALLINT type, SQLULEN size)
{
    auto set = [c](Read read, SQLSMALLINT cType, SQLLEN width) {
        c->read = read;
        c->cType = cType;
        c->width = width;
    };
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

QString fromWide(const SQLWCHAR *text, qsizetype units)
{
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), units);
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
        const auto *b = reinterpret_cast<const uchar *>(p);
        if (length < 6)
            return Value(QByteArray(p, int(length))); // does not fit a time field: the select fails
        const auto word = [b](int at) { return int(b[at]) | (int(b[at + 1]) << 8); };
        const int ms = length >= 12 ? int((quint32(word(8)) | (quint32(word(10)) << 16)) / 1000000) : 0;
        return Value(QTime(word(0), word(2), word(4), ms));
    }
    case Read::Timestamp: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        // The value as the server holds it, a date and a time of day; no zone is applied.
        const QDate date(t.year, t.month, t.day);
        const SQLUINTEGER ms = t.fraction / 1000000;
        if (!date.isValid() || t.hour > 23 || t.minute > 59 || t.second > 59 || ms > 999)
            return Value::null();
        return Value::fromDateTimeMs(
            date.toJulianDay() * kMsPerDay + ((qint64(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + ms);
    }
    case Read::Text:
        return Value(fromWide(reinterpret_cast<const SQLWCHAR *>(p), qsizetype(length / sizeof(SQLWCHAR))));
    case Read::Bytes:
        return Value(QByteArray(p, qsizetype(length)));
    }
    return Value::null();
}

// The failures of ODBC calls, in the words Qt's ODBC plug-in gives them, so that the driver's
// one normalisation of error texts serves both.
class Diagnostics
{
public:
    Diagnostics(SQLHDBC dbc, SQLHSTMT stmt)
        : m_dbc(dbc)
        , m_stmt(stmt)
    { }

    QString text(const char *what) const
    {
        int native = -1;
        QString records = records_(SQL_HANDLE_DBC, m_dbc, &native);
        const QString ofStatement = m_stmt ? records_(SQL_HANDLE_STMT, m_stmt, &native) : QString();
        if (!ofStatement.isEmpty())
            records += (records.isEmpty() ? QString() : QStringLiteral(" ")) + ofStatement;
        return MssqlDriver::normaliseError(QSqlError(QStringLiteral("QODBC: ") + QLatin1String(what), records,
            QSqlError::StatementError, native != -1 ? QString::number(native) : QString()));
    }

private:
    // Every diagnostic record of a handle, joined by spaces; *native the last one's code.
    static QString records_(SQLSMALLINT type, SQLHANDLE handle, int *native)
    {
        QString result;
        for (SQLSMALLINT i = 1;; ++i) {
            SQLWCHAR state[SQL_SQLSTATE_SIZE + 1];
            SQLINTEGER code = 0;
            SQLSMALLINT length = 0;
            SQLRETURN r = SQLGetDiagRecW(type, handle, i, state, &code, nullptr, 0, &length);
            if (!SQL_SUCCEEDED(r))
                break;
            std::vector<SQLWCHAR> message(std::size_t(std::max<SQLSMALLINT>(length, 0)) + 1);
            r = SQLGetDiagRecW(type, handle, i, state, &code, message.data(), SQLSMALLINT(message.size()), &length);
            if (!SQL_SUCCEEDED(r))
                break;
            *native = int(code);
            const QString text = fromWide(message.data(), std::min<qsizetype>(length, qsizetype(message.size()) - 1));
            if (result != text)
                result += (result.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        }
        return result;
    }

    SQLHDBC m_dbc;
    SQLHSTMT m_stmt;
};

class Statement
{
public:
    explicit Statement(SQLHDBC dbc)
        : m_dbc(dbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
            m_stmt = SQL_NULL_HSTMT;
    }
    ~Statement()
    {
        if (m_stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    SQLHSTMT handle() const { return m_stmt; }
    bool fail(QString *error, const char *what) const
    {
        if (error)
            *error = Diagnostics(m_dbc, m_stmt).text(what);
        return false;
    }

private:
    SQLHDBC m_dbc;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

// A long value of the current row, read in chunks (SQLGetData hands over what is left of it
// at each call) into the column's scratch room, which stays for the next rows; null on
// SQL_NULL_DATA, false when a call fails.
bool readChunked(SQLHSTMT stmt, SQLUSMALLINT number, Column &c, Value *value)
{
    const bool text = c.cType == SQL_C_WCHAR;
    const SQLLEN terminator = text ? SQLLEN(sizeof(SQLWCHAR)) : 0;
    std::vector<char> &room = c.values;
    if (room.size() < std::size_t(kChunkBytes + terminator))
        room.resize(std::size_t(kChunkBytes + terminator));
    SQLLEN have = 0;
    for (;;) {
        const SQLLEN free = SQLLEN(room.size()) - have;
        SQLLEN length = 0;
        const SQLRETURN r = SQLGetData(stmt, number, c.cType, room.data() + have, free, &length);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            return false;
        if (length == SQL_NULL_DATA) {
            *value = Value::null();
            return true;
        }
        if (r == SQL_SUCCESS) {
            have += length;
            break;
        }
        // Cut at the room's end: the length, when the driver knows it, is all that was left.
        have += free - terminator;
        const SQLLEN left = length == SQL_NO_TOTAL ? kChunkBytes : std::max<SQLLEN>(length - (free - terminator), 1);
        room.resize(std::size_t(have + left + terminator));
    }
    if (text)
        *value = Value(fromWide(reinterpret_cast<const SQLWCHAR *>(room.data()), have / SQLLEN(sizeof(SQLWCHAR))));
    else
        *value = Value(QByteArray(room.data(), qsizetype(have)));
    return true;
}

// The columns of the current result, described once. Those before the first long one are
// bound in a block; that one and all after it are read with SQLGetData row by row, as ODBC
// asks of columns that follow an unbound one, and then a block holds a single row.
bool describeColumns(const Statement &s, SQLSMALLINT count, std::vector<Column> *columns, QString *error)
{
    columns->resize(std::size_t(count));
    bool unbound = false;
    for (SQLSMALLINT i = 0; i < count; ++i) {
        Column &c = (*columns)[std::size_t(i)];
        SQLWCHAR name[512];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT scale = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(s.handle(), SQLUSMALLINT(i + 1), name, SQLSMALLINT(std::size(name)),
                &nameLength, &type, &size, &scale, &nullable)))
            return s.fail(error, "Unable to describe column");
        c.def.name = fromWide(name, std::clamp<qsizetype>(nameLength, 0, qsizetype(std::size(name)) - 1));
        c.def.type = fieldTypeOf(type, size, scale);
        c.def.size = size <= SQLULEN(std::numeric_limits<int>::max()) ? int(size) : 0;
        chooseRead(&c, type, size);
        unbound = unbound || c.width == 0;
        c.bound = !unbound;
    }
    return true;
}

SQLULEN blockRows(const std::vector<Column> &columns)
{
    std::size_t rowBytes = 0;
    for (const Column &c : columns) {
        if (!c.bound)
            return 1;
        rowBytes += std::size_t(c.width) + sizeof(SQLLEN);
    }
    return std::clamp<SQLULEN>(SQLULEN(kBlockBytes / std::max<std::size_t>(rowBytes, 1)), 1, kBlockRows);
}

bool bindBlock(const Statement &s, std::vector<Column> &columns, SQLULEN rows, SQLULEN *fetched,
    std::vector<SQLUSMALLINT> *status, QString *error)
{
    status->assign(rows, SQL_ROW_NOROW);
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(s.handle(), SQL_ATTR_ROW_BIND_TYPE, SQLPOINTER(SQL_BIND_BY_COLUMN), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(s.handle(), SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(rows), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(s.handle(), SQL_ATTR_ROWS_FETCHED_PTR, fetched, 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(s.handle(), SQL_ATTR_ROW_STATUS_PTR, status->data(), 0)))
        return s.fail(error, "Unable to set up the row block");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column &c = columns[i];
        c.values.resize(std::size_t(c.width) * (c.bound ? rows : 1));
        c.lengths.assign(c.bound ? rows : 1, 0);
        if (c.bound
            && !SQL_SUCCEEDED(
                SQLBindCol(s.handle(), SQLUSMALLINT(i + 1), c.cType, c.values.data(), c.width, c.lengths.data())))
            return s.fail(error, "Unable to bind column");
    }
    return true;
}

bool readRow(const Statement &s, std::vector<Column> &columns, SQLULEN at, std::vector<Value> *row, QString *error)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column &c = columns[i];
        Value &v = (*row)[i];
        if (c.bound) {
            const SQLLEN length = c.lengths[at];
            const SQLLEN room = c.width - (c.read == Read::Text ? SQLLEN(sizeof(SQLWCHAR)) : 0);
            // A bound value longer than its column says cannot be read whole: better no rows than a cut value.
            if (length != SQL_NULL_DATA && (length == SQL_NO_TOTAL || length > room)) {
                if (error)
                    *error = QStringLiteral("%1: 值超出了列的长度").arg(c.def.name);
                return false;
            }
            v = decode(c, c.values.data() + std::size_t(at) * std::size_t(c.width), length);
        } else if (c.read == Read::Text || c.read == Read::Bytes) {
            if (!readChunked(s.handle(), SQLUSMALLINT(i + 1), c, &v))
                return s.fail(error, "Unable to fetch next");
        } else {
            SQLLEN length = 0;
            if (!SQL_SUCCEEDED(SQLGetData(s.handle(), SQLUSMALLINT(i + 1), c.cType, c.values.data(), c.width, &length)))
                return s.fail(error, "Unable to fetch next");
            v = decode(c, c.values.data(), std::min(length, c.width));
        }
    }
    return true;
}

// The first result that has columns; false when the batch failed before it.
bool firstResultSet(const Statement &s, SQLSMALLINT *count, QString *error)
{
    for (;;) {
        *count = 0;
        SQLNumResultCols(s.handle(), count);
        if (*count > 0)
            return true;
        const SQLRETURN r = SQLMoreResults(s.handle());
        if (r == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(r))
            return s.fail(error, "Unable to fetch last");
    }
}

// What the driver writes at each fetch besides the bound values. Like the columns' buffers
// it outlives the statement that was told where it is.
struct Block
{
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status;
};

bool fetchRows(const Statement &s, std::vector<Column> &columns, Block &block, MemDataSet *into, QString *error)
{
    SQLULEN &fetched = block.fetched;
    const std::vector<SQLUSMALLINT> &status = block.status;
    if (!bindBlock(s, columns, blockRows(columns), &block.fetched, &block.status, error))
        return false;
    std::vector<Value> row(columns.size());
    for (;;) {
        fetched = 0;
        const SQLRETURN r = SQLFetchScroll(s.handle(), SQL_FETCH_NEXT, 0);
        if (r == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(r))
            return s.fail(error, "Unable to fetch next");
        for (SQLULEN at = 0; at < std::min<SQLULEN>(fetched, status.size()); ++at) {
            if (status[at] == SQL_ROW_NOROW)
                break;
            if (status[at] == SQL_ROW_ERROR)
                return s.fail(error, "Unable to fetch next");
            if (!readRow(s, columns, at, &row, error))
                return false;
            // A value the field cannot hold would lose the rest of the row: the select fails instead.
            if (!into->appendLoaded(row)) {
                if (error)
                    *error = into->errorString();
                return false;
            }
        }
    }
}

} // namespace

bool odbcSelect(void *connection, const QString &sql, MemDataSet *into, QString *error, int queryTimeoutSeconds)
{
    const auto dbc = static_cast<SQLHDBC>(connection);
    std::vector<Column> columns;
    Block block;
    const Statement s(dbc);
    if (s.handle() == SQL_NULL_HSTMT) {
        if (error)
            *error = Diagnostics(dbc, SQL_NULL_HSTMT).text("Unable to allocate statement handle");
        return false;
    }
    // A scrollable statement would make FreeTDS open a server cursor.
    SQLSetStmtAttr(s.handle(), SQL_ATTR_CURSOR_TYPE, SQLPOINTER(SQL_CURSOR_FORWARD_ONLY), SQL_IS_UINTEGER);
    if (queryTimeoutSeconds >= 0)
        SQLSetStmtAttr(s.handle(), SQL_ATTR_QUERY_TIMEOUT, SQLPOINTER(SQLULEN(queryTimeoutSeconds)), SQL_IS_UINTEGER);
    const std::u16string text = sql.toStdU16String();
    const SQLRETURN r = SQLExecDirectW(
        s.handle(), reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(text.data())), SQLINTEGER(text.size()));
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        return s.fail(error, "Unable to execute statement");
    SQLSMALLINT count = 0;
    const bool described = firstResultSet(s, &count, error);
    if (described && count > 0 && !describeColumns(s, count, &columns, error))
        return false;
    QList<FieldDef> fields;
    for (const Column &c : columns)
        fields.append(c.def);
    into->setFields(fields);
    bool ok = described && (count == 0 || fetchRows(s, columns, block, into, error));
    // The results after the rows: a procedure may fail after the select of its batch succeeded.
    for (SQLRETURN more = SQL_SUCCESS; ok && count > 0 && more != SQL_NO_DATA;) {
        more = SQLMoreResults(s.handle());
        if (!SQL_SUCCEEDED(more) && more != SQL_NO_DATA)
            ok = s.fail(error, "Unable to fetch last");
    }
    if (!ok) {
        into->setFields(fields); // no row of a failed select is left to act on
        return false;
    }
    into->open();
    return true;
}

} // namespace platform
