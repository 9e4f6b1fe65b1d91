#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

// A web service stand-in on 127.0.0.1 (a random free port) for the payment, SMS,
// notice and cloud-service tests. It records every request and answers from a
// script: one-shot answers in order, then per-path answers, then a handler, then
// the default answer (200 with an empty body unless set).
//
//     HttpPeer peer;
//     peer.enqueue(HttpPeerAnswer::text("100"));
//     HttpGetForm(peer.url("/sms?uid=1"), reply);
//     EXPECT_EQ(peer.requests().at(0).param("uid"), "1");
//
// Requests are answered on the peer's own threads; the accessors copy under a lock,
// so a test reads them safely once its (blocking) call has returned.

using HttpPeerHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpPeerRequest
{
    QByteArray method;
    QByteArray target; // as sent: path and query, still percent-encoded
    QByteArray path; // the part of target before "?", still percent-encoded
    QByteArray query; // the part of target after "?", still percent-encoded
    QList<QPair<QByteArray, QByteArray>> params; // the query decoded into bytes, in order
    HttpPeerHeaders headers;
    QByteArray body;
    // The subject of the TLS client certificate presented ("CN=merchant"); empty when none.
    QByteArray clientCertSubject;

    // The first header of that name, letter case ignored; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The first decoded query parameter of that name (exact case); empty when absent.
    QByteArray param(const QByteArray &name) const;
    bool hasParam(const QByteArray &name) const;
};

struct HttpPeerAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
    HttpPeerHeaders headers;
    int delayMs = 0; // wait this long before answering
    bool reset = false; // drop the connection with a TCP reset instead of answering

    static HttpPeerAnswer text(const QByteArray &body, const QByteArray &contentType = "text/plain; charset=utf-8");
    static HttpPeerAnswer json(const QByteArray &body);
    static HttpPeerAnswer error(int status, const QByteArray &body = {});
    static HttpPeerAnswer redirect(const QByteArray &location, int status = 302);
    static HttpPeerAnswer connectionReset();
    HttpPeerAnswer delayed(int ms) const;
};

// How an HTTPS peer is set up (HttpPeer(HttpPeerTls)).
struct HttpPeerTls
{
    // The peer asks for a client certificate and accepts clientCertFile() (a client
    // without one still gets through; one with another certificate does not).
    bool askClientCert = false;
};

class HttpPeer
{
public:
    using Handler = std::function<HttpPeerAnswer(const HttpPeerRequest &)>;

    // Plain HTTP.
    HttpPeer();
    // HTTPS with a certificate for 127.0.0.1 alone, signed by itself and made by the
    // openssl command line: a client trusts it only by naming certFile() as its
    // authority. isReady() is false when no certificate could be made.
    explicit HttpPeer(HttpPeerTls tls);
    ~HttpPeer();
    HttpPeer(const HttpPeer &) = delete;
    HttpPeer &operator=(const HttpPeer &) = delete;

    int port() const;
    bool isReady() const;
    // The peer's certificate (HTTPS only, else empty).
    QString certFile() const;
    // A client certificate the peer accepts (askClientCert): PKCS#12 opened by
    // clientCertPassword().
    QString clientCertFile() const;
    static QString clientCertPassword() { return QStringLiteral("peer-pass"); }
    // "http://127.0.0.1:<port>" (https for a TLS peer) + pathAndQuery (which should start with "/").
    QString url(const QString &pathAndQuery = QStringLiteral("/")) const;

    void enqueue(const HttpPeerAnswer &answer);
    void answerPath(const QByteArray &path, const HttpPeerAnswer &answer);
    void setHandler(Handler handler);
    void setDefaultAnswer(const HttpPeerAnswer &answer);

    QList<HttpPeerRequest> requests() const;
    int requestCount() const;
    HttpPeerRequest lastRequest() const; // an empty request when none arrived
    void clearRequests();

private:
    void start();

    struct Private;
    std::unique_ptr<Private> d;
};
