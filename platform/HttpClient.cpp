#include "platform/HttpClient.h"

#include "platform/CurlEasy.h"

#include <QStringDecoder>

namespace platform {

namespace {

// libcurl hands every header line of every answer, redirects included: a status
// line starts a new answer, so only the final answer's headers are kept.
size_t receiveHeader(char *data, size_t size, size_t count, void *userData)
{
    auto *reply = static_cast<HttpReply *>(userData);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        reply->statusLine = line;
        reply->headers.clear();
        reply->body.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        reply->headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return size * count;
}

void setOptions(CurlEasy &easy, const HttpRequest &request, HttpReply *reply)
{
    easy.setTarget({request.url, request.connectTimeoutMs, request.timeoutMs, request.caFile});
    easy.setOption(CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    easy.setOption(CURLOPT_MAXREDIRS, 10L);
    if (request.method == "POST") {
        easy.setOption(CURLOPT_POST, 1L);
    } else if (request.method == "HEAD") {
        easy.setOption(CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET" || !request.body.isEmpty()) {
        easy.setOption(CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
    if (request.method == "POST" || !request.body.isEmpty()) {
        easy.setOption(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        easy.setOption(CURLOPT_POSTFIELDS, request.body.constData());
    }
    for (const auto &[name, value] : request.headers)
        easy.addHeader(name + ": " + value);
    if (!request.clientCertFile.isEmpty())
        easy.setClientCertificate(request.clientCertFile, request.clientCertPassword);
    easy.receiveBodyInto(&reply->body);
    easy.setOption(CURLOPT_HEADERFUNCTION, receiveHeader);
    easy.setOption(CURLOPT_HEADERDATA, reply);
}

QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset="))
            return item.mid(8).trimmed().replace('"', "");
    }
    return {};
}

// Whether a failed transfer sent nothing: a failure of the connection phase while the
// connection never completed (for https the TLS handshake, which ends only after the
// TCP connection). libcurl writes the request only over a finished connection: no
// request sets TLS early data or TCP Fast Open, and none reuses a connection. Anything
// that may have answered (a status, a redirect) counts as sent.
bool failedBeforeSending(const CurlEasy &easy, const QByteArray &url, CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CIPHER:
        break;
    default:
        return false;
    }
    long redirects = 0;
    if (easy.status() != 0 || easy.info(CURLINFO_REDIRECT_COUNT, &redirects) != CURLE_OK || redirects != 0)
        return false;
    // Taken for https only when it surely is: plain http is held to the stricter test.
    const char *scheme = nullptr;
    const bool https = easy.info(CURLINFO_SCHEME, &scheme) == CURLE_OK && scheme
        ? qstricmp(scheme, "https") == 0
        : url.trimmed().toLower().startsWith("https:");
    curl_off_t connected = -1;
    if (easy.info(https ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &connected) != CURLE_OK)
        return false;
    return connected == 0;
}

} // namespace

QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const auto &[headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString HttpReply::bodyText(const char *fallbackCharset) const
{
    const QByteArray charset = charsetOf(header("Content-Type"));
    QStringDecoder decoder(charset.isEmpty() ? fallbackCharset : charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(fallbackCharset);
    if (!decoder.isValid())
        return QString::fromUtf8(body);
    return decoder.decode(body);
}

HttpReply HttpSend(const HttpRequest &request)
{
    HttpReply reply;
    CurlEasy easy;
    if (!easy.isValid()) {
        reply.errorText = easy.errorText(CURLE_FAILED_INIT);
        reply.neverSent = true;
        return reply;
    }
    setOptions(easy, request, &reply);
    const CURLcode code = easy.perform();
    reply.status = easy.status();
    if (code != CURLE_OK) {
        reply.errorText = easy.errorText(code);
        reply.neverSent = failedBeforeSending(easy, request.url, code);
        return reply;
    }
    reply.ok = reply.status >= 200 && reply.status < 300;
    if (!reply.ok)
        reply.errorText = reply.statusLine.isEmpty() ? QStringLiteral("HTTP status %1").arg(reply.status)
                                                     : QString::fromLatin1(reply.statusLine);
    return reply;
}

} // namespace platform
