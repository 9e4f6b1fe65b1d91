#pragma once

#include "platform/DataSnapClient.h"
#include "platform/SQLConn.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace platform {

// The command type of a server method run through a connection.
inline const QString ServerMethodCommandType = QStringLiteral("DataSnap.ServerMethod");

// The client settings from a connection's parameters (HostName, Port, CommunicationProtocol, URLPath,
// DSAuthUser, DSAuthPassword, ConnectTimeout, CommunicationTimeout, CommandTimeout; see
// docs/datasnap-protocol.md).
DataSnapSettings DataSnapSettingsFromParams(const ConnParams &params);

// How a failed server-method call ended, in the words every route shares: the server's raised
// error is its own; the program's time-out after the request went out is a time-out; anything
// else (not sent, the answer lost or unreadable) is a broken link.
CallFailure CallFailureOf(DataSnapFailure failure, bool timedOut);
inline CallFailure CallFailureOf(const DataSnapReply &reply)
{
    return reply.ok ? CallFailure::None : CallFailureOf(reply.failure, reply.timedOut);
}

// Driver "DataSnap": the connection to the application server. Opening checks that the server answers; SQL
// does not run on this connection directly, only server methods ("TDsSerModule.GetData_D") do.
class DataSnapDriver : public SqlDriver
{
public:
    bool open(const ConnParams &params, QString *error) override;
    // After the link broke the server gets ReconnectWaitMs (or the shorter command time-out) in
    // all to connect and to answer the probe, as the direct route's reconnect waits briefly for
    // its login.
    bool reopen(const ConnParams &params, QString *error) override;
    static constexpr int ReconnectWaitMs = 3000;
    void close() override;
    void setCommandTimeout(int seconds) override;
    bool select(const QString &sql, MemDataSet *into, QString *error) override;
    bool execute(const QString &sql, const QList<BlobParam> &blobs, QString *error) override;
    bool tableColumns(const QString &table, QStringList *columns, QString *error) override;
    // Runs the method at most once on the server (see DataSnapClient::call).
    bool callMethod(const QString &command, const QVariantList &in, QVariantList *out, QString *error) override;

    // command is "Class.Method".
    DataSnapReply run(const QString &command, const QVariantList &in, bool atMostOnce) const;
    CallFailure lastFailure() const override { return m_lastFailure; }

private:
    DataSnapClient m_client;
    bool m_open = false;
    mutable CallFailure m_lastFailure = CallFailure::None;
};

std::unique_ptr<SqlDriver> CreateDataSnapDriver();

// A server-method command on a connection: command type "DataSnap.ServerMethod", text "Class.Method", input
// parameters by ordinal; executing answers the output parameters and then the method's result by ordinal. A
// prepared command belongs to the opening of the connection it was prepared on: once that connection closes
// the command fails until it is prepared again.
class ServerMethodCommand
{
public:
    explicit ServerMethodCommand(SqlConnection *connection);
    ~ServerMethodCommand();
    ServerMethodCommand(const ServerMethodCommand &) = delete;
    ServerMethodCommand &operator=(const ServerMethodCommand &) = delete;

    void setCommandType(const QString &type) { m_type = type; }
    QString commandType() const { return m_type; }
    void setText(const QString &text) { m_text = text; }
    QString text() const { return m_text; }
    // Statements that must not run twice: the server is asked to accept the call before its body is sent.
    void setAtMostOnce(bool on) { m_atMostOnce = on; }

    bool prepare(QString *error);
    bool isPrepared() const { return m_prepared; }

    // The input parameters by ordinal, set before execute.
    QVariantList &parameters() { return m_parameters; }

    // Runs the method. A failure carries the message and whether the server can have run it; a driver other
    // than DataSnapDriver cannot tell, so its failures count as possibly run.
    DataSnapReply execute();

private:
    QPointer<SqlConnection> m_connection;
    QMetaObject::Connection m_closedWatch;
    QString m_type;
    QString m_text;
    bool m_atMostOnce = false;
    bool m_prepared = false;
    QVariantList m_parameters;
};

} // namespace platform
