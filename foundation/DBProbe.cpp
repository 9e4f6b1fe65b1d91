#include "foundation/DBProbe.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace {

// The answers of one connection to one account database on one back end.
struct KeptProbes
{
    QPointer<platform::SqlConnection> conn;
    QMetaObject::Connection onOpened;
    QString where;
    QHash<QString, bool> present; // probe text -> whether the object is there
    QHash<QString, QList<ProcParam>> params; // procedure or function name -> its parameters

    void forget()
    {
        present.clear();
        params.clear();
    }
};

KeptProbes &kept()
{
    static KeptProbes probes;
    return probes;
}

// The back end and account database a connection reaches.
QString whereOf(const platform::SqlConnection &conn)
{
    const platform::ConnParams &p = conn.params();
    return QStringList {conn.driverName(), QString::number(conn.tag() != 0), p.value(QStringLiteral("HostName")),
        p.value(QStringLiteral("Port")), p.value(QStringLiteral("Database"))}
        .join(QChar(0x1f));
}

// What is kept for this connection as it stands now: another connection, back end or
// database starts afresh; every opening of the link forgets it all (a reconnect may reach a
// database restored or replaced meanwhile).
KeptProbes &keptFor(platform::SqlConnection *conn)
{
    KeptProbes &k = kept();
    if (k.conn != conn) {
        QObject::disconnect(k.onOpened);
        k.conn = conn;
        k.onOpened = QObject::connect(conn, &platform::SqlConnection::opened, [] { kept().forget(); });
        k.forget();
    }
    const QString where = whereOf(*conn);
    if (k.where != where) {
        k.where = where;
        k.forget();
    }
    return k;
}

QHash<QString, bool> &answersFor(platform::SqlConnection *conn)
{
    return keptFor(conn).present;
}

ProbeResult probe(DBPkg *pkg, const QString &sql)
{
    if (!pkg || !pkg->Conn) {
        LastErrMsg = ReadFailMsg;
        return ProbeResult::Failed;
    }
    const QHash<QString, bool> &answers = answersFor(pkg->Conn);
    if (const auto found = answers.constFind(sql); found != answers.constEnd())
        return *found ? ProbeResult::Present : ProbeResult::Absent;
    QString error;
    if (!pkg->DBSQL(sql, error)) {
        // A call without a link answers false without a text.
        LastErrMsg = error.isEmpty() ? ReadFailMsg : error;
        return ProbeResult::Failed;
    }
    const bool present = pkg->IsNotNull();
    // The call may have opened the link again: the answer belongs to the link as it is now.
    answersFor(pkg->Conn).insert(sql, present);
    return present ? ProbeResult::Present : ProbeResult::Absent;
}

} // namespace

ProbeResult ProbeObject(DBPkg *pkg, const QString &name)
{
    return probe(pkg, QStringLiteral("select 1 from [sysobjects] where name=") + QuotedStr(name));
}

ProbeResult ProbeColumn(const QString &table, const QString &column)
{
    return probe(QryPkg,
        QStringLiteral("select 1 from [syscolumns] where id=object_id(") + QuotedStr(table)
            + QStringLiteral(") and name=") + QuotedStr(column));
}

bool TableExists(const QString &name)
{
    return ProbeObject(QryPkg, name) == ProbeResult::Present;
}

bool TableExists2(const QString &name)
{
    return ProbeObject(QryPkg2, name) == ProbeResult::Present;
}

bool ColumnExists(const QString &table, const QString &column)
{
    return ProbeColumn(table, column) == ProbeResult::Present;
}

void ForgetProbes()
{
    kept().forget();
}

std::optional<QList<ProcParam>> KeptProcParams(platform::SqlConnection *conn, const QString &name)
{
    if (!conn)
        return std::nullopt;
    KeptProbes &k = keptFor(conn);
    if (!conn->connected() || conn->link() != platform::SqlConnection::Link::Sound) {
        k.params.clear();
        return std::nullopt;
    }
    if (const auto found = k.params.constFind(name); found != k.params.constEnd())
        return *found;
    return std::nullopt;
}

void KeepProcParams(platform::SqlConnection *conn, const QString &name, const QList<ProcParam> &params)
{
    if (conn)
        keptFor(conn).params.insert(name, params);
}

void ForgetProcParams()
{
    kept().params.clear();
}
