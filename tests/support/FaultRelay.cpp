#include "tests/support/FaultRelay.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <thread>

namespace {

constexpr int kPollMs = 50;

QByteArray utf16le(const QByteArray &ascii)
{
    QByteArray out;
    for (char c : ascii)
        out.append(c).append('\0');
    return out;
}

int listenOnFreePort(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Closes with linger 0: the other side sees a TCP reset, not an orderly end.
void resetSocket(int fd)
{
    const linger abortive {1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(fd);
}

} // namespace

struct FaultRelay::Private
{
    int targetPort = 0;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping {false};
    std::thread acceptor;
    std::list<std::thread> connections;

    struct Armed
    {
        QByteArray marker;
        quint64 serial; // the arming's number: bytes read at an earlier number came before it
    };
    // Bytes the program sent, with the arming number current when the relay read them.
    struct Chunk
    {
        quint64 serial;
        QByteArray bytes;
    };

    mutable QMutex mutex;
    QList<Armed> markers; // armed, in the order queued
    quint64 armings = 0;
    int resets = 0;
    QList<QByteArray> drops; // the marker of each dropped answer, in order

    // The quiet host and the slow line.
    struct SlowPass
    {
        QByteArray marker;
        quint64 serial = 0;
        int chunkBytes = 1;
        int intervalMs = 0;
    };
    std::atomic<bool> quiet {false};
    std::atomic<int> answerDelayMs {0};
    QList<Armed> holdMarkers;
    QList<SlowPass> slowPasses;

    void acceptLoop();
    void relay(int client);
    // The armed marker that the client's newest bytes, with the tail of its earlier reads
    // that came after the marker was armed, carry: taken out, and the connection's answer is
    // to be dropped for it.
    bool takeMarker(const std::deque<Chunk> &tail, const QByteArray &bytes, QByteArray *marker);
    // The same for the hold and slow markers: only bytes read after each was armed count.
    bool takeHoldMarker(const std::deque<Chunk> &tail, const QByteArray &bytes);
    bool takeSlowPass(const std::deque<Chunk> &tail, const QByteArray &bytes, SlowPass *pass);
};

namespace {

constexpr qsizetype kTailBytes = 256;

// Keeps the last kTailBytes of what the client sent, chunk by chunk.
void keepTail(std::deque<FaultRelay::Private::Chunk> &tail, FaultRelay::Private::Chunk chunk)
{
    tail.push_back(std::move(chunk));
    qsizetype size = 0;
    for (const auto &c : tail)
        size += c.bytes.size();
    while (size - tail.front().bytes.size() >= kTailBytes) {
        size -= tail.front().bytes.size();
        tail.pop_front();
    }
}

bool carries(const QByteArray &seen, const QByteArray &marker)
{
    return seen.contains(marker) || seen.contains(utf16le(marker));
}

// The server's bytes to the program in pieces, a pause after each.
bool sendSlowly(int fd, const char *data, ssize_t size, int chunkBytes, int intervalMs)
{
    while (size > 0) {
        const ssize_t n = std::min<ssize_t>(size, std::max(1, chunkBytes));
        if (!sendAll(fd, data, n))
            return false;
        data += n;
        size -= n;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    return true;
}

// The client's bytes read since the arming numbered serial: the kept tail's later chunks, then the newest.
QByteArray sentSince(const std::deque<FaultRelay::Private::Chunk> &tail, const QByteArray &bytes, quint64 serial)
{
    QByteArray seen;
    for (const auto &c : tail) {
        if (c.serial >= serial)
            seen += c.bytes;
    }
    return seen + bytes;
}

} // namespace

bool FaultRelay::Private::takeHoldMarker(const std::deque<Chunk> &tail, const QByteArray &bytes)
{
    QMutexLocker lock(&mutex);
    for (int i = 0; i < holdMarkers.size(); ++i) {
        if (carries(sentSince(tail, bytes, holdMarkers[i].serial), holdMarkers[i].marker)) {
            holdMarkers.removeAt(i);
            return true;
        }
    }
    return false;
}

bool FaultRelay::Private::takeSlowPass(const std::deque<Chunk> &tail, const QByteArray &bytes, SlowPass *pass)
{
    QMutexLocker lock(&mutex);
    for (int i = 0; i < slowPasses.size(); ++i) {
        if (carries(sentSince(tail, bytes, slowPasses[i].serial), slowPasses[i].marker)) {
            *pass = slowPasses.takeAt(i);
            return true;
        }
    }
    return false;
}

bool FaultRelay::Private::takeMarker(const std::deque<Chunk> &tail, const QByteArray &bytes, QByteArray *marker)
{
    QMutexLocker lock(&mutex);
    for (int i = 0; i < markers.size(); ++i) {
        if (carries(sentSince(tail, bytes, markers[i].serial), markers[i].marker)) {
            *marker = markers.takeAt(i).marker;
            return true;
        }
    }
    return false;
}

void FaultRelay::Private::acceptLoop()
{
    while (!stopping) {
        pollfd p {listenFd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int client = ::accept(listenFd, nullptr, nullptr);
        if (client < 0)
            continue;
        connections.emplace_back([this, client] { relay(client); });
    }
}

void FaultRelay::Private::relay(int client)
{
    const int server = connectTo(targetPort);
    if (server < 0) {
        resetSocket(client);
        return;
    }
    // The end of the client's last reads, so that a marker split over two reads is found.
    std::deque<Chunk> tail;
    bool dropAnswer = false;
    QByteArray droppedFor;
    SlowPass slow;
    bool slowAnswer = false;
    char buffer[65536];
    while (!stopping) {
        if (quiet) {
            // The host is away: the bytes wait in the sockets, nothing is closed.
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, kPollMs) <= 0)
            continue;
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            const QByteArray bytes(buffer, qsizetype(n));
            quint64 serial = 0;
            {
                QMutexLocker lock(&mutex);
                serial = armings;
            }
            if (!dropAnswer && takeMarker(tail, bytes, &droppedFor))
                dropAnswer = true;
            slowAnswer = slowAnswer || takeSlowPass(tail, bytes, &slow);
            const bool hold = takeHoldMarker(tail, bytes);
            keepTail(tail, {serial, bytes});
            if (!sendAll(server, buffer, n))
                break;
            // Quiet only after the bytes went on: the server has the call, its answer stays away.
            if (hold)
                quiet = true;
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            if (dropAnswer) {
                // The server has run the call and begun its answer: the program never sees it.
                // Counted first: the program may read the reset before this thread goes on.
                {
                    QMutexLocker lock(&mutex);
                    ++resets;
                    drops.append(droppedFor);
                }
                resetSocket(client);
                ::close(server);
                return;
            }
            if (const int delay = answerDelayMs; delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            if (slowAnswer ? !sendSlowly(client, buffer, n, slow.chunkBytes, slow.intervalMs)
                           : !sendAll(client, buffer, n))
                break;
        }
    }
    ::close(client);
    ::close(server);
}

FaultRelay::FaultRelay(int targetPort)
    : d(std::make_unique<Private>())
{
    d->targetPort = targetPort;
    d->listenFd = listenOnFreePort(&d->port);
    if (d->listenFd >= 0)
        d->acceptor = std::thread([this] { d->acceptLoop(); });
}

FaultRelay::~FaultRelay()
{
    d->stopping = true;
    if (d->acceptor.joinable())
        d->acceptor.join();
    for (std::thread &t : d->connections)
        t.join();
    if (d->listenFd >= 0)
        ::close(d->listenFd);
}

int FaultRelay::port() const
{
    return d->port;
}

void FaultRelay::resetAfter(const QByteArray &marker)
{
    QMutexLocker lock(&d->mutex);
    d->markers.append({marker, ++d->armings});
}

int FaultRelay::resets() const
{
    QMutexLocker lock(&d->mutex);
    return d->resets;
}

int FaultRelay::dropped(const QByteArray &marker) const
{
    QMutexLocker lock(&d->mutex);
    return int(d->drops.count(marker));
}

int FaultRelay::armed() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->markers.size());
}

void FaultRelay::disarm()
{
    QMutexLocker lock(&d->mutex);
    d->markers.clear();
    d->holdMarkers.clear();
}

void FaultRelay::holdAnswersAfter(const QByteArray &marker)
{
    QMutexLocker lock(&d->mutex);
    d->holdMarkers.append({marker, ++d->armings});
}

void FaultRelay::answerAgain()
{
    d->quiet = false;
}

bool FaultRelay::holding() const
{
    return d->quiet;
}

void FaultRelay::delayAnswers(int ms)
{
    d->answerDelayMs = std::max(0, ms);
}

void FaultRelay::passSlowlyAfter(const QByteArray &marker, int chunkBytes, int intervalMs)
{
    QMutexLocker lock(&d->mutex);
    d->slowPasses.append({marker, ++d->armings, chunkBytes, intervalMs});
}
