/*
 * Queries and starts services, first translating the caller's service name into a systemd unit, so
 * that the configured unit applies to state checks and starts alike.
 */
#include "foundation/ServiceUtils.h"

#include "foundation/Config.h"
#include "platform/ServiceState.h"

QString ServiceUnitName(const QString &service)
{
    if (service.trimmed().compare(SqlServerServiceName, Qt::CaseInsensitive) != 0)
        return service;
    const QString unit
        = ReadIniStr(ConfigFileName, SqlServerUnitSection, SqlServerUnitKey, SqlServerUnitDefault).trimmed();
    // An entry of blanks only is empty after trimming and falls back to the default unit.
    return unit.isEmpty() ? QString(SqlServerUnitDefault) : unit;
}

int GetServiceState(const QString &machine, const QString &service)
{
    return platform::QueryServiceState(machine, ServiceUnitName(service));
}

// Also true when the state could not be asked, since both cases share one value.
bool ServiceNotInstalled(const QString &machine, const QString &service)
{
    return GetServiceState(machine, service) == platform::ServiceUnknown;
}

bool ServiceRunning(const QString &machine, const QString &service)
{
    return GetServiceState(machine, service) == platform::ServiceRunningState;
}

bool StartService(const QString &machine, const QString &service)
{
    return platform::StartServiceUnit(machine, ServiceUnitName(service));
}
