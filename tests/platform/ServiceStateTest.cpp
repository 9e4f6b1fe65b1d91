/*
 * Checks how a service's state is found: systemd's text is turned into a state code, unit names
 * are filtered, and a query combines these or goes to an installed source instead. The source is a
 * process-wide setting, so the case that installs one also removes it.
 */
#include "platform/ServiceState.h"

#include <gtest/gtest.h>

// The cases use platform names unqualified; the directive stays in this unit's own namespace,
// apart from the other units a unity build compiles with it.
namespace service_state_test {
using namespace platform;

TEST(ServiceState, SystemdStatesMapToServiceCodes)
{
    // Both properties count: the not-found and masked rows give ServiceUnknown although their
    // ActiveState is the same inactive that means ServiceStopped for a loaded unit.
    struct Case
    {
        const char *why;
        const char *output;
        int state;
    } cases[] = {
        {"running unit", "LoadState=loaded\nActiveState=active\n", ServiceRunningState},
        {"order of the lines does not matter", "ActiveState=active\nLoadState=loaded\n", ServiceRunningState},
        {"reloading still serves", "LoadState=loaded\nActiveState=reloading\n", ServiceRunningState},
        {"stopped unit", "LoadState=loaded\nActiveState=inactive\n", ServiceStopped},
        {"a failed unit is stopped", "LoadState=loaded\nActiveState=failed\n", ServiceStopped},
        {"starting", "LoadState=loaded\nActiveState=activating\n", ServiceStartPending},
        {"stopping", "LoadState=loaded\nActiveState=deactivating\n", ServiceStopPending},
        {"systemd invents inactive for an unknown unit", "LoadState=not-found\nActiveState=inactive\n", ServiceUnknown},
        {"a masked unit cannot run", "LoadState=masked\nActiveState=inactive\n", ServiceUnknown},
        {"a state we do not know", "LoadState=loaded\nActiveState=dreaming\n", ServiceUnknown},
        {"no output", "", ServiceUnknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServiceStateFromSystemd(QString::fromLatin1(c.output)), c.state) << c.why;
}

TEST(ServiceState, OnlyPlainUnitNamesReachSystemctl)
{
    EXPECT_TRUE(IsValidUnitName(QStringLiteral("mssql-server")));
    EXPECT_TRUE(IsValidUnitName(QStringLiteral("getty@tty1.service")));
    EXPECT_FALSE(IsValidUnitName(QString()));
    // A leading dash would make systemctl read the name as an option.
    EXPECT_FALSE(IsValidUnitName(QStringLiteral("--host=evil")));
    EXPECT_FALSE(IsValidUnitName(QStringLiteral("a b")));
    EXPECT_FALSE(IsValidUnitName(QStringLiteral("a;reboot")));
    // Made of allowed letters alone, so it is the length of 256 that gets it refused.
    EXPECT_FALSE(IsValidUnitName(QString(256, QLatin1Char('a'))));
}

TEST(ServiceState, SystemdAnswersUnknownForAMissingUnitAndForOtherMachines)
{
    // Here systemd either runs and does not know the unit, or does not run at all:
    // both are "not installed".
    EXPECT_EQ(QueryServiceState(QString(), QStringLiteral("tesmar-no-such-unit")), ServiceUnknown);
    // The machine name decides here: a unit on another machine is unknown, whether or not this one
    // has it.
    EXPECT_EQ(QueryServiceState(QStringLiteral("other-host.example"), QStringLiteral("ssh")), ServiceUnknown);
    EXPECT_EQ(QueryServiceState(QString(), QStringLiteral("-H other")), ServiceUnknown);
}

namespace {

// Answers ServicePaused, a code that no systemd row above yields, so a query returning it must
// have come through this source. It also keeps the arguments, to show that they arrive unchanged.
class FixedSource : public ServiceStateSource
{
public:
    int serviceState(const QString &machine, const QString &unit) override
    {
        lastMachine = machine;
        lastUnit = unit;
        return ServicePaused;
    }
    QString lastMachine;
    QString lastUnit;
};

} // namespace

TEST(ServiceState, AnInstalledSourceAnswersUntilRemoved)
{
    // Lives on the stack while the setting holds its address, so it must be taken out again before
    // the case ends.
    FixedSource fake;
    // Setting a source returns the one before it: null at first, then the fake when it is removed.
    EXPECT_EQ(SetServiceStateSource(&fake), nullptr);
    EXPECT_EQ(QueryServiceState(QStringLiteral("pc"), QStringLiteral("unit")), ServicePaused);
    EXPECT_EQ(fake.lastMachine, QStringLiteral("pc"));
    EXPECT_EQ(fake.lastUnit, QStringLiteral("unit"));
    EXPECT_EQ(SetServiceStateSource(nullptr), &fake);
    EXPECT_EQ(QueryServiceState(QString(), QStringLiteral("tesmar-no-such-unit")), ServiceUnknown);
}

} // namespace service_state_test
