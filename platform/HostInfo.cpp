/*
 * Turns a host name into dotted IPv4 text in stages that end early. An empty name, or one without
 * an ASCII form, gives an empty string; an address literal is answered without the resolver; only
 * then does getaddrinfo run. LocalIPv4 sends the machine's own name down the same path.
 */
#include "platform/HostInfo.h"

#include <QSysInfo>
#include <QUrl>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace platform {

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

QString LocalIPv4()
{
    return FirstIPv4Of(ComputerName());
}

QString FirstIPv4Of(const QString &hostName)
{
    if (hostName.isEmpty())
        return {};
    // The resolver knows a name with other than ASCII letters by its ASCII (IDNA) form.
    const QByteArray name = QUrl::toAce(hostName);
    if (name.isEmpty())
        return {};
    in_addr literal {};
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_pton(AF_INET, name.constData(), &literal) == 1 && ::inet_ntop(AF_INET, &literal, text, sizeof text))
        return QString::fromLatin1(text);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    int result = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (result == EAI_BADFLAGS) { // a resolver without AI_ADDRCONFIG
        hints.ai_flags = 0;
        result = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    }
    if (result != 0)
        return {};
    QString first;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        // AF_UNSPEC lets IPv6 entries into the list, and the cast to sockaddr_in below holds only
        // for AF_INET.
        if (entry->ai_family != AF_INET)
            continue;
        const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) {
            first = QString::fromLatin1(text);
            break;
        }
    }
    ::freeaddrinfo(found);
    return first;
}

} // namespace platform
