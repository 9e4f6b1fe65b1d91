#pragma once

#include <QByteArray>

namespace platform {

// Without TZ, glibc re-reads /etc/localtime for every local-time conversion (a stat and
// often a full zone-file read per datetime), which a list of dates pays once per value.
// Naming the system's own zone in TZ once at start-up makes the C library load it a
// single time; local times stay those of the system zone. The IANA name is used, not a
// path: a path in TZ changes the zone ID Qt reports. A TZ already set is left alone.
// Call before any thread starts (setenv is not thread-safe).
void PinSystemTimeZone();

// The same with the system zone's ID given (empty: ":/etc/localtime", the file itself).
void PinTimeZoneTo(const QByteArray &systemZoneId);

} // namespace platform
