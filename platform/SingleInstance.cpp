#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// The restore request is a plain local (AF_UNIX) stream socket and a notifier in the
// event loop: the guard needs nothing more, and the program does not load the network
// library at start for it.
const QByteArray restoreRequest = QByteArrayLiteral("RESTORE\n");
const QByteArray restoreDone = QByteArrayLiteral("OK\n");

enum class GuardState { Closed, Inactive, Holder, Second };

struct Guard
{
    GuardState state = GuardState::Closed;
    int lockFd = -1;
    QString socketPath;
    int serverFd = -1;
    QSocketNotifier *server = nullptr;
    std::function<void()> observer;
};

Guard &guard()
{
    static Guard g;
    return g;
}

QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// The socket's address, or false when the path does not fit one.
bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Waits until fd is ready for events; false on timeout or error.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd entry {fd, events, 0};
    int ready;
    do
        ready = ::poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready == 1 && (entry.revents & events);
}

// One request on an accepted connection: read up to a line, act on it, answer and hang up.
class Connection : public QObject
{
public:
    Connection(int fd, QObject *parent)
        : QObject(parent)
        , m_fd(fd)
        , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    {
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readRequest(); });
    }
    ~Connection() override { ::close(m_fd); }

private:
    void readRequest()
    {
        char chunk[256];
        const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0) { // the asking copy hung up before a whole line
            finish();
            return;
        }
        m_line.append(chunk, int(got));
        const qsizetype end = m_line.indexOf('\n');
        if (end < 0)
            return;
        if (m_line.left(end + 1) == restoreRequest) {
            RestoreApplicationWindows();
            if (guard().observer)
                guard().observer();
        }
        (void)::send(m_fd, restoreDone.constData(), size_t(restoreDone.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        finish();
    }

    void finish()
    {
        m_notifier->setEnabled(false);
        deleteLater();
    }

    int m_fd;
    QSocketNotifier *m_notifier;
    QByteArray m_line;
};

void acceptConnections()
{
    Guard &g = guard();
    for (;;) {
        const int fd = ::accept4(g.serverFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        new Connection(fd, g.server);
    }
}

void startListening()
{
    Guard &g = guard();
    sockaddr_un address;
    if (!socketAddress(g.socketPath, &address))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // A copy that was killed leaves its socket file behind; we hold the lock, so
    // nobody else can be listening on it.
    ::unlink(address.sun_path);
    // Only this user may ask for a restore (connecting needs write access to the file).
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return;
    }
    g.serverFd = fd;
    g.server = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(g.server, &QSocketNotifier::activated, g.server, [] { acceptConnections(); });
}

void askFirstCopyToRestore()
{
    sockaddr_un address;
    if (!socketAddress(guard().socketPath, &address))
        return;
    // The first copy may hold the lock but not listen yet (it is starting up).
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        if (!connected && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, 500)) {
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (connected) {
            if (waitFor(fd, POLLOUT, 1000))
                (void)::send(fd, restoreRequest.constData(), size_t(restoreRequest.size()), MSG_NOSIGNAL);
            if (waitFor(fd, POLLIN, 2000)) {
                char answer[16];
                (void)::read(fd, answer, sizeof answer);
            }
            ::close(fd);
            return;
        }
        ::close(fd);
        ::usleep(100 * 1000);
    }
}

} // namespace

void OpenInstanceBlock()
{
    Guard &g = guard();
    if (g.state != GuardState::Closed)
        return;
    g.state = GuardState::Inactive;
    const QString folder = runtimeFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString base = folder + QLatin1Char('/') + QLatin1String(InstanceName);
    const QByteArray lockPath = QFile::encodeName(base + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    g.socketPath = base;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        g.lockFd = fd;
        g.state = GuardState::Holder;
        return;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        g.state = GuardState::Second;
}

bool AlreadyRunning()
{
    Guard &g = guard();
    switch (g.state) {
    case GuardState::Holder:
        if (!g.server)
            startListening();
        return false;
    case GuardState::Second:
        // The lock is held by a live process, so that copy runs even when it does
        // not answer: starting a second one is what the guard is for.
        askFirstCopyToRestore();
        return true;
    case GuardState::Closed:
    case GuardState::Inactive:
        return false;
    }
    return false;
}

void CloseInstanceBlock()
{
    Guard &g = guard();
    if (g.server) {
        delete g.server; // its open connections with it
        g.server = nullptr;
    }
    if (g.serverFd >= 0) {
        ::close(g.serverFd);
        g.serverFd = -1;
        ::unlink(QFile::encodeName(g.socketPath).constData());
    }
    if (g.lockFd >= 0) {
        ::close(g.lockFd);
        g.lockFd = -1;
    }
    g.state = GuardState::Closed;
}

void RestoreApplicationWindows()
{
    QWidget *first = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        if (!window->isVisible() && !window->isMinimized())
            continue;
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        if (!first)
            first = window;
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    } else if (first) {
        first->activateWindow();
    }
}

void SetInstanceRestoreObserver(std::function<void()> observer)
{
    guard().observer = std::move(observer);
}

} // namespace platform
