#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A mail server on 127.0.0.1 (aiosmtpd under the system's python3) for the tests: it
// advertises AUTH without TLS, takes only the given login, and keeps every received
// message as a file. With refuse set it answers every message with 550.
class SmtpSink
{
public:
    SmtpSink(const QString &user, const QString &password, bool refuse = false);
    ~SmtpSink();

    bool isRunning() const { return m_ready; }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The messages received so far, as sent (CRLF lines).
    QList<QByteArray> messages() const;
    // The envelope recipients of each message received, blank-separated, one line a message.
    QStringList recipients() const;
    // The logins tried ("user" and "ok"/"refused"), never the password.
    QStringList logins() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};
