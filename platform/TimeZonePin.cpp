/*
 * Sets TZ from the system zone's ID, then has the C library load that zone at once.
 */
#include "platform/TimeZonePin.h"

#include <QTimeZone>

#include <cstdlib>
#include <ctime>

namespace platform {

void PinTimeZoneTo(const QByteArray &systemZoneId)
{
    if (std::getenv("TZ"))
        return;
    const QByteArray zone = systemZoneId.isEmpty() ? QByteArrayLiteral(":/etc/localtime") : systemZoneId;
    ::setenv("TZ", zone.constData(), 0);
    ::tzset();
}

void PinSystemTimeZone()
{
    // Tested here as well, which spares the zone lookup when TZ is already set.
    if (std::getenv("TZ"))
        return;
    PinTimeZoneTo(QTimeZone::systemTimeZoneId());
}

} // namespace platform
