#include "platform/HttpClient.h"

#include <QStringDecoder>

#include <curl/curl.h>

namespace platform {

namespace {

struct Transfer
{
    HttpReply *reply;
    bool inHeaders = true;
};

size_t receiveBody(char *data, size_t size, size_t count, void *userData)
{
    auto *transfer = static_cast<Transfer *>(userData);
    transfer->reply->body.append(data, qsizetype(size * count));
    return size * count;
}

// libcurl hands every header line of every answer, redirects included: a status
// line starts a new answer, so only the final answer's headers are kept.
size_t receiveHeader(char *data, size_t size, size_t count, void *userData)
{
    auto *transfer = static_cast<Transfer *>(userData);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        transfer->reply->statusLine = line;
        transfer->reply->headers.clear();
        transfer->reply->body.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        transfer->reply->headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return size * count;
}

curl_slist *makeHeaderList(const HttpHeaders &headers)
{
    curl_slist *list = nullptr;
    for (const auto &[name, value] : headers)
        list = curl_slist_append(list, QByteArray(name + ": " + value).constData());
    return list;
}

void setOptions(CURL *curl, const HttpRequest &request, curl_slist *headerList, Transfer *transfer, char *errorBuffer)
{
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.toLocal8Bit().constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET" || !request.body.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
    if (request.method == "POST" || !request.body.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    }
    if (headerList)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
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
    CURL *curl = curl_easy_init();
    if (!curl) {
        reply.errorText = QStringLiteral("HTTP client could not be created");
        return reply;
    }
    Transfer transfer {&reply};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist *headerList = makeHeaderList(request.headers);
    setOptions(curl, request, headerList, &transfer, errorBuffer);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    reply.status = int(status);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);

    if (code != CURLE_OK) {
        reply.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        return reply;
    }
    reply.ok = reply.status >= 200 && reply.status < 300;
    if (!reply.ok)
        reply.errorText = reply.statusLine.isEmpty() ? QStringLiteral("HTTP status %1").arg(reply.status)
                                                     : QString::fromLatin1(reply.statusLine);
    return reply;
}

} // namespace platform
