#include "platform/MssqlDriver.h"

#include "platform/MemDataSet.h"
#include "platform/OdbcFetch.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

#include <atomic>

namespace platform {

namespace {

// The results after the one read: a procedure may fail after earlier statements of the batch
// succeeded, and its error arrives only with a later result.
bool drainResults(QSqlQuery &q)
{
    while (q.nextResult()) { }
    return !q.lastError().isValid();
}

QString braced(const QString &value)
{
    return QLatin1Char('{') + value + QLatin1Char('}');
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The login wait the parameters ask for, 15 s when they name none.
int loginTimeoutOf(const ConnParams &params)
{
    bool ok = false;
    const int seconds = params.value(QStringLiteral("LoginTimeout")).toInt(&ok);
    return ok && seconds > 0 ? seconds : 15;
}

// The command time-out the parameters ask for, none when they name none.
int commandTimeoutOf(const ConnParams &params)
{
    bool ok = false;
    const int seconds = params.value(QStringLiteral("CommandTimeout")).trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

// Whether the driver gave the connection up (SQL_ATTR_CONNECTION_DEAD).
bool connectionDead(void *dbc)
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    return dbc
        && SQL_SUCCEEDED(SQLGetConnectAttr(SQLHDBC(dbc), SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr))
        && dead == SQL_CD_TRUE;
}

void *statementHandle(const QSqlQuery &q)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    return handle.metaType().id() == QMetaType::VoidStar ? *static_cast<void *const *>(handle.constData()) : nullptr;
}

void setStatementTimeout(const QVariant &handle, int seconds)
{
    if (handle.metaType().id() != QMetaType::VoidStar)
        return;
    void *const stmt = *static_cast<void *const *>(handle.constData());
    if (stmt)
        SQLSetStmtAttr(SQLHSTMT(stmt), SQL_ATTR_QUERY_TIMEOUT, SQLPOINTER(SQLULEN(seconds)), SQL_IS_UINTEGER);
}

} // namespace

MssqlDriver::MssqlDriver()
{
    static std::atomic<int> counter {0};
    m_name = QStringLiteral("tesmar_mssql_%1").arg(++counter);
}

MssqlDriver::~MssqlDriver()
{
    close();
}

QString MssqlDriver::findFreeTdsDriver()
{
    for (const char *path :
        {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
            "/usr/lib/odbc/libtdsodbc.so", "/usr/local/lib/libtdsodbc.so"}) {
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return QString();
}

QString MssqlDriver::connectionString(const ConnParams &params, const QString &driverPath, QString *error)
{
    QString host = params.value(QStringLiteral("HostName")).trimmed();
    QString port = params.value(QStringLiteral("Port")).trimmed();
    QString instance;
    const int comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    const int slash = host.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        instance = host.mid(slash + 1);
        host = host.left(slash);
    }
    if (host.isEmpty() || host == QLatin1String(".")
        || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    QString user = params.value(QStringLiteral("User_Name"));
    if (user.isEmpty())
        user = params.value(QStringLiteral("UserName"));
    QStringList parts;
    parts << QStringLiteral("DRIVER=") + braced(driverPath) << QStringLiteral("SERVER=") + braced(host);
    if (!instance.isEmpty() && port.isEmpty())
        parts << QStringLiteral("INSTANCE=") + braced(instance);
    else
        parts << QStringLiteral("PORT=") + braced(port.isEmpty() ? QStringLiteral("1433") : port);
    const QString database = params.value(QStringLiteral("DataBase"));
    if (!database.isEmpty())
        parts << QStringLiteral("DATABASE=") + braced(database);
    parts << QStringLiteral("UID=") + braced(user)
          << QStringLiteral("PWD=") + braced(params.value(QStringLiteral("Password")))
          << QStringLiteral("TDS_Version=") + braced(params.value(QStringLiteral("TDSVersion"), QStringLiteral("7.4")))
          << QStringLiteral("ClientCharset=UTF-8");
    // The wait of every statement the connection makes, Qt's plug-in's own included.
    if (const int seconds = commandTimeoutOf(params); seconds > 0)
        parts << QStringLiteral("Timeout=") + braced(QString::number(seconds));
    // Any "};" inside a braced value would end it there and let the rest add attributes.
    for (const QString &part : parts) {
        const qsizetype open = part.indexOf(QLatin1Char('{'));
        if (open >= 0 && part.mid(open + 1).chopped(1).contains(QLatin1String("};"))) {
            fail(error, QStringLiteral("连接参数中不能含有“};”！"));
            return QString();
        }
    }
    return parts.join(QLatin1Char(';'));
}

QString MssqlDriver::normaliseError(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    // One diagnostic record per "[FreeTDS]..." run; each loses its bracketed source tags.
    static const QRegularExpression recordStart(QStringLiteral("(?=\\[FreeTDS\\])"));
    static const QRegularExpression tags(QStringLiteral("^(\\s*\\[[^\\]]*\\])+\\s*"));
    QStringList records;
    for (QString r : text.split(recordStart, Qt::SkipEmptyParts)) {
        r.remove(tags);
        r = r.trimmed();
        if (!r.isEmpty() && !records.contains(r))
            records << r;
    }
    if (records.isEmpty())
        return error.text().trimmed().isEmpty() ? QStringLiteral("Unknown database error") : error.text().trimmed();
    if (error.nativeErrorCode().split(QLatin1Char(';')).contains(QLatin1String("50000")))
        return records.first();
    return records.join(QLatin1Char(' '));
}

bool MssqlDriver::open(const ConnParams &params, QString *error)
{
    return openWithin(params, loginTimeoutOf(params), error);
}

bool MssqlDriver::reopen(const ConnParams &params, QString *error)
{
    return openWithin(params, qMin(loginTimeoutOf(params), ReconnectLoginSeconds), error);
}

bool MssqlDriver::openWithin(const ConnParams &params, int loginSeconds, QString *error)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return fail(error, QStringLiteral("The Qt ODBC driver (QODBC) is not installed"));
    QString driverPath = params.value(QStringLiteral("ODBCDriver"));
    if (driverPath.isEmpty())
        driverPath = findFreeTdsDriver();
    if (driverPath.isEmpty())
        return fail(error, QStringLiteral("The FreeTDS ODBC driver (libtdsodbc.so) is not installed"));
    close();
    const QString text = connectionString(params, driverPath, error);
    if (text.isEmpty())
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        db.setDatabaseName(text);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginSeconds));
        if (db.open()) {
            m_gaveUp = false;
            m_connectionTimeout = m_commandTimeout = commandTimeoutOf(params);
            return true;
        }
        if (error)
            *error = normaliseError(db.lastError());
    }
    QSqlDatabase::removeDatabase(m_name);
    return false;
}

void MssqlDriver::close()
{
    m_inTransaction = false;
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void *MssqlDriver::connectionHandle() const
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    void *const *dbc
        = handle.metaType().id() == QMetaType::VoidStar ? static_cast<void *const *>(handle.constData()) : nullptr;
    return dbc ? *dbc : nullptr;
}

void MssqlDriver::setCommandTimeout(int seconds)
{
    m_commandTimeout = qMax(0, seconds);
}

bool MssqlDriver::noteOutcome(bool ok, qint64 elapsedMs, CallFailure failure)
{
    m_lastFailure = ok ? CallFailure::None : failure;
    // A server that refused or a link that broke answers at once; only a host that went quiet
    // lets the whole wait pass, and then the driver has given the connection up.
    m_timedOut = !ok && m_commandTimeout > 0 && elapsedMs >= m_commandTimeout * 1000LL - 250
        && connectionDead(connectionHandle());
    return ok;
}

bool MssqlDriver::select(const QString &sql, MemDataSet *into, QString *error)
{
    // The rows are read through ODBC itself on the plug-in's own connection handle, so the
    // session and its transactions stay the ones every other call uses.
    if (void *dbc = connectionHandle()) {
        QElapsedTimer clock;
        clock.start();
        CallFailure failure = CallFailure::None;
        const bool ok = odbcSelect(dbc, sql, into, error, m_commandTimeout, &failure);
        return settle(noteOutcome(ok, clock.elapsed(), failure));
    }
    // Without an open connection the plug-in's query reports the failure as it always has.
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.exec(sql);
    noteOutcome(false, 0, CallFailure::LinkBroken);
    return fail(error, normaliseError(q.lastError()));
}

// A statement whose wait differs from the connection's (a backup that may take an hour) runs on
// a statement of its own, its rows if any passed over.
bool MssqlDriver::executeOwnStatement(const QString &sql, QString *error, CallFailure *failure)
{
    MemDataSet rows;
    return odbcSelect(connectionHandle(), sql, &rows, error, m_commandTimeout, failure);
}

bool MssqlDriver::execute(const QString &sql, const QList<BlobParam> &blobs, QString *error)
{
    const bool ok = settle(runStatement(sql, blobs, error));
    // The batch's SET XACT_ABORT ON would stay on the session and change how every later
    // procedure handles its errors; a SET at the batch's end would not run after a failed
    // statement, so it goes as a statement of its own, whatever the batch's outcome.
    if (sql.startsWith(TransactionBatchStart()) && connectionHandle() && m_lastFailure != CallFailure::LinkBroken)
        xactAbortOff();
    return ok;
}

bool MssqlDriver::runStatement(const QString &sql, const QList<BlobParam> &blobs, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    if (blobs.isEmpty() && m_commandTimeout != m_connectionTimeout && connectionHandle()) {
        CallFailure failure = CallFailure::None;
        const bool ok = executeOwnStatement(sql, error, &failure);
        return noteOutcome(ok, clock.elapsed(), failure);
    }
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery q(db);
    // A scrollable query would make FreeTDS open a server cursor for a statement that returns no rows.
    q.setForwardOnly(true);
    bool ok = false;
    if (blobs.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok)
            setStatementTimeout(q.result()->handle(), m_commandTimeout);
        for (const BlobParam &b : blobs)
            q.bindValue(QLatin1Char(':') + b.name, b.bytes, QSql::ParamType(QSql::In | QSql::Binary));
        ok = ok && q.exec();
    }
    ok = ok && drainResults(q);
    // The statement's diagnostics stay on its handle until the query runs anything else.
    const CallFailure failure = ok ? CallFailure::None : odbcCallFailure(connectionHandle(), statementHandle(q));
    return noteOutcome(ok, clock.elapsed(), failure) || fail(error, normaliseError(q.lastError()));
}

bool MssqlDriver::tableColumns(const QString &table, QStringList *columns, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    const QSqlRecord rec = QSqlDatabase::database(m_name, false).record(table);
    columns->clear();
    for (int i = 0; i < rec.count(); ++i)
        columns->append(rec.fieldName(i));
    // The catalogue answers no error of its own: an empty list from a host that went quiet
    // must not read as a table without columns.
    m_timedOut = rec.isEmpty() && m_commandTimeout > 0 && clock.elapsed() >= m_commandTimeout * 1000LL - 250
        && connectionDead(connectionHandle());
    m_lastFailure = m_timedOut ? CallFailure::TimedOut : CallFailure::None;
    if (m_timedOut)
        return fail(error, QStringLiteral("Timeout expired"));
    return true;
}

// A statement cut off at its time-out on a server that answered the cancel: SQL Server stops
// the batch but leaves open a transaction the batch or its procedure began, with its locks, and
// the session's next statements would run inside it (a look-up finding the cut-off bill's rows,
// later saves nested in it and lost with it). It is rolled back before the call returns. When
// that fails too the connection is given up, so the server rolls the session back, and the call
// reads as one whose host went quiet: the link is opened again, spaced. Inside a transaction of
// the driver's own the caller rolls back.
bool MssqlDriver::settle(bool ok)
{
    if (ok || m_lastFailure != CallFailure::TimedOut || m_timedOut || m_inTransaction || !connectionHandle())
        return ok;
    MemDataSet rows;
    QString ignored;
    if (!odbcSelect(connectionHandle(), QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"), &rows, &ignored,
            m_commandTimeout))
        giveUp();
    return ok;
}

void MssqlDriver::xactAbortOff()
{
    MemDataSet rows;
    QString ignored;
    if (!odbcSelect(connectionHandle(), QStringLiteral("SET XACT_ABORT OFF"), &rows, &ignored, m_commandTimeout))
        giveUp();
}

// A fresh login has nothing open and XACT_ABORT off.
void MssqlDriver::giveUp()
{
    close();
    m_timedOut = true;
    m_gaveUp = true;
}

bool MssqlDriver::noteTransactionCall(bool ok, QSqlDatabase &db, QString *error)
{
    m_lastFailure = ok ? CallFailure::None : odbcCallFailure(connectionHandle(), nullptr);
    return ok || fail(error, normaliseError(db.lastError()));
}

bool MssqlDriver::beginTransaction(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    m_inTransaction = db.transaction();
    return noteTransactionCall(m_inTransaction, db, error);
}

bool MssqlDriver::commit(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    m_inTransaction = false;
    return noteTransactionCall(db.commit(), db, error);
}

bool MssqlDriver::rollback(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    m_inTransaction = false;
    return noteTransactionCall(db.rollback(), db, error);
}

} // namespace platform
