#pragma once

#include "platform/SQLConn.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/FaultRelay.h"
#include "tests/support/TdsPeer.h"

#include <QString>
#include <QStringList>

#include <memory>

class SqlDouble;

// The two ways the program reaches its database, each through a relay that can lose an
// answer: the TDS peer on the real FreeTDS driver, and the application-server peer. Both
// peers answer from one SQL double, so a row reads the same on either route.
enum class Route { Tds, AppServer };

class RelayedConnection
{
public:
    RelayedConnection() = default;
    // Puts back the driver the SQL double registered as "MSSQL".
    ~RelayedConnection();
    RelayedConnection(const RelayedConnection &) = delete;
    RelayedConnection &operator=(const RelayedConnection &) = delete;

    // True when the route cannot run on this machine (no FreeTDS driver).
    static bool unavailable(Route route);

    // Points the program's connection (SQLConn) at the route, answered from sql, and opens
    // it with the command time-out of Config.ini as the route's sign-in gives it; false with
    // the driver's text in error otherwise.
    bool open(Route route, SqlDouble &sql, QString *error);

    Route route() const { return m_route; }
    FaultRelay &relay() { return *m_relay; }
    // The TDS peer behind the relay of Route::Tds: its sessions, statements and rows.
    TdsPeer &tds() { return m_tds; }
    // The application-server peer behind the relay of Route::AppServer.
    AppServerPeer &app() { return m_app; }
    // The server gone, as when it stops or its cable is pulled with nothing waiting: every call
    // and login fails at once without an answer (the TDS peer away, the application server
    // refusing connections); false brings it back.
    void setServerAway(bool away);

private:
    Route m_route = Route::Tds;
    TdsPeer m_tds;
    AppServerPeer m_app;
    std::unique_ptr<FaultRelay> m_relay;
    platform::SqlDriverFactory m_double;
};

// The boxes the data layer shows for a lost link on a route: the direct route's, and on the
// server route a refused connection's, or that of a call whose retry got no answer either.
inline QStringList LostLinkTexts(Route route)
{
    if (route == Route::Tds)
        return {QStringLiteral("与数据库的连接已断开，请检查网络后重试！")};
    return {QStringLiteral("与服务器连接失败，请检查网络！"), QStringLiteral("网络连接异常，请检查网络！")};
}
