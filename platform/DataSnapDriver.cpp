/*
 * Turns connection parameters into client settings and runs "Class.Method" commands against the
 * application server, refusing SQL. Opening stores a client and probes the server with it; the
 * resulting open flag decides whether later calls go out. Calls pass through run, which checks the
 * command text and that flag, hands the call to the client and records how it ended for
 * lastFailure. A command object sits on top: it must be prepared on a connected connection, and it
 * loses that state when the connection closes.
 */
#include "platform/DataSnapDriver.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Gives the fallback for a missing, non-numeric or negative value, while zero is accepted: " 8080
// " gives 8080, "-1" gives the fallback.
int intParam(const ConnParams &params, const QString &name, int fallback)
{
    bool ok = false;
    const int value = params.value(name).trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

// Both outputs stay untouched unless the whole text is two word-character names around one dot, so
// "A.B" splits and "A.B.C" does not.
bool splitCommand(const QString &command, QString *className, QString *method)
{
    static const QRegularExpression form(QStringLiteral("^(\\w+)\\.(\\w+)$"));
    const QRegularExpressionMatch match = form.match(command);
    if (!match.hasMatch())
        return false;
    *className = match.captured(1);
    *method = match.captured(2);
    return true;
}

bool refuseSql(QString *error)
{
    if (error)
        *error = QStringLiteral("The application-server connection runs server methods only");
    return false;
}

} // namespace

CallFailure CallFailureOf(DataSnapFailure failure, bool timedOut)
{
    switch (failure) {
    case DataSnapFailure::None:
        return CallFailure::None;
    case DataSnapFailure::Remote:
        return CallFailure::ServerError;
    case DataSnapFailure::NotSent:
        return CallFailure::LinkBroken;
    case DataSnapFailure::AfterSent:
        // The time-out flag counts only here, because only in this case had the whole request gone
        // out.
        return timedOut ? CallFailure::TimedOut : CallFailure::LinkBroken;
    }
    return CallFailure::LinkBroken;
}

DataSnapSettings DataSnapSettingsFromParams(const ConnParams &params)
{
    DataSnapSettings s;
    s.host = params.value(QStringLiteral("HostName"), s.host).trimmed();
    // Settled before the port, whose default depends on it: 443 with https, otherwise 80.
    s.https = params.value(QStringLiteral("CommunicationProtocol"))
                  .trimmed()
                  .compare(QLatin1String("https"), Qt::CaseInsensitive)
        == 0;
    s.port = intParam(params, QStringLiteral("Port"), s.https ? 443 : 80);
    // A URLPath that is present but empty still replaces the default path.
    if (params.contains(QStringLiteral("URLPath")))
        s.urlPath = params.value(QStringLiteral("URLPath"));
    s.user = params.value(QStringLiteral("DSAuthUser"));
    s.password = params.value(QStringLiteral("DSAuthPassword"));
    s.connectTimeoutMs = intParam(params, QStringLiteral("ConnectTimeout"), s.connectTimeoutMs);
    s.communicationTimeoutMs = intParam(params, QStringLiteral("CommunicationTimeout"), s.communicationTimeoutMs);
    // This parameter is in seconds, while the two above are taken as milliseconds. The cap keeps
    // the product within an int: 2000000 * 1000 is 2000000000, below 2147483647.
    s.commandTimeoutMs = qMin(intParam(params, QStringLiteral("CommandTimeout"), 0), 2000000) * 1000;
    return s;
}

bool DataSnapDriver::open(const ConnParams &params, QString *error)
{
    // The client is stored before the probe, so it keeps these settings even when the probe fails;
    // the open flag then holds calls back.
    m_client = DataSnapClient(DataSnapSettingsFromParams(params));
    m_open = m_client.probe(error);
    return m_open;
}

bool DataSnapDriver::reopen(const ConnParams &params, QString *error)
{
    const DataSnapSettings settings = DataSnapSettingsFromParams(params);
    // Only the probe uses this shortened copy. With a command time-out of 2000 ms and no
    // communication time-out, both become 2000; with a command time-out of 30000 ms, it becomes
    // 3000.
    DataSnapSettings brief = settings;
    brief.connectTimeoutMs = qMin(qMax(1, settings.connectTimeoutMs), ReconnectWaitMs);
    // Zero means no limit, so a plain qMin would choose it and let the probe wait forever; it is
    // mapped to the full reconnect wait instead.
    brief.commandTimeoutMs
        = settings.commandTimeoutMs > 0 ? qMin(settings.commandTimeoutMs, ReconnectWaitMs) : ReconnectWaitMs;
    // The probe is small: its whole call is held to that wait. The stall watch only sees bytes move
    // when libcurl next reports progress, up to a second late on a busy machine.
    brief.communicationTimeoutMs = settings.communicationTimeoutMs > 0
        ? qMin(settings.communicationTimeoutMs, brief.commandTimeoutMs)
        : brief.commandTimeoutMs;
    m_open = DataSnapClient(brief).probe(error);
    // Later calls must run under the configured limits, so the stored client gets the full
    // settings whatever the probe's outcome.
    m_client = DataSnapClient(settings);
    return m_open;
}

void DataSnapDriver::setCommandTimeout(int seconds)
{
    m_client.setCommandTimeoutMs(qMin(seconds, 2000000) * 1000);
}

void DataSnapDriver::close()
{
    // Clearing the flag is enough, since each call makes its own connection and none is held
    // between calls.
    m_open = false;
}

bool DataSnapDriver::select(const QString &, MemDataSet *, QString *error)
{
    return refuseSql(error);
}

bool DataSnapDriver::execute(const QString &, const QList<BlobParam> &, QString *error)
{
    return refuseSql(error);
}

bool DataSnapDriver::tableColumns(const QString &, QStringList *, QString *error)
{
    return refuseSql(error);
}

bool DataSnapDriver::callMethod(const QString &command, const QVariantList &in, QVariantList *out, QString *error)
{
    // The output list is overwritten on failure too, with whatever values the reply holds; the
    // error text is written only on failure.
    const DataSnapReply reply = run(command, in, true);
    if (out)
        *out = reply.values;
    if (!reply.ok && error)
        *error = reply.error;
    return reply.ok;
}

// Every return path records its outcome in m_lastFailure, which is mutable because this method is
// const. Both local refusals report NotSent, as nothing has left the program.
DataSnapReply DataSnapDriver::run(const QString &command, const QVariantList &in, bool atMostOnce) const
{
    QString className, method;
    if (!splitCommand(command, &className, &method)) {
        DataSnapReply reply;
        reply.error = QStringLiteral("Not a server method: %1").arg(command);
        reply.failure = DataSnapFailure::NotSent;
        m_lastFailure = CallFailureOf(reply);
        return reply;
    }
    if (!m_open) {
        DataSnapReply reply;
        reply.error = QStringLiteral("Connection Closed");
        reply.failure = DataSnapFailure::NotSent;
        m_lastFailure = CallFailureOf(reply);
        return reply;
    }
    const DataSnapReply reply = m_client.call(className, method, in, atMostOnce);
    m_lastFailure = CallFailureOf(reply);
    return reply;
}

std::unique_ptr<SqlDriver> CreateDataSnapDriver()
{
    return std::make_unique<DataSnapDriver>();
}

ServerMethodCommand::ServerMethodCommand(SqlConnection *connection)
    : m_connection(connection)
{ }

ServerMethodCommand::~ServerMethodCommand()
{
    // The watch's lambda captures this object and the connection may outlive it, so a later closed
    // signal would otherwise write to freed memory.
    QObject::disconnect(m_closedWatch);
}

bool ServerMethodCommand::prepare(QString *error)
{
    // Dropping the earlier watch keeps repeated preparation from piling up handlers. The prepared
    // flag stays false until the checks below have passed, so a failed call also cancels an
    // earlier preparation.
    QObject::disconnect(m_closedWatch);
    m_prepared = false;
    QString className, method;
    if (m_type != ServerMethodCommandType || !splitCommand(m_text, &className, &method)) {
        if (error)
            *error = QStringLiteral("Not a server method command: %1 %2").arg(m_type, m_text);
        return false;
    }
    if (!m_connection || !m_connection->connected()) {
        if (error)
            *error = QStringLiteral("Connection Closed");
        return false;
    }
    // Reopening the connection does not set the flag again, so the command has to be prepared
    // anew.
    m_closedWatch = QObject::connect(m_connection, &SqlConnection::closed, [this] { m_prepared = false; });
    m_prepared = true;
    return true;
}

DataSnapReply ServerMethodCommand::execute()
{
    DataSnapReply reply;
    if (!m_prepared || !m_connection || !m_connection->connected()) {
        // The connection this command was prepared on is gone.
        reply.error = QStringLiteral("Connection Closed");
        reply.failure = DataSnapFailure::NotSent;
        return reply;
    }
    // Going straight to run keeps the failure kind and time-out details, which callMethod's bool
    // and text cannot carry, and honours this command's own at-most-once setting.
    if (const auto *dataSnap = dynamic_cast<const DataSnapDriver *>(m_connection->driver()))
        return dataSnap->run(m_text, m_parameters, m_atMostOnce);
    reply.ok = m_connection->driver()->callMethod(m_text, m_parameters, &reply.values, &reply.error);
    reply.failure = reply.ok ? DataSnapFailure::None : DataSnapFailure::AfterSent;
    return reply;
}

} // namespace platform
