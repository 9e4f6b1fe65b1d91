/*
 * Runs a small Python mail server as a child process and reads back what it received. The two
 * sides share a temporary folder: the script writes messages, recipients and logins there, and the
 * accessors read the files afresh on each call. The constructor blocks until the server reports
 * ready or a wait fails, so isRunning() should be checked before use.
 */
#include "tests/support/SmtpSink.h"

#include <QFile>
#include <QTcpServer>

namespace {

// Recipients are noted before the refusal, so a refused message appears in recipients() but not in
// messages(). Files are numbered by how many exist already: 000.eml, then 001.eml. After printing
// "ready" the script blocks on its standard input, which serves as its stop signal.
const char *Script = R"(
import os, sys, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

port, folder, user, password, refuse = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] == '1'

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login.decode() == user and auth_data.password.decode() == password
    with open(os.path.join(folder, 'logins'), 'a') as f:
        f.write('%s %s\n' % (auth_data.login.decode(), 'ok' if ok else 'refused'))
    return AuthResult(success=ok, handled=False)

class Keep:
    async def handle_DATA(self, server, session, envelope):
        with open(os.path.join(folder, 'recipients'), 'a') as f:
            f.write(' '.join(envelope.rcpt_tos) + '\n')
        if refuse:
            return '550 mailbox unavailable'
        n = len([x for x in os.listdir(folder) if x.endswith('.eml')])
        with open(os.path.join(folder, '%03d.eml' % n), 'wb') as f:
            f.write(envelope.original_content)
        return '250 OK'

c = Controller(Keep(), hostname='127.0.0.1', port=port, authenticator=authenticator,
               auth_require_tls=False, auth_required=True)
c.start()
print('ready', flush=True)
sys.stdin.read()
c.stop()
)";

int freePort()
{
    // Port 0 lets the system pick a free port. The server object is destroyed on return, which
    // releases the port for the script to bind.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

SmtpSink::SmtpSink(const QString &user, const QString &password, bool refuse)
{
    m_port = freePort();
    m_process.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromUtf8(Script), QString::number(m_port), m_dir.path(), user, password,
            refuse ? QStringLiteral("1") : QStringLiteral("0")});
    // If Python does not start, or the script ends or stays silent for ten seconds, m_ready
    // remains false.
    m_ready = m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000)
        && m_process.readAllStandardOutput().startsWith("ready");
}

SmtpSink::~SmtpSink()
{
    // Closing the pipe ends the script's sys.stdin.read(), so it stops the server itself; it is
    // killed only if that takes over three seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QList<QByteArray> SmtpSink::messages() const
{
    QList<QByteArray> out;
    // Sorting by name gives the order of arrival, thanks to the zero-padded numbers.
    for (const QString &name : QDir(m_dir.path()).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(QDir(m_dir.path()).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            out << file.readAll();
    }
    return out;
}

QStringList SmtpSink::recipients() const
{
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("recipients")));
    // The script creates this file with the first message, so a missing file means none has come
    // yet.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList SmtpSink::logins() const
{
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("logins")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
