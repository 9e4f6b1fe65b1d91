/*
 * Checks that the computer has a name and that host names resolve to IPv4 text.
 */
#include "platform/HostInfo.h"

#include <gtest/gtest.h>

TEST(HostInfo, ResolvesToTheFirstIPv4Address)
{
    EXPECT_FALSE(platform::ComputerName().isEmpty());
    EXPECT_EQ(platform::FirstIPv4Of(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(platform::FirstIPv4Of(QString()), QString());
}
