#include "tests/support/HttpPeer.h"

#include "tests/support/PeerSocket.h"

#include <QMutex>
#include <QMutexLocker>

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
    const qsizetype question = record.target.indexOf('?');
    record.path = question < 0 ? record.target : record.target.left(question);
    record.query = question < 0 ? QByteArray() : record.target.mid(question + 1);
    if (!record.query.isEmpty()) {
        for (const QByteArray &pair : record.query.split('&')) {
            const qsizetype equals = pair.indexOf('=');
            const QByteArray name = equals < 0 ? pair : pair.left(equals);
            const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            record.params.emplaceBack(QByteArray::fromPercentEncoding(QByteArray(name).replace('+', ' ')),
                QByteArray::fromPercentEncoding(QByteArray(value).replace('+', ' ')));
        }
    }
    for (const auto &[name, value] : request.headers)
        record.headers.emplaceBack(bytes(name), bytes(value));
    record.body = bytes(request.body);
    return record;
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

HttpPeerAnswer HttpPeerAnswer::delayed(int ms) const
{
    HttpPeerAnswer answer = *this;
    answer.delayMs = ms;
    return answer;
}

struct HttpPeer::Private
{
    httplib::Server server;
    std::thread thread;
    int port = -1;

    mutable QMutex mutex;
    QList<HttpPeerRequest> requests;
    std::deque<HttpPeerAnswer> queue;
    std::map<QByteArray, HttpPeerAnswer> byPath;
    Handler handler;
    HttpPeerAnswer defaultAnswer;

    HttpPeerAnswer answerFor(const HttpPeerRequest &request)
    {
        QMutexLocker locker(&mutex);
        requests.append(request);
        if (!queue.empty()) {
            HttpPeerAnswer answer = queue.front();
            queue.pop_front();
            return answer;
        }
        if (const auto found = byPath.find(request.path); found != byPath.end())
            return found->second;
        if (handler) {
            const Handler current = handler;
            locker.unlock();
            return current(request);
        }
        return defaultAnswer;
    }

    void serve(const httplib::Request &request, httplib::Response &response)
    {
        const HttpPeerAnswer answer = answerFor(recordOf(request));
        if (answer.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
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
    const auto serve
        = [this](const httplib::Request &request, httplib::Response &response) { d->serve(request, response); };
    const std::string any = ".*";
    d->server.Get(any, serve);
    d->server.Post(any, serve);
    d->server.Put(any, serve);
    d->server.Patch(any, serve);
    d->server.Delete(any, serve);
    d->server.Options(any, serve);
    d->server.set_keep_alive_timeout(1);
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (d->port > 0 && !d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpPeer::~HttpPeer()
{
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

int HttpPeer::port() const
{
    return d->port;
}

QString HttpPeer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(pathAndQuery);
}

void HttpPeer::enqueue(const HttpPeerAnswer &answer)
{
    QMutexLocker locker(&d->mutex);
    d->queue.push_back(answer);
}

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

void HttpPeer::clearRequests()
{
    QMutexLocker locker(&d->mutex);
    d->requests.clear();
}
