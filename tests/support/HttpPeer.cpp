/*
 * Runs a real HTTP or HTTPS server on a thread inside the test process. A constructor prepares the
 * server, for TLS after making certificates, and start() binds a port and launches the thread. A
 * request goes through serve(): recordOf() copies it into byte arrays, answerFor() logs it and
 * picks the scripted answer, and serve() then delays, resets or sends. The test's thread and the
 * server's threads share the log and the script under one mutex. The destructor wakes delayed
 * answers before it stops the server and joins the thread.
 */
#include "tests/support/HttpPeer.h"

#include "tests/support/PeerSocket.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <httplib.h>

#include <chrono>
#include <deque>
#include <map>
#include <thread>

namespace {

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string stdString(const QByteArray &data)
{
    return std::string(data.constData(), size_t(data.size()));
}

HttpPeerRequest recordOf(const httplib::Request &request)
{
    HttpPeerRequest record;
    record.method = bytes(request.method);
    record.target = bytes(request.target);
    // Only the first "?" divides the target: "/sms?uid=1&msg=a+b" gives path "/sms" and query
    // "uid=1&msg=a+b".
    const qsizetype question = record.target.indexOf('?');
    record.path = question < 0 ? record.target : record.target.left(question);
    record.query = question < 0 ? QByteArray() : record.target.mid(question + 1);
    if (!record.query.isEmpty()) {
        for (const QByteArray &pair : record.query.split('&')) {
            // A pair without "=" becomes a name with an empty value, so hasParam() still finds it.
            const qsizetype equals = pair.indexOf('=');
            const QByteArray name = equals < 0 ? pair : pair.left(equals);
            const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            // "+" turns into a space before the percent-decoding, so "a+b%2B" reads "a b+"; the
            // other order would lose the encoded plus. The inner QByteArray is a copy because
            // replace() changes its object.
            record.params.emplaceBack(QByteArray::fromPercentEncoding(QByteArray(name).replace('+', ' ')),
                QByteArray::fromPercentEncoding(QByteArray(value).replace('+', ' ')));
        }
    }
    for (const auto &[name, value] : request.headers)
        record.headers.emplaceBack(bytes(name), bytes(value));
    record.body = bytes(request.body);
    if (request.ssl) {
        // SSL_get1_peer_certificate hands over a reference of its own, which X509_free below gives
        // back.
        if (X509 *cert = SSL_get1_peer_certificate(request.ssl)) {
            char line[256] = {};
            X509_NAME_oneline(X509_get_subject_name(cert), line, sizeof line);
            record.clientCertSubject = QByteArray(line).mid(1); // "/CN=x" -> "CN=x"
            X509_free(cert);
        }
    }
    return record;
}

bool runOpenssl(const QStringList &args)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), args);
    // waitForFinished() is also false when openssl could not be started, so a machine without the
    // tool gets false here, as does a run longer than 30 seconds.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

// The peer's own certificate for 127.0.0.1 and, when asked, a client certificate in a
// PKCS#12 file; each self-signed, so each is its own authority. Their keys are elliptic-curve
// keys: made at once, where an RSA key takes a few tenths of a second of prime search.
const char *const EcCurve = "ec_paramgen_curve:prime256v1";

// Writes key.pem and cert.pem into dir and, with withClient, client-key.pem, client-cert.pem and
// client.p12. The TLS constructor and the file accessors of HttpPeer use these same names, so they
// must change together.
bool makeCertificates(const QDir &dir, bool withClient)
{
    const auto path = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    if (!runOpenssl(
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", EcCurve, "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", path("key.pem"), "-out", path("cert.pem")}))
        return false;
    if (!withClient)
        return true;
    // The PKCS#12 file is packed from the two PEM files of the first command, so it runs second
    // and only after success.
    return runOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", EcCurve, "-nodes", "-days", "1", "-subj",
               "/CN=merchant", "-keyout", path("client-key.pem"), "-out", path("client-cert.pem")})
        && runOpenssl({"pkcs12", "-export", "-in", path("client-cert.pem"), "-inkey", path("client-key.pem"), "-out",
            path("client.p12"), "-passout", "pass:" + HttpPeer::clientCertPassword()});
}

} // namespace

QByteArray HttpPeerRequest::header(const QByteArray &name) const
{
    for (const auto &[headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells an absent header from one sent empty, which header() returns alike.
bool HttpPeerRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray HttpPeerRequest::param(const QByteArray &name) const
{
    for (const auto &[paramName, value] : params) {
        if (paramName == name)
            return value;
    }
    return {};
}

// Tells an absent parameter from an empty one, which param() returns alike.
bool HttpPeerRequest::hasParam(const QByteArray &name) const
{
    for (const auto &entry : params) {
        if (entry.first == name)
            return true;
    }
    return false;
}

HttpPeerAnswer HttpPeerAnswer::text(const QByteArray &body, const QByteArray &contentType)
{
    HttpPeerAnswer answer;
    answer.body = body;
    answer.contentType = contentType;
    return answer;
}

HttpPeerAnswer HttpPeerAnswer::json(const QByteArray &body)
{
    return text(body, "application/json; charset=utf-8");
}

HttpPeerAnswer HttpPeerAnswer::error(int status, const QByteArray &body)
{
    HttpPeerAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

HttpPeerAnswer HttpPeerAnswer::redirect(const QByteArray &location, int status)
{
    HttpPeerAnswer answer;
    answer.status = status;
    answer.headers.emplaceBack("Location", location);
    return answer;
}

HttpPeerAnswer HttpPeerAnswer::connectionReset()
{
    HttpPeerAnswer answer;
    answer.reset = true;
    return answer;
}

// Works on a copy, so it can end a chain such as text("100").delayed(500), and the answer it is
// called on keeps its own delay.
HttpPeerAnswer HttpPeerAnswer::delayed(int ms) const
{
    HttpPeerAnswer answer = *this;
    answer.delayMs = ms;
    return answer;
}

struct HttpPeer::Private
{
    // Holds the key and certificate files, and removes them when the peer is destroyed.
    QTemporaryDir certDir;
    bool tls = false;
    bool ready = true;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Stays -1 until start() has bound a port, and isReady() reads it so.
    int port = -1;

    // Guards the members below it, which the test's thread and the server's threads both touch.
    mutable QMutex mutex;
    QList<HttpPeerRequest> requests;
    std::deque<HttpPeerAnswer> queue;
    std::map<QByteArray, HttpPeerAnswer> byPath;
    Handler handler;
    HttpPeerAnswer defaultAnswer;
    // Set when the peer goes away: a delayed answer still waiting is given up, so the
    // peer's end does not wait out a delay the client stopped waiting for long ago.
    bool stopping = false;
    QWaitCondition stopped;

    // Picks the answer by the order queue, path, handler, default. The request is logged first, so
    // one that is later delayed or reset is counted too.
    HttpPeerAnswer answerFor(const HttpPeerRequest &request)
    {
        QMutexLocker locker(&mutex);
        requests.append(request);
        // A queued answer goes to whichever request comes next, whatever its path, and is used up
        // by it.
        if (!queue.empty()) {
            HttpPeerAnswer answer = queue.front();
            queue.pop_front();
            return answer;
        }
        if (const auto found = byPath.find(request.path); found != byPath.end())
            return found->second;
        if (handler) {
            // The handler is copied and then called without the lock: it may call requests() or
            // enqueue() on this peer, which would deadlock on the mutex if it were still held.
            const Handler current = handler;
            locker.unlock();
            return current(request);
        }
        return defaultAnswer;
    }

    // Runs on a server thread. The delay comes first, so an answer with both a delay and a reset
    // waits and then drops the connection.
    void serve(const httplib::Request &request, httplib::Response &response)
    {
        const HttpPeerAnswer answer = answerFor(recordOf(request));
        if (answer.delayMs > 0) {
            QMutexLocker locker(&mutex);
            QDeadlineTimer until(answer.delayMs);
            // wait() releases the mutex while it sleeps, so other requests are still served. The
            // loop goes back to sleep after a wake-up that is neither the end of the delay nor the
            // peer's stopping.
            while (!stopping && !until.hasExpired())
                stopped.wait(&mutex, until);
            if (stopping)
                return;
        }
        if (answer.reset) {
            ResetPeerConnection(request.local_port, request.remote_port);
            return;
        }
        response.status = answer.status;
        for (const auto &[name, value] : answer.headers)
            response.set_header(stdString(name), stdString(value));
        response.set_content(stdString(answer.body), stdString(answer.contentType).c_str());
    }
};

HttpPeer::HttpPeer()
    : d(std::make_unique<Private>())
{
    d->server = std::make_unique<httplib::Server>();
    start();
}

HttpPeer::HttpPeer(HttpPeerTls tls)
    : d(std::make_unique<Private>())
{
    d->tls = true;
    const QDir dir(d->certDir.path());
    d->ready = makeCertificates(dir, tls.askClientCert);
    if (!d->ready) {
        // start() is not called on this path, so the port stays -1 and no thread exists. The plain
        // server is there because the destructor calls stop() on it without a null check.
        d->server = std::make_unique<httplib::Server>();
        return;
    }
    const QByteArray cert = dir.filePath(QStringLiteral("cert.pem")).toLocal8Bit();
    const QByteArray key = dir.filePath(QStringLiteral("key.pem")).toLocal8Bit();
    const QByteArray clientCa = dir.filePath(QStringLiteral("client-cert.pem")).toLocal8Bit();
    const bool askClient = tls.askClientCert;
    // The paths are captured by value as byte arrays, since OpenSSL takes them as char pointers. A
    // false return leaves the server invalid, which is_valid() reports below.
    d->server = std::make_unique<httplib::SSLServer>([=](SSL_CTX &ctx) {
        if (SSL_CTX_use_certificate_chain_file(&ctx, cert.constData()) != 1
            || SSL_CTX_use_PrivateKey_file(&ctx, key.constData(), SSL_FILETYPE_PEM) != 1)
            return false;
        if (askClient) {
            // Asked, not demanded: the same host serves calls with and without it.
            if (SSL_CTX_load_verify_locations(&ctx, clientCa.constData(), nullptr) != 1)
                return false;
            // SSL_VERIFY_PEER without the fail-if-none flag lets a client with no certificate
            // through, while one that does not verify against client-cert.pem fails the handshake.
            SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER, nullptr);
        }
        return true;
    });
    d->ready = d->server->is_valid();
    start();
}

// Sends the listed methods on any path to serve(), then binds and starts listening. It needs
// d->server to be set.
void HttpPeer::start()
{
    const auto serve
        = [this](const httplib::Request &request, httplib::Response &response) { d->serve(request, response); };
    const std::string any = ".*";
    httplib::Server &server = *d->server;
    server.Get(any, serve);
    server.Post(any, serve);
    server.Put(any, serve);
    server.Patch(any, serve);
    server.Delete(any, serve);
    server.Options(any, serve);
    // In seconds: an idle kept-alive connection is let go soon.
    server.set_keep_alive_timeout(1);
    // Bound here and not on the thread, so port() and url() are valid once the constructor
    // returns.
    d->port = server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server->listen_after_bind(); });
    // Waits until the listening loop runs. After a failed bind the port is not positive and the
    // wait is skipped, as the server might never run.
    while (d->port > 0 && !server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpPeer::~HttpPeer()
{
    {
        // stopping is set under the mutex, so a delayed answer cannot miss the wake-up between its
        // test and its wait. This has to come before join(), which would otherwise last as long as
        // the delay.
        QMutexLocker locker(&d->mutex);
        d->stopping = true;
        d->stopped.wakeAll();
    }
    d->server->stop();
    // Not joinable when the certificates could not be made, because then no thread was started.
    if (d->thread.joinable())
        d->thread.join();
}

int HttpPeer::port() const
{
    return d->port;
}

bool HttpPeer::isReady() const
{
    return d->ready && d->port > 0;
}

QString HttpPeer::certFile() const
{
    return d->tls ? QDir(d->certDir.path()).filePath(QStringLiteral("cert.pem")) : QString();
}

// The path is given for any TLS peer, but the file is made only with askClientCert.
QString HttpPeer::clientCertFile() const
{
    return d->tls ? QDir(d->certDir.path()).filePath(QStringLiteral("client.p12")) : QString();
}

// pathAndQuery is put in last, so a percent sequence in it, such as "%20", is not taken for a
// place marker by a later arg().
QString HttpPeer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(d->tls ? QLatin1String("https") : QLatin1String("http"))
        .arg(d->port)
        .arg(pathAndQuery);
}

void HttpPeer::enqueue(const HttpPeerAnswer &answer)
{
    QMutexLocker locker(&d->mutex);
    d->queue.push_back(answer);
}

// path is compared with the request's path as sent, so it is given percent-encoded and without a
// query. A second call for the same path replaces the first answer.
void HttpPeer::answerPath(const QByteArray &path, const HttpPeerAnswer &answer)
{
    QMutexLocker locker(&d->mutex);
    d->byPath[path] = answer;
}

void HttpPeer::setHandler(Handler handler)
{
    QMutexLocker locker(&d->mutex);
    d->handler = std::move(handler);
}

void HttpPeer::setDefaultAnswer(const HttpPeerAnswer &answer)
{
    QMutexLocker locker(&d->mutex);
    d->defaultAnswer = answer;
}

QList<HttpPeerRequest> HttpPeer::requests() const
{
    QMutexLocker locker(&d->mutex);
    return d->requests;
}

int HttpPeer::requestCount() const
{
    QMutexLocker locker(&d->mutex);
    return int(d->requests.size());
}

HttpPeerRequest HttpPeer::lastRequest() const
{
    QMutexLocker locker(&d->mutex);
    return d->requests.isEmpty() ? HttpPeerRequest() : d->requests.last();
}

// Empties the log only; queued answers, path answers and the handler stay.
void HttpPeer::clearRequests()
{
    QMutexLocker locker(&d->mutex);
    d->requests.clear();
}
