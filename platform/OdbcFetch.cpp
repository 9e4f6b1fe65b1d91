#include "platform/OdbcFetch.h"

#include "platform/MemDataSet.h"
#include "platform/MssqlDriver.h"
#include "platform/OdbcColumn.h"

#include <QSqlError>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace {

using namespace odbc;

// A block holds up to kBlockRows rows and about kBlockBytes of bound values.
constexpr SQLULEN kBlockRows = 256;
constexpr std::size_t kBlockBytes = std::size_t(4) << 20;
constexpr SQLLEN kChunkBytes = SQLLEN(64) << 10;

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

    // After a call of the statement answered SQL_SUCCESS_WITH_INFO: false with the text of the
    // first record that is no warning (an SQLSTATE of another class than 01). A server error
    // that follows rows comes that way, with the rows read before it.
    static bool warningsOnly(SQLHSTMT stmt, const char *what, QString *error)
    {
        for (SQLSMALLINT i = 1;; ++i) {
            SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
            SQLINTEGER code = 0;
            SQLSMALLINT length = 0;
            if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, i, state, &code, nullptr, 0, &length)))
                return true;
            if (state[0] == u'0' && state[1] == u'1')
                continue;
            std::vector<SQLWCHAR> message(std::size_t(std::max<SQLSMALLINT>(length, 0)) + 1);
            if (!SQL_SUCCEEDED(SQLGetDiagRecW(
                    SQL_HANDLE_STMT, stmt, i, state, &code, message.data(), SQLSMALLINT(message.size()), &length)))
                length = 0;
            const QString text
                = fromWide(message.data(), std::clamp<qsizetype>(length, 0, qsizetype(message.size()) - 1));
            if (error)
                *error = MssqlDriver::normaliseError(QSqlError(QStringLiteral("QODBC: ") + QLatin1String(what), text,
                    QSqlError::StatementError, QString::number(code)));
            return false;
        }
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
    // Whether a call of the statement succeeded: an error, or a success whose information
    // carries an error, fails with its text; warnings and SQL_NO_DATA pass.
    bool succeeded(SQLRETURN r, QString *error, const char *what) const
    {
        if (r == SQL_SUCCESS || r == SQL_NO_DATA)
            return true;
        if (r == SQL_SUCCESS_WITH_INFO)
            return Diagnostics::warningsOnly(m_stmt, what, error);
        return fail(error, what);
    }

private:
    SQLHDBC m_dbc;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

// A long value of the current row, read in chunks (SQLGetData hands over what is left of it
// at each call) into the column's scratch room, which stays for the next rows; null on
// SQL_NULL_DATA, false when a call fails.
bool readChunked(const Statement &s, SQLUSMALLINT number, Column &c, Value *value, QString *error)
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
        const SQLRETURN r = SQLGetData(s.handle(), number, c.cType, room.data() + have, free, &length);
        if (r == SQL_NO_DATA)
            break;
        if (!s.succeeded(r, error, "Unable to fetch next"))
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

// Money and smallmoney come as decimal(19,4) and decimal(10,4) like the decimals of those
// sizes; only the type's name tells them apart.
bool isMoney(const Statement &s, SQLUSMALLINT number)
{
    SQLWCHAR name[32] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLColAttributeW(s.handle(), number, SQL_DESC_TYPE_NAME, name, SQLSMALLINT(sizeof name), &length, nullptr)))
        return false;
    const QString type = fromWide(name, std::clamp<qsizetype>(length / SQLSMALLINT(sizeof(SQLWCHAR)), 0, 31));
    return type.compare(QLatin1String("money"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("smallmoney"), Qt::CaseInsensitive) == 0;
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
        chooseRead(&c, type, size, (type == SQL_DECIMAL || type == SQL_NUMERIC) && isMoney(s, SQLUSMALLINT(i + 1)));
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

// One row of a result read a row at a time (one with a long column), as values.
bool readRow(const Statement &s, std::vector<Column> &columns, std::vector<Value> *row, QString *error)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column &c = columns[i];
        Value &v = (*row)[i];
        if (c.bound) {
            const SQLLEN length = c.lengths[0];
            if (!fitsColumn(c, length, error))
                return false;
            v = decode(c, c.values.data(), length);
        } else if (c.read == Read::Text || c.read == Read::Bytes) {
            if (!readChunked(s, SQLUSMALLINT(i + 1), c, &v, error))
                return false;
        } else {
            SQLLEN length = 0;
            const SQLRETURN r = SQLGetData(s.handle(), SQLUSMALLINT(i + 1), c.cType, c.values.data(), c.width, &length);
            if (!SQL_SUCCEEDED(r))
                return s.fail(error, "Unable to fetch next");
            if (!s.succeeded(r, error, "Unable to fetch next"))
                return false;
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
        if (!s.succeeded(r, error, "Unable to fetch last"))
            return false;
    }
}

// What the driver writes at each fetch besides the bound values. Like the columns' buffers
// it outlives the statement that was told where it is.
struct Block
{
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status;
};

bool fetchRows(const Statement &s, std::vector<Column> &columns, Block &block, ColumnStore *store, QString *error)
{
    const std::vector<SQLUSMALLINT> &status = block.status;
    if (!bindBlock(s, columns, blockRows(columns), &block.fetched, &block.status, error))
        return false;
    const bool wholeBlocks = std::all_of(columns.begin(), columns.end(), [](const Column &c) { return c.bound; });
    std::vector<Value> row(columns.size());
    for (;;) {
        block.fetched = 0;
        const SQLRETURN r = SQLFetchScroll(s.handle(), SQL_FETCH_NEXT, 0);
        if (r == SQL_NO_DATA)
            return true;
        if (!s.succeeded(r, error, "Unable to fetch next"))
            return false;
        std::size_t rows = 0;
        for (; rows < std::min<std::size_t>(block.fetched, status.size()); ++rows) {
            if (status[rows] == SQL_ROW_NOROW)
                break;
            if (status[rows] == SQL_ROW_ERROR)
                return s.fail(error, "Unable to fetch next");
        }
        if (wholeBlocks) {
            if (!fillBlock(columns, rows, store, error))
                return false;
            continue;
        }
        for (std::size_t at = 0; at < rows; ++at) {
            if (!readRow(s, columns, &row, error))
                return false;
            // A value the field cannot hold would lose the rest of the row: the select fails instead.
            int failed = 0;
            QString why;
            if (!store->appendValues(row.data(), int(row.size()), &failed, &why)) {
                if (error)
                    *error = columns[std::size_t(failed)].def.name + QStringLiteral(": ") + why;
                return false;
            }
        }
    }
}

// The states of a handle's diagnostic records: a time-out seen, a class 08 state seen.
void scanStates(SQLSMALLINT type, SQLHANDLE handle, bool *timedOut, bool *linkBroken)
{
    if (!handle)
        return;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER code = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &code, nullptr, 0, &length)))
            return;
        const QString text = fromWide(state, SQL_SQLSTATE_SIZE);
        // FreeTDS may answer in the states of ODBC 2, where a time-out is S1T00.
        if (text == QLatin1String("HYT00") || text == QLatin1String("S1T00"))
            *timedOut = true;
        else if (text.startsWith(QLatin1String("08")))
            *linkBroken = true;
    }
}

bool runSelect(const Statement &s, const QString &sql, MemDataSet *into, QString *error, int queryTimeoutSeconds)
{
    std::vector<Column> columns;
    Block block;
    // A scrollable statement would make FreeTDS open a server cursor.
    SQLSetStmtAttr(s.handle(), SQL_ATTR_CURSOR_TYPE, SQLPOINTER(SQL_CURSOR_FORWARD_ONLY), SQL_IS_UINTEGER);
    if (queryTimeoutSeconds >= 0)
        SQLSetStmtAttr(s.handle(), SQL_ATTR_QUERY_TIMEOUT, SQLPOINTER(SQLULEN(queryTimeoutSeconds)), SQL_IS_UINTEGER);
    const std::u16string text = sql.toStdU16String();
    const SQLRETURN r = SQLExecDirectW(
        s.handle(), reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(text.data())), SQLINTEGER(text.size()));
    if (!s.succeeded(r, error, "Unable to execute statement"))
        return false;
    SQLSMALLINT count = 0;
    const bool described = firstResultSet(s, &count, error);
    if (described && count > 0 && !describeColumns(s, count, &columns, error))
        return false;
    QList<FieldDef> fields;
    for (const Column &c : columns)
        fields.append(c.def);
    into->setFields(fields);
    ColumnStore store;
    store.reset(fields);
    bool ok = described && (count == 0 || fetchRows(s, columns, block, &store, error));
    // The results after the rows: a procedure may fail after the select of its batch succeeded.
    for (SQLRETURN more = SQL_SUCCESS; ok && count > 0 && more != SQL_NO_DATA;) {
        more = SQLMoreResults(s.handle());
        ok = s.succeeded(more, error, "Unable to fetch last");
    }
    if (!ok)
        return false; // no row of a failed select is left to act on: the set holds the fields alone
    into->loadStore(store);
    return true;
}

} // namespace

CallFailure odbcCallFailure(void *connection, void *statement)
{
    bool timedOut = false, linkBroken = false;
    scanStates(SQL_HANDLE_STMT, statement, &timedOut, &linkBroken);
    scanStates(SQL_HANDLE_DBC, connection, &timedOut, &linkBroken);
    if (timedOut)
        return CallFailure::TimedOut;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (linkBroken
        || (connection
            && SQL_SUCCEEDED(
                SQLGetConnectAttr(SQLHDBC(connection), SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr))
            && dead == SQL_CD_TRUE))
        return CallFailure::LinkBroken;
    return CallFailure::ServerError;
}

bool odbcSelect(void *connection, const QString &sql, MemDataSet *into, QString *error, int queryTimeoutSeconds,
    CallFailure *failure)
{
    const auto dbc = static_cast<SQLHDBC>(connection);
    const Statement s(dbc);
    if (s.handle() == SQL_NULL_HSTMT) {
        if (error)
            *error = Diagnostics(dbc, SQL_NULL_HSTMT).text("Unable to allocate statement handle");
        if (failure)
            *failure = odbcCallFailure(dbc, nullptr);
        return false;
    }
    const bool ok = runSelect(s, sql, into, error, queryTimeoutSeconds);
    if (failure)
        *failure = ok ? CallFailure::None : odbcCallFailure(dbc, s.handle());
    return ok;
}

} // namespace platform
