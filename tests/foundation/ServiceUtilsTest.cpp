/*
 * Checks how service queries pick the unit they ask about. The Windows name MSSQLSERVER is mapped
 * to a unit name, which the configuration file can replace; the other name used here goes through
 * as given. TempProgramDir gives a test its own configuration, and FakeServiceState answers from
 * the states set on it and records the questions as computer|unit. The last test has no fake, so
 * its question reaches systemd.
 */
#include "foundation/ServiceUtils.h"

#include "foundation/Config.h"
#include "tests/support/FakeServiceState.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

TEST(ServiceUtils, TheDatabaseServiceIsTheConfiguredUnit)
{
    TempProgramDir dir;
    FakeServiceState services;
    services.setState(QStringLiteral("mssql-server"), platform::ServiceRunningState);
    services.setState(QStringLiteral("sqlserver-2022"), platform::ServiceStopped);

    // Without a setting the Windows name stands for the default unit.
    EXPECT_TRUE(ServiceRunning(QString(), QStringLiteral("MSSQLSERVER")));
    EXPECT_FALSE(ServiceNotInstalled(QString(), QStringLiteral("mssqlserver")));
    // An empty computer name leaves nothing before the bar.
    EXPECT_EQ(services.asked().first(), QStringLiteral("|mssql-server"));

    ASSERT_TRUE(WriteIniStr(ConfigFileName, SqlServerUnitSection, SqlServerUnitKey, QStringLiteral("sqlserver-2022")));
    // The fake still has mssql-server running, so a stopped answer proves the configured unit was
    // asked.
    EXPECT_EQ(GetServiceState(QString(), QStringLiteral("MSSQLSERVER")), platform::ServiceStopped);
    EXPECT_FALSE(ServiceRunning(QString(), QStringLiteral("MSSQLSERVER")));
    // Stopped is still installed.
    EXPECT_FALSE(ServiceNotInstalled(QString(), QStringLiteral("MSSQLSERVER")));
}

TEST(ServiceUtils, OtherServicesAreAskedByTheirOwnNameAndMissingOnesAreNotInstalled)
{
    TempProgramDir dir;
    FakeServiceState services;
    services.setState(QStringLiteral("cups"), platform::ServiceStartPending);
    EXPECT_EQ(GetServiceState(QStringLiteral("pc1"), QStringLiteral("cups")), platform::ServiceStartPending);
    // A pending start does not count as running.
    EXPECT_FALSE(ServiceRunning(QStringLiteral("pc1"), QStringLiteral("cups")));
    // This fake was given a state for cups alone, so the default unit is unknown to it.
    EXPECT_TRUE(ServiceNotInstalled(QString(), QStringLiteral("MSSQLSERVER")));
    EXPECT_FALSE(ServiceRunning(QString(), QStringLiteral("MSSQLSERVER")));
    EXPECT_EQ(services.asked().first(), QStringLiteral("pc1|cups"));
}

TEST(ServiceUtils, WithoutTheServiceOnThisComputerItIsNotInstalled)
{
    // The real systemd source: no SQL Server runs on a build machine.
    TempProgramDir dir;
    ASSERT_TRUE(
        WriteIniStr(ConfigFileName, SqlServerUnitSection, SqlServerUnitKey, QStringLiteral("tesmar-no-such-unit")));
    EXPECT_FALSE(ServiceRunning(QString(), QStringLiteral("MSSQLSERVER")));
    EXPECT_TRUE(ServiceNotInstalled(QString(), QStringLiteral("MSSQLSERVER")));
}
