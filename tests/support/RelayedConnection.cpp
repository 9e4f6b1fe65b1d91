/*
 * Points the program's one SQLConn at a local peer through a FaultRelay, over either route. open()
 * must come first: it records the route that setServerAway() acts on and creates the relay that
 * relay() dereferences.
 */
#include "tests/support/RelayedConnection.h"

#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "platform/MssqlDriver.h"
#include "tests/support/SqlDouble.h"

RelayedConnection::~RelayedConnection()
{
    // Set only once open() has taken the Tds route; otherwise "MSSQL" was not replaced and there
    // is nothing to put back.
    if (m_double)
        platform::registerSqlDriver(QStringLiteral("MSSQL"), m_double);
}

bool RelayedConnection::unavailable(Route route)
{
    return route == Route::Tds && platform::MssqlDriver::findFreeTdsDriver().isEmpty();
}

void RelayedConnection::setServerAway(bool away)
{
    // Acts on the peer and leaves the relay in place, so the port the connection was given still
    // holds when the server comes back.
    if (m_route == Route::Tds)
        m_tds.setAway(away);
    else
        m_app.setRefusing(away);
}

bool RelayedConnection::open(Route route, SqlDouble &sql, QString *error)
{
    m_route = route;
    platform::SqlConnection *conn = SQLConn;
    conn->close();
    // Drops the other route's settings, such as the Port that only the application-server route
    // sets.
    conn->params().clear();
    if (route == Route::Tds) {
        m_tds.answerFrom(sql);
        m_relay = std::make_unique<FaultRelay>(m_tds.port());
        // The real driver, not the double the SQL double made of "MSSQL".
        const auto previous = platform::registerSqlDriver(
            QStringLiteral("MSSQL"), [] { return std::unique_ptr<platform::SqlDriver>(new platform::MssqlDriver); });
        // Keeps only the first factory replaced. On a second Tds open, previous is the real driver
        // registered by the first, and storing it would lose the double.
        if (!m_double)
            m_double = previous;
        conn->setDriverName(QStringLiteral("MSSQL"));
        // SQL Server's host form puts the port after a comma; it is the relay's port, not the
        // peer's, so that the traffic passes through the relay.
        conn->params().setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1,%1").arg(m_relay->port()));
        conn->params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
        conn->params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
        conn->params().setValue(QStringLiteral("LoginTimeout"), QStringLiteral("3"));
        // The command time-out as the direct sign-in sets it, before the connection opens.
        conn->params().setValue(QStringLiteral("CommandTimeout"), QString::number(ReadCommandTimeout()));
        conn->setTag(1);
    } else {
        m_app.answerFrom(sql);
        m_relay = std::make_unique<FaultRelay>(m_app.port());
        conn->setDriverName(QStringLiteral("DataSnap"));
        conn->params().setValue(QStringLiteral("HostName"), m_app.host());
        conn->params().setValue(QStringLiteral("Port"), QString::number(m_relay->port()));
        conn->params().setValue(QStringLiteral("Database"), QStringLiteral("ACC01"));
        conn->params().setValue(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
        conn->setTag(0);
    }
    if (!conn->open(error))
        return false;
    // The application-server sign-ins give the calls after them their command time-out.
    if (route == Route::AppServer)
        conn->setCommandTimeout(ReadCommandTimeout());
    return true;
}
