#pragma once

#include <QString>

namespace platform {

// Service states in the numbering the callers test (the Windows service status codes),
// 0 standing for "unknown": no such service, or the service manager could not be asked.
enum ServiceStateCode {
    ServiceUnknown = 0,
    ServiceStopped = 1,
    ServiceStartPending = 2,
    ServiceStopPending = 3,
    ServiceRunningState = 4,
    ServiceContinuePending = 5,
    ServicePausePending = 6,
    ServicePaused = 7,
};

// Answers the state of a service; the real one asks systemd, tests install a fake.
class ServiceStateSource
{
public:
    virtual ~ServiceStateSource() = default;
    virtual int serviceState(const QString &machine, const QString &unit) = 0;
    // Starts the service and waits until the service manager has done so; false when it
    // could not be started (or the source cannot start services).
    virtual bool startService(const QString &machine, const QString &unit);
};

// Installs a source (null restores the systemd one) and returns the previous one (null
// when that was the systemd one). The caller keeps ownership.
ServiceStateSource *SetServiceStateSource(ServiceStateSource *source);

// The state of the systemd unit on machine (empty, ".", "localhost" or this computer's
// name: this computer). Other machines are not asked and answer ServiceUnknown: systemd
// reaches them only over ssh, which a state probe must not start.
int QueryServiceState(const QString &machine, const QString &unit);

// Starts the unit on machine (this computer only, as QueryServiceState); no window, no
// password prompt. False when it did not start.
bool StartServiceUnit(const QString &machine, const QString &unit);

// The state that the output of "systemctl show -p LoadState -p ActiveState" describes:
// a unit that is not found (or not loaded) is unknown; active (and reloading) is running,
// inactive and failed are stopped, activating and deactivating are the pending states.
int ServiceStateFromSystemd(const QString &showOutput);

// Whether the text can be passed to systemctl as a unit name: letters, digits and
// ":-_.@\\", not starting with "-" (it would read as an option), at most 255 characters.
bool IsValidUnitName(const QString &unit);

} // namespace platform
