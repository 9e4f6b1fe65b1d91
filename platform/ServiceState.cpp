/*
 * Reports and starts systemd units by running systemctl as a child process and turning its result
 * into the numeric service states. The free functions forward to whatever currentSource() picks:
 * the installed source, or the built-in systemd one when g_source is null. A query checks machine
 * and unit name, runs "systemctl show", and hands the printed text to ServiceStateFromSystemd,
 * which needs no process and can be used on its own. Calls block the caller until systemctl ends
 * or a timeout expires.
 */
#include "platform/ServiceState.h"

#include "platform/HostInfo.h"

#include <QProcess>
#include <QStringList>

namespace platform {

namespace {

// systemctl answers at once or not at all (no bus); a hung bus must not hang sign-in.
constexpr int SystemctlTimeoutMs = 5000;
// Starting a database engine can take a while; the caller then waits a little more.
constexpr int ServiceStartTimeoutMs = 30000;

struct ActiveStateMap
{
    const char *name;
    int state;
};

// Names are matched exactly and case-sensitively. A state missing from this table is reported as
// ServiceUnknown, so a new systemd state needs a row here.
constexpr ActiveStateMap activeStates[] = {
    {"active", ServiceRunningState},
    {"reloading", ServiceRunningState},
    {"refreshing", ServiceRunningState},
    {"inactive", ServiceStopped},
    {"failed", ServiceStopped},
    {"activating", ServiceStartPending},
    {"deactivating", ServiceStopPending},
    {"maintenance", ServiceStopPending},
};

bool isThisComputer(const QString &machine)
{
    const QString name = machine.trimmed();
    if (name.isEmpty() || name == QLatin1String(".")
        || name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || name == QLatin1String("127.0.0.1"))
        return true;
    // Other names match only in the form ComputerName() returns, apart from case; there is no name
    // lookup, so an alias counts as another machine.
    return name.compare(ComputerName(), Qt::CaseInsensitive) == 0;
}

class SystemdSource : public ServiceStateSource
{
public:
    int serviceState(const QString &machine, const QString &unit) override
    {
        // Both checks come before the process is created, so another machine or a malformed name
        // costs no child process.
        if (!isThisComputer(machine) || !IsValidUnitName(unit))
            return ServiceUnknown;
        QProcess process;
        // An argument list, never a shell line: the unit name cannot become a command.
        process.start(QStringLiteral("systemctl"),
            {QStringLiteral("show"), QStringLiteral("--no-pager"), QStringLiteral("-p"), QStringLiteral("LoadState"),
                QStringLiteral("-p"), QStringLiteral("ActiveState"), QStringLiteral("--"), unit});
        if (!process.waitForStarted(SystemctlTimeoutMs))
            return ServiceUnknown;
        if (!process.waitForFinished(SystemctlTimeoutMs)) {
            // The second wait lets the killed child be collected; otherwise the QProcess
            // destructor would find it still running, warn and wait by itself.
            process.kill();
            process.waitForFinished(SystemctlTimeoutMs);
            return ServiceUnknown;
        }
        // "show" exits with 0 for a stopped unit too, so a non-zero code means that the query
        // failed, not that the service is down.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return ServiceUnknown;
        return ServiceStateFromSystemd(QString::fromLocal8Bit(process.readAllStandardOutput()));
    }

    bool startService(const QString &machine, const QString &unit) override
    {
        if (!isThisComputer(machine) || !IsValidUnitName(unit))
            return false;
        QProcess process;
        process.start(QStringLiteral("systemctl"),
            {QStringLiteral("start"), QStringLiteral("--no-ask-password"), QStringLiteral("--"), unit});
        if (!process.waitForStarted(SystemctlTimeoutMs))
            return false;
        // The kill ends only the systemctl client. The start job already handed to systemd goes
        // on, so false after a timeout does not mean the unit stays down.
        if (!process.waitForFinished(ServiceStartTimeoutMs)) {
            process.kill();
            process.waitForFinished(SystemctlTimeoutMs);
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

ServiceStateSource *g_source = nullptr;

ServiceStateSource &currentSource()
{
    if (g_source)
        return *g_source;
    static SystemdSource systemd;
    return systemd;
}

} // namespace

// The default refuses, so a source that only reports states need not override it.
bool ServiceStateSource::startService(const QString &, const QString &)
{
    return false;
}

bool StartServiceUnit(const QString &machine, const QString &unit)
{
    return currentSource().startService(machine, unit);
}

ServiceStateSource *SetServiceStateSource(ServiceStateSource *source)
{
    ServiceStateSource *previous = g_source;
    g_source = source;
    return previous;
}

int QueryServiceState(const QString &machine, const QString &unit)
{
    return currentSource().serviceState(machine, unit);
}

int ServiceStateFromSystemd(const QString &showOutput)
{
    QString loadState;
    QString activeState;
    const QStringList lines = showOutput.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Splits at the first "=": "ActiveState=active" has it at 11, giving key "ActiveState" and
        // value "active". Blank lines and lines without a key are skipped, and the order of the
        // properties does not matter.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("LoadState"))
            loadState = value;
        else if (key == QLatin1String("ActiveState"))
            activeState = value;
    }
    // systemctl shows made-up properties for a unit it has never heard of: only a loaded
    // unit is an installed service.
    if (loadState != QLatin1String("loaded"))
        return ServiceUnknown;
    for (const ActiveStateMap &m : activeStates) {
        if (activeState == QLatin1String(m.name))
            return m.state;
    }
    return ServiceUnknown;
}

bool IsValidUnitName(const QString &unit)
{
    if (unit.isEmpty() || unit.size() > 255 || unit.startsWith(QLatin1Char('-')))
        return false;
    // Only ASCII letters and digits pass, not every Unicode letter. Leaving out "*", "?" and "["
    // also keeps the name from acting as a systemctl pattern that matches several units.
    for (const QChar c : unit) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || QStringLiteral(":-_.@\\").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace platform
