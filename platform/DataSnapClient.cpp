/*
 * Calls server methods as HTTP POSTs with JSON bodies, and holds the encoders and decoders for
 * both directions. A call encodes its values, post() sends them on a fresh connection, and the
 * answer is decoded into values or a refusal; when libcurl itself fails, transportFailure words
 * the error instead. A failed call is classed as not sent, failed after sending, or refused by the
 * server, judged largely by how many body bytes went out, so that a caller can tell whether a
 * repeat might run the method twice. Byte arrays travel as lists of numbers and are cut out of an
 * answer before the generic JSON reader sees it, then put back by position.
 */
#include "platform/DataSnapClient.h"

#include "platform/CurlEasy.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <limits>

namespace platform {

namespace {

// Qt's JSON reader takes a U+FEFF that begins a text, written as its UTF-8 bytes, for a
// byte-order mark and drops it; as the escape "\ufeff" it stays. Those bytes stand only inside
// a text of a body, but for a mark before the whole of it.
QByteArray escapedMarks(const QByteArray &json)
{
    // A mark before the whole body is left alone, because an escape outside a string would not be
    // JSON.
    const qsizetype from = json.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (json.indexOf("\xEF\xBB\xBF", from) < 0)
        return json;
    return json.left(from) + json.mid(from).replace("\xEF\xBB\xBF", "\\ufeff");
}

// A text as a JSON string literal (quotes included).
QByteArray jsonString(const QString &text)
{
    // QJsonDocument writes only arrays and objects, so the text is wrapped in an array and the
    // brackets are cut off: ["a"] becomes "a".
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return escapedMarks(array.mid(1, array.size() - 2));
}

// Appends the bytes as decimal numbers: 00 FF becomes [0,255].
void appendBytes(QByteArray &out, const QByteArray &bytes)
{
    // Room for the worst case, three digits and a comma for each byte plus the brackets, so the
    // buffer does not grow in the loop.
    out.reserve(out.size() + bytes.size() * 4 + 2);
    out += '[';
    char digits[4];
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += ',';
        // Through uchar, since a signed char of FF would become a huge unsigned number.
        unsigned value = static_cast<uchar>(bytes.at(i));
        int n = 0;
        // Digits come out lowest first, 205 as 5, 0, 2, and are then appended in reverse. The
        // do-while gives zero its one digit.
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (n > 0)
            out += digits[--n];
    }
    out += ']';
}

// Appends one value as JSON. A type without a case of its own goes out as the text QVariant makes
// of it, so the other side gets a string.
void appendValue(QByteArray &out, const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out += "null";
        return;
    case QMetaType::QByteArray:
        appendBytes(out, value.toByteArray());
        return;
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits bring back the same double when read.
        out += QByteArray::number(value.toDouble(), 'g', 17);
        return;
    default:
        out += jsonString(value.toString());
        return;
    }
}

// A JSON array whose members are all integers 0..255 is a data packet.
bool readBytes(const QJsonArray &array, QByteArray *bytes)
{
    // Sized first and filled in place, so after a false the contents are partly written and must
    // be dropped.
    bytes->resize(array.size());
    char *out = bytes->data();
    for (const QJsonValue &member : array) {
        if (!member.isDouble())
            return false;
        const double number = member.toDouble();
        // The range is tested before the cast, which keeps the cast defined; 3.5 then fails
        // because it differs from 3.
        if (number < 0 || number > 255 || number != static_cast<int>(number))
            return false;
        *out++ = static_cast<char>(static_cast<int>(number));
    }
    return true;
}

// Turns one JSON member into a QVariant. An object, or an array that is not all bytes, has no
// counterpart and answers false.
bool readValue(const QJsonValue &member, QVariant *value)
{
    switch (member.type()) {
    case QJsonValue::Null:
        *value = QVariant();
        return true;
    case QJsonValue::Bool:
        *value = member.toBool();
        return true;
    case QJsonValue::Double: {
        // Numbers are 32-bit integers: one beyond them has no value of the protocol, and
        // converting it to int would be undefined.
        const double number = member.toDouble();
        if (!(number >= double(std::numeric_limits<int>::min()) && number <= double(std::numeric_limits<int>::max())))
            return false;
        // Whole numbers come back as int, others as double: 5.0 is read as the int 5, 2.5 stays a
        // double. A receiver cannot rely on the type that was sent.
        if (number == static_cast<double>(static_cast<int>(number)))
            *value = static_cast<int>(number);
        else
            *value = number;
        return true;
    }
    case QJsonValue::String:
        *value = member.toString();
        return true;
    case QJsonValue::Array: {
        // Empty but not null, so that [] is read as an empty packet.
        QByteArray bytes("");
        if (!readBytes(member.toArray(), &bytes))
            return false;
        *value = bytes;
        return true;
    }
    default:
        return false;
    }
}

// Builds {"name":[...]} by hand. The name goes in unescaped, so it must hold no character that
// JSON would escape; the callers pass literals.
QByteArray encodeObject(const char *name, const QVariantList &values)
{
    QByteArray out = QByteArray("{\"") + name + "\":[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        appendValue(out, values.at(i));
    }
    out += "]}";
    return out;
}

// Stops at the first member it cannot read, naming its index from 0; the values before it are then
// already in *values.
bool readValues(const QJsonArray &members, QVariantList *values, QString *error)
{
    values->clear();
    values->reserve(members.size());
    for (qsizetype i = 0; i < members.size(); ++i) {
        QVariant value;
        if (!readValue(members.at(i), &value)) {
            *error = members.at(i).isDouble() ? QStringLiteral("value %1 is a number beyond 32 bits").arg(i)
                                              : QStringLiteral("value %1 has no known type").arg(i);
            return false;
        }
        values->append(value);
    }
    return true;
}

// Reads "[n,n,...]" of numbers 0..255 from p (at the "[") and leaves p after the "]".
bool readPacketArray(const char *&p, const char *end, QByteArray *bytes)
{
    *bytes = QByteArray("");
    bytes->reserve((end - p) / 3);
    ++p;
    // True at the start and after a comma, the two places where a number may stand. "[1 2]" and
    // "[1,,2]" fail by it.
    bool expectNumber = true;
    while (p < end && *p != ']') {
        if (*p >= '0' && *p <= '9' && expectNumber) {
            int value = 0;
            // The bound on value ends the loop before int can overflow: 9999 stops at 999 and is
            // refused.
            while (p < end && *p >= '0' && *p <= '9' && value <= 255)
                value = value * 10 + (*p++ - '0');
            if (value > 255)
                return false;
            bytes->append(static_cast<char>(value));
            expectNumber = false;
        } else if (*p == ',' && !expectNumber) {
            expectNumber = true;
            ++p;
        } else if (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') {
            ++p;
        } else {
            return false;
        }
    }
    // Refuses a body that ends inside the array and a comma before the "]", while "[]" passes
    // because nothing was read.
    if (p == end || (expectNumber && !bytes->isEmpty()))
        return false;
    ++p;
    return true;
}

// Packets are the bulk of an answer, and a generic JSON reader spends far more on millions of small numbers than
// on the rest. Each array that is a direct member of the top-level value's array is read here and left as null
// in *rest for the generic reader. False (nothing taken) on anything unexpected: the generic reader then has it.
bool takePackets(const QByteArray &body, QByteArray *rest, QList<QPair<qsizetype, QByteArray>> *packets)
{
    // Only the protocol's own answer shape: its first array is the result list.
    if (!body.trimmed().startsWith("{\"result\":["))
        return false;
    rest->clear();
    rest->reserve(qMin<qsizetype>(body.size(), 4096));
    bool resultDone = false;
    int depth = 0;
    qsizetype member = 0;
    bool inString = false;
    const char *p = body.constData();
    const char *end = p + body.size();
    // Start of the stretch not yet copied to *rest; text is copied in whole stretches, at each
    // packet and at the end.
    const char *copied = p;
    while (p < end) {
        const char c = *p;
        if (inString) {
            // Steps over the escaped character too, so \" does not end the string.
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
            ++p;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Depth 2 is inside the result list. In {"result":[5,[1,2]]} the inner "[" is met with
            // member 1: packets gets (1, bytes 01 02) and *rest becomes {"result":[5,null]}.
            if (c == '[' && depth == 2) {
                rest->append(copied, p - copied);
                QByteArray bytes;
                if (!readPacketArray(p, end, &bytes))
                    return false;
                rest->append("null");
                copied = p;
                packets->append({member, bytes});
                continue;
            }
            // Another array after the result list would also be at depth 2, and its members would
            // be counted as results, so the generic reader takes the body.
            if (resultDone && depth == 1)
                return false;
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
            // Back at depth 1 for the first time means the result list has closed.
            resultDone = resultDone || depth == 1;
        } else if (c == ',' && depth == 2) {
            // Counts commas between results only: those in a nested object are deeper, and those
            // in a packet were consumed by readPacketArray.
            ++member;
        }
        ++p;
    }
    rest->append(copied, end - copied);
    return true;
}

// The command time-out: libcurl asks about the transfer at least once a second, and the call
// ends once nothing has moved for the whole time.
struct Stall
{
    // The counters start at -1, a value no transfer reports, so the first question from libcurl
    // counts as movement and restarts the clock.
    int limitMs = 0;
    curl_off_t received = -1;
    curl_off_t sent = -1;
    QElapsedTimer since;
    bool stalled = false;
};

// Progress callback of libcurl. Movement in either direction restarts the clock; a nonzero answer
// makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. With a limit of 30000 a pause of
// 29000 ms goes on and one of 30000 ms ends the call.
int watchStall(void *data, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto *stall = static_cast<Stall *>(data);
    if (received != stall->received || sent != stall->sent) {
        stall->received = received;
        stall->sent = sent;
        stall->since.restart();
        return 0;
    }
    stall->stalled = stall->since.elapsed() >= stall->limitMs;
    return stall->stalled ? 1 : 0;
}

// What is kept of a transfer once its curl handle is gone. The defaults fit a handle that could
// not be made: nothing uploaded, hence not sent.
struct Transfer
{
    CURLcode code = CURLE_OK;
    int status = 0;
    QByteArray body;
    curl_off_t uploaded = 0;
    double connectTime = 0;
    QString curlText;
};

QString endpoint(const DataSnapSettings &settings)
{
    return QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
}

// The transport failure as the message the reconnect rule reads, and whether the request can have reached the
// server. Nothing of the body counted as sent means the server never had the whole call.
DataSnapReply transportFailure(const Transfer &t, qsizetype bodySize, const DataSnapSettings &settings)
{
    DataSnapReply reply;
    // A request body is never empty, as it holds at least {"_parameters":[]}, so zero bytes
    // uploaded cannot pass for a whole request.
    const bool wholeRequestSent = t.uploaded >= bodySize;
    reply.failure = wholeRequestSent ? DataSnapFailure::AfterSent : DataSnapFailure::NotSent;
    const QString where = endpoint(settings);
    switch (t.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        reply.error = QStringLiteral("Socket Error: host %1 not found.").arg(settings.host);
        reply.failure = DataSnapFailure::NotSent;
        return reply;
    case CURLE_COULDNT_CONNECT:
        reply.error = QStringLiteral("Socket Error # 111: Connection refused by %1.").arg(where);
        reply.failure = DataSnapFailure::NotSent;
        return reply;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_ABORTED_BY_CALLBACK:
        // A connect time of zero means no connection was made. The time-out therefore splits three
        // ways: not connected, body not fully sent, or sent and unanswered.
        if (t.connectTime <= 0) {
            reply.error = QStringLiteral("Socket Error # 110: Connection to %1 timed out.").arg(where);
            reply.failure = DataSnapFailure::NotSent;
        } else if (!wholeRequestSent) {
            reply.error = QStringLiteral("Socket Error: the request to %1 could not be sent in time.").arg(where);
        } else {
            // Only this case counts as a time-out of the call itself. An abort comes from
            // watchStall and so names the command limit; libcurl's own time-out names the
            // communication limit.
            reply.timedOut = true;
            reply.timeoutMs
                = t.code == CURLE_ABORTED_BY_CALLBACK ? settings.commandTimeoutMs : settings.communicationTimeoutMs;
            reply.error = QStringLiteral("Read error: no answer from %1 within %2 ms.").arg(where).arg(reply.timeoutMs);
        }
        return reply;
    // The TLS handshake comes before any HTTP byte, so the server cannot have had the request.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        reply.error = QStringLiteral("Socket Error: secure connection to %1 failed: %2").arg(where, t.curlText);
        reply.failure = DataSnapFailure::NotSent;
        return reply;
    default:
        break;
    }
    // The remaining codes keep the class chosen from the byte count above; only the wording
    // differs here.
    if (!wholeRequestSent)
        reply.error = QStringLiteral("Socket Error # 104: Connection to %1 closed before the request was sent (%2).")
                          .arg(where, t.curlText);
    else if (t.code == CURLE_GOT_NOTHING || t.code == CURLE_PARTIAL_FILE || t.code == CURLE_RECV_ERROR)
        reply.error = QStringLiteral("Socket Error # 104: Connection closed by %1 after the request was sent (%2).")
                          .arg(where, t.curlText);
    else
        reply.error = QStringLiteral("Read error: %1 (%2).").arg(t.curlText, where);
    return reply;
}

// Sends one body and gathers the outcome without judging it; the caller looks at the code and
// status. With atMostOnce the body is held back until the server agrees to take it or the wait
// runs out.
Transfer post(const DataSnapSettings &settings, const QByteArray &url, const QByteArray &body, bool atMostOnce)
{
    Transfer t;
    CurlEasy easy;
    if (!easy.isValid()) {
        t.code = CURLE_FAILED_INIT;
        t.curlText = easy.errorText(t.code);
        return t;
    }
    easy.setTarget({url, qMax(1, settings.connectTimeoutMs), settings.communicationTimeoutMs, settings.caFile});
    // Every call on a fresh connection: libcurl silently re-sends a request whose reused connection died, and
    // a statement the server may already have run must never be sent twice behind our back.
    easy.setOption(CURLOPT_FRESH_CONNECT, 1L);
    easy.setOption(CURLOPT_FORBID_REUSE, 1L);
    // Credentials go out in Basic form, and only when a user is set; a password alone is ignored.
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    if (!user.isEmpty()) {
        easy.setOption(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        easy.setOption(CURLOPT_USERNAME, user.constData());
        easy.setOption(CURLOPT_PASSWORD, password.constData());
    }
    easy.addHeader("Content-Type: application/json; charset=utf-8");
    easy.addHeader("Accept: application/json");
    // An empty "Expect:" removes the header libcurl may add by itself, so ordinary calls do not
    // wait for a go-ahead.
    easy.addHeader(atMostOnce ? "Expect: 100-continue" : "Expect:");
    // Waiting for the server's go-ahead is what proves an unsent body; give it the whole connect time.
    easy.setOption(CURLOPT_EXPECT_100_TIMEOUT_MS, static_cast<long>(qMax(1000, settings.connectTimeoutMs)));
    easy.setOption(CURLOPT_POST, 1L);
    // The length is given explicitly, and libcurl keeps only a pointer to the posted data, so body
    // must outlive perform().
    easy.setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    easy.setOption(CURLOPT_POSTFIELDS, body.constData());
    easy.receiveBodyInto(&t.body);
    // libcurl is given the address of this local, so it has to stay in scope until perform()
    // returns. A limit of zero or less leaves the watch off.
    Stall stall;
    if (settings.commandTimeoutMs > 0) {
        stall.limitMs = settings.commandTimeoutMs;
        stall.since.start();
        easy.setOption(CURLOPT_XFERINFOFUNCTION, &watchStall);
        easy.setOption(CURLOPT_XFERINFODATA, static_cast<void *>(&stall));
        // libcurl calls no progress function while CURLOPT_NOPROGRESS has its default of 1.
        easy.setOption(CURLOPT_NOPROGRESS, 0L);
    }

    t.code = easy.perform();
    t.status = easy.status();
    // Read after perform() and while the handle still exists; transportFailure and call decide by
    // these numbers.
    easy.info(CURLINFO_SIZE_UPLOAD_T, &t.uploaded);
    easy.info(CURLINFO_CONNECT_TIME, &t.connectTime);
    t.curlText = easy.errorText(t.code);
    return t;
}

} // namespace

QByteArray EncodeDataSnapParameters(const QVariantList &in)
{
    return encodeObject("_parameters", in);
}

QByteArray EncodeDataSnapResult(const QVariantList &values)
{
    return encodeObject("result", values);
}

QByteArray EncodeDataSnapError(const QString &message)
{
    return "{\"error\":" + jsonString(message) + '}';
}

// The server's side of EncodeDataSnapParameters. Text that does not parse gives an empty document,
// which fails the shape test below like any other wrong body.
bool DecodeDataSnapParameters(const QByteArray &body, QVariantList *in, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(escapedMarks(body), &parseError);
    const QJsonValue parameters = document.object().value(QLatin1String("_parameters"));
    if (!document.isObject() || !parameters.isArray()) {
        *error = QStringLiteral("the request is not {\"_parameters\":[...]}");
        return false;
    }
    return readValues(parameters.toArray(), in, error);
}

// On false exactly one text is filled: remoteError when the server refused the call, formatError
// when the answer could not be understood. call tells the two apart by an empty formatError.
bool DecodeDataSnapResult(const QByteArray &body, QVariantList *values, QString *remoteError, QString *formatError)
{
    QByteArray rest;
    QList<QPair<qsizetype, QByteArray>> packets;
    // takePackets may have collected some packets before giving up, so they are cleared and the
    // whole body goes to the generic reader.
    if (!takePackets(body, &rest, &packets)) {
        rest = body;
        packets.clear();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(escapedMarks(rest), &parseError);
    if (!document.isObject()) {
        *formatError = body.trimmed().isEmpty() ? QStringLiteral("the answer is empty")
                                                : QStringLiteral("the answer is not a JSON object (%1 at %2)")
                                                      .arg(parseError.errorString())
                                                      .arg(parseError.offset);
        return false;
    }
    const QJsonObject object = document.object();
    // Looked for before the result, so an answer holding both counts as a refusal.
    if (object.contains(QLatin1String("error"))) {
        *remoteError = object.value(QLatin1String("error")).toVariant().toString();
        // A refusal without words is still a refusal: an empty text would read as no error.
        if (remoteError->trimmed().isEmpty())
            *remoteError = QStringLiteral("The server raised an error without a message");
        return false;
    }
    const QJsonValue result = object.value(QLatin1String("result"));
    if (!result.isArray()) {
        *formatError = QStringLiteral("the answer holds neither \"result\" nor \"error\"");
        return false;
    }
    if (!readValues(result.toArray(), values, formatError))
        return false;
    // Each packet replaces the null left in its place; that null kept the indexes of the other
    // values unchanged.
    for (const auto &[member, bytes] : packets) {
        if (member >= values->size()) {
            *formatError = QStringLiteral("the answer is not a JSON object");
            return false;
        }
        (*values)[member] = bytes;
    }
    return true;
}

DataSnapClient::DataSnapClient(DataSnapSettings settings)
    : m_settings(std::move(settings))
{ }

QByteArray DataSnapClient::methodUrl(const QString &className, const QString &method) const
{
    QString context = m_settings.urlPath.trimmed();
    while (context.startsWith(QLatin1Char('/')))
        context.remove(0, 1);
    while (context.endsWith(QLatin1Char('/')))
        context.chop(1);
    QString host = m_settings.host;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    QByteArray url = m_settings.https ? "https://" : "http://";
    // toAce answers an empty string for a host it cannot convert; the host is then used as
    // written.
    url += QUrl::toAce(host).isEmpty() ? host.toUtf8() : QUrl::toAce(host);
    url += ':' + QByteArray::number(m_settings.port) + '/';
    // Slashes inside the path stay as separators, while one in a class or method name is
    // percent-encoded.
    if (!context.isEmpty())
        url += QUrl::toPercentEncoding(context, "/") + '/';
    url += "rest/" + QUrl::toPercentEncoding(className) + '/' + QUrl::toPercentEncoding(method);
    return url;
}

DataSnapReply DataSnapClient::call(
    const QString &className, const QString &method, const QVariantList &in, bool atMostOnce) const
{
    const QByteArray body = EncodeDataSnapParameters(in);
    const Transfer t = post(m_settings, methodUrl(className, method), body, atMostOnce);
    if (t.code != CURLE_OK)
        return transportFailure(t, body.size(), m_settings);

    DataSnapReply reply;
    QString remoteError;
    QString formatError;
    if (DecodeDataSnapResult(t.body, &reply.values, &remoteError, &formatError)) {
        // A readable result counts only with status 200; with any other it becomes a communication
        // error.
        if (t.status == 200) {
            reply.ok = true;
            return reply;
        }
        formatError = QStringLiteral("HTTP status %1 with a result").arg(t.status);
    }
    // Decoding may have stopped halfway, so a failed reply is stripped of values already read.
    reply.values.clear();
    // No format error means the server sent its own refusal, which is passed on in its words
    // whatever the HTTP status.
    if (formatError.isEmpty()) {
        reply.error = remoteError;
        reply.failure = DataSnapFailure::Remote;
        return reply;
    }
    // The status says more than a parse error: an HTML page sent with 500 is reported as HTTP 500,
    // not as bad JSON. A status of 0 carries no information and keeps the format text.
    if (t.status != 200 && t.status != 0)
        formatError = QStringLiteral("the server answered HTTP %1").arg(t.status);
    reply.error = QStringLiteral("Communication error: %1 (%2.%3).").arg(formatError, className, method);
    // A server that answered before taking the body cannot have run the call.
    reply.failure = t.uploaded < body.size() ? DataSnapFailure::NotSent : DataSnapFailure::AfterSent;
    return reply;
}

// Makes a real call without parameters, so success shows that address, login and answer format all
// work. The returned value is not looked at.
bool DataSnapClient::probe(QString *error) const
{
    const DataSnapReply reply = call(QStringLiteral("DSAdmin"), QStringLiteral("GetPlatformName"), {});
    if (!reply.ok && error)
        *error = reply.error;
    return reply.ok;
}

} // namespace platform
