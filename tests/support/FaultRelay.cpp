#include "tests/support/FaultRelay.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

    mutable QMutex mutex;
    QList<QByteArray> markers; // armed, in the order queued
    int resets = 0;

    // The quiet host and the slow line.
    struct SlowPass
    {
        QByteArray marker;
        int chunkBytes = 1;
        int intervalMs = 0;
    };
    std::atomic<bool> quiet {false};
    QList<QByteArray> holdMarkers;
    QList<SlowPass> slowPasses;

    void acceptLoop();
    void relay(int client);
    // The armed marker the client's bytes (with the tail of the previous read) carry; taken out.
    bool takeMarker(const QByteArray &seen);
    // The same for the hold and slow markers.
    void takeHoldMarker(const QByteArray &seen);
    bool takeSlowPass(const QByteArray &seen, SlowPass *pass);
};

namespace {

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

} // namespace

void FaultRelay::Private::takeHoldMarker(const QByteArray &seen)
{
    QMutexLocker lock(&mutex);
    for (int i = 0; i < holdMarkers.size(); ++i) {
        if (carries(seen, holdMarkers[i])) {
            holdMarkers.removeAt(i);
            quiet = true;
            return;
        }
    }
}

bool FaultRelay::Private::takeSlowPass(const QByteArray &seen, SlowPass *pass)
{
    QMutexLocker lock(&mutex);
    for (int i = 0; i < slowPasses.size(); ++i) {
        if (carries(seen, slowPasses[i].marker)) {
            *pass = slowPasses.takeAt(i);
            return true;
        }
    }
    return false;
}

bool FaultRelay::Private::takeMarker(const QByteArray &seen)
{
    QMutexLocker lock(&mutex);
    for (int i = 0; i < markers.size(); ++i) {
        if (seen.contains(markers[i]) || seen.contains(utf16le(markers[i]))) {
            markers.removeAt(i);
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
    QByteArray tail; // the end of the client's last read, so that a marker split over two reads is found
    bool dropAnswer = false;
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
            const QByteArray seen = tail + QByteArray(buffer, qsizetype(n));
            if (!dropAnswer && takeMarker(seen))
                dropAnswer = true;
            slowAnswer = slowAnswer || takeSlowPass(seen, &slow);
            tail = seen.right(256);
            if (!sendAll(server, buffer, n))
                break;
            // Marked after the bytes went on: the server has the call, its answer stays away.
            takeHoldMarker(seen);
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
                }
                resetSocket(client);
                ::close(server);
                return;
            }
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
    d->markers.append(marker);
}

int FaultRelay::resets() const
{
    QMutexLocker lock(&d->mutex);
    return d->resets;
}

void FaultRelay::holdAnswersAfter(const QByteArray &marker)
{
    QMutexLocker lock(&d->mutex);
    d->holdMarkers.append(marker);
}

void FaultRelay::answerAgain()
{
    d->quiet = false;
}

bool FaultRelay::holding() const
{
    return d->quiet;
}

void FaultRelay::passSlowlyAfter(const QByteArray &marker, int chunkBytes, int intervalMs)
{
    QMutexLocker lock(&d->mutex);
    d->slowPasses.append({marker, chunkBytes, intervalMs});
}
