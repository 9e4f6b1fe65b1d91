#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP(S) request. Every request runs on a fresh libcurl easy handle that is
// released afterwards; nothing is kept between requests (no cookies, no connection).
struct HttpRequest
{
    QByteArray method = "GET";
    QByteArray url; // sent as given: callers encode what needs encoding
    HttpHeaders headers;
    QByteArray body; // sent only when not empty
    bool followRedirects = false;
    int connectTimeoutMs = 15000;
    // The request blocks the one user-interface thread: a peer that accepts and
    // never answers must not freeze the program for good.
    int timeoutMs = 60000;
    QString caFile; // empty: the system's certificate store
    // A TLS client certificate the peer asks for (a merchant's API certificate):
    // PKCS#12 when the file name ends in .p12 or .pfx, else PEM holding certificate and
    // key. The password opens the file or its key; it is never logged.
    QString clientCertFile;
    QString clientCertPassword;
};

struct HttpReply
{
    bool ok = false; // the transfer completed and the final status is 2xx
    int status = 0; // 0 when no answer arrived
    QByteArray statusLine; // "HTTP/1.1 500 Internal Server Error"
    HttpHeaders headers; // of the final answer; names as the peer wrote them
    QByteArray body;
    QString errorText; // empty when ok
    // The request failed before any byte of it left the machine (the connection, or for
    // https its TLS handshake, never completed): the peer cannot have acted on it.
    // False whenever that is not certain.
    bool neverSent = false;

    // The first header of that name (compared without regard to letter case).
    QByteArray header(const QByteArray &name) const;
    // The body as text in the charset the Content-Type header names; fallback when it names none.
    QString bodyText(const char *fallbackCharset = "UTF-8") const;
};

// Runs the request and blocks until the answer or the failure. Only http and https
// are allowed (also for redirects), certificates and host names are verified, and
// proxies from the environment are not used. A 3xx answer that is not followed and
// any 4xx/5xx answer count as failure; errorText is then the status line.
HttpReply HttpSend(const HttpRequest &request);

} // namespace platform
