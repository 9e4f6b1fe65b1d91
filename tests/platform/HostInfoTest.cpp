#include "platform/DateTimeText.h"
#include "platform/HostInfo.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(HostInfo, ResolvesToTheFirstIPv4Address)
{
    EXPECT_FALSE(platform::ComputerName().isEmpty());
    EXPECT_EQ(platform::FirstIPv4Of(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(platform::FirstIPv4Of(QString()), QString());
}

TEST(DateTimeText, PosixLocaleGivesIsoTexts)
{
    if (QLocale::system().language() != QLocale::C)
        GTEST_SKIP() << "the user's locale decides the formats";
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(platform::ShortDateText(at), QStringLiteral("2026-03-04"));
    EXPECT_EQ(platform::LongTimeText(at), QStringLiteral("05:06:07"));
}
