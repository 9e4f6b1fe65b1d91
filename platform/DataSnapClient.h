#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace platform {

// Where a failed server-method call stands. The data-access layer repeats a statement after a reconnect only
// when the request cannot have reached the server.
enum class DataSnapFailure {
    None,
    Remote, // the server received the call and raised an error (its text is the message)
    NotSent, // refused, unreachable, or broken before the whole request was sent: the server cannot have run it
    AfterSent, // the whole request went out and the answer failed: the server may have run it
};

struct DataSnapSettings
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 80;
    bool https = false;
    QString urlPath = QStringLiteral("datasnap"); // the server's context: /<urlPath>/rest/<Class>/<Method>
    QString user; // basic authentication when not empty
    QString password;
    int connectTimeoutMs = 15000;
    int communicationTimeoutMs = 0; // 0: wait as long as the server works on the call
    // The longest a call may go without a byte moving either way (0: no limit): a host gone quiet
    // ends the call, an answer still arriving, however slowly, is never cut.
    int commandTimeoutMs = 0;
    QString caFile; // empty: the system's certificate store
};

struct DataSnapReply
{
    bool ok = false;
    // The output parameters in declaration order, then the method's result (when it has one). Texts arrive as
    // QString, 32-bit integers as int, Booleans as bool, data packets as QByteArray, nulls as a null QVariant.
    QVariantList values;
    QString error; // empty when ok
    DataSnapFailure failure = DataSnapFailure::None;
    // The program's own time-out (CommandTimeout, CommunicationTimeout) ended the call after the
    // whole request had gone out: the server may still be working on it.
    bool timedOut = false;
    int timeoutMs = 0; // when timedOut: the time-out that ended the call
};

// The client side of the application server's REST messaging protocol (docs/datasnap-protocol.md): one POST per
// call, made on a fresh connection with libcurl's blocking easy interface. A call blocks the one thread and runs
// no event loop. Transport failures come back with a message that carries "Socket", "Read error" or
// "Communication error", which the reconnect rule of the data-access layer looks for.
class DataSnapClient
{
public:
    explicit DataSnapClient(DataSnapSettings settings = {});

    const DataSnapSettings &settings() const { return m_settings; }
    void setCommandTimeoutMs(int ms) { m_settings.commandTimeoutMs = qMax(0, ms); }

    // Runs className.method with the input parameters in ordinal order. An atMostOnce call sends its body only
    // after the server has accepted the request ("Expect: 100-continue"), so that a server which drops the
    // connection before reading it is known not to have run it (failure NotSent).
    DataSnapReply call(
        const QString &className, const QString &method, const QVariantList &in, bool atMostOnce = false) const;

    // Asks the server's administrative class for its platform name: the check made when the connection opens.
    bool probe(QString *error) const;

    QByteArray methodUrl(const QString &className, const QString &method) const;

private:
    DataSnapSettings m_settings;
};

// The request body {"_parameters":[...]} of the given input values (QByteArray as an array of bytes).
QByteArray EncodeDataSnapParameters(const QVariantList &in);
// The answer body {"result":[...]} of a method's output values and result.
QByteArray EncodeDataSnapResult(const QVariantList &values);
// The answer body {"error":"..."} of a method that raised.
QByteArray EncodeDataSnapError(const QString &message);
// Reads a request body; false with *error on anything but {"_parameters":[...]} of known value types.
bool DecodeDataSnapParameters(const QByteArray &body, QVariantList *in, QString *error);

// Reads an answer body: {"result":[...]} gives its values; {"error":"..."} gives false with the server's text
// in *remoteError; anything else gives false with *formatError set.
bool DecodeDataSnapResult(const QByteArray &body, QVariantList *values, QString *remoteError, QString *formatError);

} // namespace platform
