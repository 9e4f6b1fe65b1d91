/*
 * Turns the mail settings as typed into an SMTP account, and offers server names from one small
 * table. The table serves both the lookup by sender address and the list of hosts, so a new
 * provider needs one entry.
 */
#include "shell/MailBackup.h"

#include <QStringList>

namespace {

// The free-mail providers whose SMTP host is filled in from the sender's address.
const struct
{
    const char *domain;
    const char *host;
} Presets[] = {
    {"@qq.com", "smtp.qq.com"},
    {"@163.com", "smtp.163.com"},
};

} // namespace

QString PresetSmtpHost(const QString &sender)
{
    for (const auto &preset : Presets) {
        if (sender.trimmed().endsWith(QLatin1String(preset.domain), Qt::CaseInsensitive))
            return QLatin1String(preset.host);
    }
    return QString();
}

QStringList PresetSmtpHosts()
{
    QStringList hosts;
    for (const auto &preset : Presets)
        hosts << QLatin1String(preset.host);
    return hosts;
}

platform::SmtpAccount MailAccount(const QString &host, const QString &sender, const QString &password)
{
    platform::SmtpAccount account;
    const QString text = host.trimmed();
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    // A colon at position 0 has no host before it and is not split off. "smtp.qq.com:465" gives
    // that host and port 465; with ":70000" or ":abc" the whole text becomes the host and the port
    // keeps its default.
    const int port = colon > 0 ? text.mid(colon + 1).toInt(&portOk) : 0;
    if (portOk && port > 0 && port < 65536) {
        account.host = text.left(colon);
        account.port = port;
    } else {
        account.host = text;
    }
    account.user = sender.trimmed();
    account.password = password;
    return account;
}
