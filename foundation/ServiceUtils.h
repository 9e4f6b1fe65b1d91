#pragma once

#include <QLatin1String>
#include <QString>

// The database engine's service. Callers name it by its Windows name "MSSQLSERVER";
// on this system it is a systemd unit whose name is a setting of the installation:
// Config.ini [DBLogin] SQLServiceUnit, by default "mssql-server".
inline constexpr QLatin1String SqlServerServiceName("MSSQLSERVER");
inline constexpr QLatin1String SqlServerUnitSection("DBLogin");
inline constexpr QLatin1String SqlServerUnitKey("SQLServiceUnit");
inline constexpr QLatin1String SqlServerUnitDefault("mssql-server");

// The systemd unit that stands for service: the configured unit for "MSSQLSERVER"
// (letter case ignored), the name itself for every other service.
QString ServiceUnitName(const QString &service);

// The state of the service on machine (empty = this computer): 1 stopped, 2 start
// pending, 3 stop pending, 4 running, 5 continue pending, 6 pause pending, 7 paused;
// 0 when there is no such service or it could not be asked.
int GetServiceState(const QString &machine, const QString &service);

bool ServiceNotInstalled(const QString &machine, const QString &service);
bool ServiceRunning(const QString &machine, const QString &service);

// Starts the service on machine as "net start" does (no window); false when it did not start.
bool StartService(const QString &machine, const QString &service);
