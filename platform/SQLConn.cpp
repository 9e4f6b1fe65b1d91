/*
 * Keeps a database connection: a driver made by name from a process-wide registry, a parameter
 * list, and the link state its users share. open() and reopen() both run through openDriver(),
 * which installs the driver only once it has opened. A failed reopen or markLost() sets a due time
 * before which reopen() on a closed connection fails without trying; a successful opening clears
 * it. The command time-out lives in the parameters, and passCommandTimeout() hands the effective
 * value to the driver on opening, on change and as UntimedCalls objects come and go.
 */
#include "platform/SQLConn.h"

#include "platform/DataSnapDriver.h"
#include "platform/MemDataSet.h"
#include "platform/MssqlDriver.h"

#include <QElapsedTimer>
#include <QHash>

#include <utility>

namespace platform {

QString TransactionBatchStart()
{
    return QStringLiteral("SET XACT_ABORT ON; BEGIN TRAN; ");
}

QString ConnParams::value(const QString &name, const QString &defaultValue) const
{
    const int i = indexOf(name);
    return i < 0 ? defaultValue : m_items[i].second;
}

void ConnParams::setValue(const QString &name, const QString &value)
{
    const int i = indexOf(name);
    if (i < 0)
        m_items.append({name, value});
    else
        m_items[i].second = value;
}

bool ConnParams::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

void ConnParams::remove(const QString &name)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_items.removeAt(i);
}

QStringList ConnParams::names() const
{
    QStringList out;
    for (const auto &item : m_items)
        out << item.first;
    return out;
}

int ConnParams::indexOf(const QString &name) const
{
    // setValue() appends only a name not found here, so each name is held once, in the spelling it
    // was first given.
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool SqlDriver::beginTransaction(QString *)
{
    return true;
}

bool SqlDriver::commit(QString *)
{
    return true;
}

bool SqlDriver::rollback(QString *)
{
    return true;
}

bool SqlDriver::alive(QString *error)
{
    MemDataSet probe;
    return select(QStringLiteral("select 1"), &probe, error);
}

bool SqlDriver::callMethod(const QString &command, const QVariantList &, QVariantList *, QString *error)
{
    if (error)
        *error = QStringLiteral("This connection cannot run the server method %1").arg(command);
    return false;
}

namespace {

QHash<QString, SqlDriverFactory> &driverRegistry()
{
    // Filled on first use, so a driver registered during static initialisation finds the built-in
    // entries already there.
    static QHash<QString, SqlDriverFactory> drivers = [] {
        QHash<QString, SqlDriverFactory> d;
        d.insert(QStringLiteral("MSSQL"), [] { return std::unique_ptr<SqlDriver>(new MssqlDriver); });
        d.insert(QStringLiteral("DATASNAP"), CreateDataSnapDriver);
        return d;
    }();
    return drivers;
}

} // namespace

SqlDriverFactory registerSqlDriver(const QString &name, SqlDriverFactory factory)
{
    const QString key = name.toUpper();
    SqlDriverFactory previous = driverRegistry().value(key);
    // An empty factory removes the name. Handing back the empty result of an earlier registration
    // therefore restores the registry as it was.
    if (factory)
        driverRegistry().insert(key, std::move(factory));
    else
        driverRegistry().remove(key);
    return previous;
}

SqlDriverFactory sqlDriverFactory(const QString &name)
{
    return driverRegistry().value(name.toUpper());
}

SqlConnection::SqlConnection(QObject *parent)
    : QObject(parent)
{ }

SqlConnection::~SqlConnection()
{
    if (m_driver)
        m_driver->close();
}

void SqlConnection::setDriverName(const QString &name)
{
    if (name.compare(m_driverName, Qt::CaseInsensitive) != 0)
        close();
    m_driverName = name;
}

bool SqlConnection::open(QString *error)
{
    return openDriver(false, error);
}

bool SqlConnection::reopen(QString *error)
{
    if (!m_driver && reconnectWaiting()) {
        if (error)
            *error = m_error;
        return false;
    }
    return openDriver(true, error);
}

bool SqlConnection::reconnectWaiting() const
{
    return m_nextReconnectMs && nowMs() < *m_nextReconnectMs;
}

qint64 SqlConnection::nowMs() const
{
    if (m_msClock)
        return m_msClock();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

bool SqlConnection::openDriver(bool again, QString *error)
{
    if (m_driver)
        return true;
    m_link = Link::Sound;
    const SqlDriverFactory factory = sqlDriverFactory(m_driverName);
    std::unique_ptr<SqlDriver> driver = factory ? factory() : nullptr;
    if (!driver) {
        m_error = QStringLiteral("Unknown driver: %1").arg(m_driverName);
    } else if (again ? driver->reopen(m_params, &m_error) : driver->open(m_params, &m_error)) {
        m_driver = std::move(driver);
        m_error.clear();
        m_nextReconnectMs.reset();
        m_lossTold = false;
        passCommandTimeout();
        Q_EMIT opened();
        return true;
    }
    // Only a failed reopen starts the spacing, not a failed first open. It counts from the end of
    // the attempt: one begun at 5000 ms that fails at 20000 ms makes the next due at 30000 ms.
    if (again)
        m_nextReconnectMs = nowMs() + ReconnectSpacingMs;
    if (error)
        *error = m_error;
    return false;
}

void SqlConnection::markLost(const QString &text)
{
    // The driver stays in place here, and close() sets the link back to Sound. A caller that wants
    // a closed connection marked Lost must close first and mark afterwards. A due time already set
    // is kept, so repeated losses do not push the next attempt back.
    m_link = Link::Lost;
    m_error = text;
    if (!m_nextReconnectMs)
        m_nextReconnectMs = nowMs() + ReconnectSpacingMs;
}

bool SqlConnection::tellLossOnce()
{
    return !std::exchange(m_lossTold, true);
}

void SqlConnection::setCommandTimeout(int seconds)
{
    m_params.setValue(QStringLiteral("CommandTimeout"), QString::number(qMax(0, seconds)));
    passCommandTimeout();
}

int SqlConnection::commandTimeout() const
{
    bool ok = false;
    const int seconds = m_params.value(QStringLiteral("CommandTimeout")).trimmed().toInt(&ok);
    // Absent, unreadable and negative values all count as 0, no time-out.
    return ok && seconds > 0 ? seconds : 0;
}

void SqlConnection::passCommandTimeout()
{
    if (m_driver)
        m_driver->setCommandTimeout(effectiveCommandTimeout());
}

UntimedCalls::UntimedCalls(SqlConnection *conn)
    : m_conn(conn)
{
    if (!m_conn)
        return;
    ++m_conn->m_untimed;
    m_conn->passCommandTimeout();
}

UntimedCalls::~UntimedCalls()
{
    if (!m_conn)
        return;
    // A count rather than a flag lets these objects nest: the time-out returns when the last one
    // goes. If the connection was destroyed meanwhile, m_conn is null and nothing is touched.
    --m_conn->m_untimed;
    m_conn->passCommandTimeout();
}

void SqlConnection::close()
{
    m_link = Link::Sound;
    if (!m_driver)
        return;
    // Moved out first, so connected() is already false while the driver closes, and a slot on
    // closed() may open the connection again.
    std::unique_ptr<SqlDriver> driver = std::move(m_driver);
    driver->close();
    Q_EMIT closed();
}

} // namespace platform
