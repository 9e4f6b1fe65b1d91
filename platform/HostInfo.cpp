#include "platform/HostInfo.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSysInfo>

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
    const QHostInfo info = QHostInfo::fromName(hostName);
    if (info.error() != QHostInfo::NoError)
        return {};
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return {};
}

} // namespace platform
