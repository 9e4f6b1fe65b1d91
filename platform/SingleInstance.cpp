#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray restoreRequest = QByteArrayLiteral("RESTORE\n");
const QByteArray restoreDone = QByteArrayLiteral("OK\n");

enum class GuardState { Closed, Inactive, Holder, Second };

struct Guard
{
    GuardState state = GuardState::Closed;
    int lockFd = -1;
    QString socketPath;
    QLocalServer *server = nullptr;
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

void answerRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine())
        return;
    const QByteArray line = socket->readLine();
    if (line == restoreRequest) {
        RestoreApplicationWindows();
        if (guard().observer)
            guard().observer();
    }
    socket->write(restoreDone);
    socket->disconnectFromServer();
}

void startListening()
{
    Guard &g = guard();
    // A copy that was killed leaves its socket file behind; we hold the lock, so
    // nobody else can be listening on it.
    QLocalServer::removeServer(g.socketPath);
    g.server = new QLocalServer(qApp);
    g.server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!g.server->listen(g.socketPath)) {
        delete g.server;
        g.server = nullptr;
        return;
    }
    QObject::connect(g.server, &QLocalServer::newConnection, g.server, [server = g.server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { answerRequest(socket); });
        }
    });
}

void askFirstCopyToRestore()
{
    // The first copy may hold the lock but not listen yet (it is starting up).
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(guard().socketPath);
        if (socket.waitForConnected(500)) {
            socket.write(restoreRequest);
            socket.waitForBytesWritten(1000);
            socket.waitForReadyRead(2000);
            return;
        }
        QThread::msleep(100);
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
        g.server->close();
        delete g.server;
        g.server = nullptr;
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
