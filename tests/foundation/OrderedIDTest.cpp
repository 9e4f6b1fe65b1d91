/*
 * Checks that ids built from a GUID and a date-time sort as text in the order of time. The helper
 * stamps a GUID with a day number and the fraction of that day, then prints it with the stamped
 * bytes moved to the front, so a fixed sample GUID makes whole results predictable. The last two
 * tests use new GUIDs instead, one with the running clock and one with chosen times.
 */
#include "foundation/OrderedID.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString orderedId(const QString &randomGuid, const QDateTime &at)
{
    return GuidToOrderedStr(StampOrderedGuid(QUuid(randomGuid), at), QString(), QString(), QStringLiteral("-"));
}

const QString SampleGuid = QStringLiteral("{1A2B3C4D-5E6F-4A1B-9C8D-0E1F2A3B4C5D}");

} // namespace

TEST(OrderedID, WorkedExample)
{
    const QDateTime noon(QDate(2024, 3, 15), QTime(12, 0));
    const QUuid stamped = StampOrderedGuid(QUuid(SampleGuid), noon);
    // Day 8840 = 0x2288, fraction 500,000,000 = 0x1DCD6500 in the last six bytes.
    EXPECT_EQ(stamped.toString(QUuid::WithBraces).toUpper(), QStringLiteral("{1A2B3C4D-5E6F-4A1B-9C8D-22881DCD6500}"));
    EXPECT_EQ(orderedId(SampleGuid, noon), QStringLiteral("22881DCD-6500-4A1B-1A2B-3C4D5E6F9C8D"));
}

TEST(OrderedID, PrefixSuffixAndSeparatorFrameTheGroups)
{
    const QUuid stamped = StampOrderedGuid(QUuid(SampleGuid), QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    EXPECT_EQ(GuidToOrderedStr(stamped, QStringLiteral("{"), QStringLiteral("}"), QString()),
        QStringLiteral("{22881DCD65004A1B1A2B3C4D5E6F9C8D}"));
}

TEST(OrderedID, MidnightHasAZeroFraction)
{
    const QString id = orderedId(SampleGuid, QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(id.left(13), QStringLiteral("22880000-0000"));
}

TEST(OrderedID, OneDayApartDiffersByOneInTheDayDigits)
{
    const QDateTime first(QDate(2024, 3, 15), QTime(17, 45, 12, 345));
    const QString a = orderedId(SampleGuid, first);
    const QString b = orderedId(SampleGuid, first.addDays(1));
    // The first four digits are the day number in hexadecimal, hence base 16. The rest, fraction
    // and GUID part, must not move when only the day changes.
    EXPECT_EQ(b.left(4).toInt(nullptr, 16) - a.left(4).toInt(nullptr, 16), 1);
    EXPECT_EQ(a.mid(4), b.mid(4));
}

TEST(OrderedID, EdgesOfTheTimeStamp)
{
    struct Case
    {
        const char *why;
        QDateTime at;
        // These 13 characters, eight digits, a dash and four digits, hold the whole time stamp:
        // four digits of day and eight of fraction. At 23:59:59.999 the fraction is 999,999,988 =
        // 0x3B9AC9F4, twelve below 1e9.
        const char *firstThirteen;
    };
    const Case cases[] = {
        {"the epoch itself", QDateTime(QDate(2000, 1, 1), QTime(0, 0)), "00000000-0000"},
        {"last millisecond of a day stays below 1e9", QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59, 999)),
            "00003B9A-C9F4"},
        {"day 65536 wraps to 0", QDateTime(QDate(2000, 1, 1).addDays(65536), QTime(0, 0)), "00000000-0000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orderedId(SampleGuid, c.at).left(13), QLatin1String(c.firstThirteen)) << c.why;
}

TEST(OrderedID, NewIdsHaveTheFormatAndSortInTimeOrder)
{
    static const QRegularExpression format(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QString previous;
    for (int i = 0; i < 10000; ++i) {
        QString id;
        NewOrderedID(id);
        ASSERT_TRUE(format.match(id).hasMatch()) << id.toStdString();
        // IDs made within one 86.4 us step share the time digits and are ordered only by their random part.
        if (!previous.isEmpty()) {
            ASSERT_LE(previous.left(13), id.left(13)) << previous.toStdString() << " then " << id.toStdString();
        }
        previous = id;
    }
}

TEST(OrderedID, IdsMadeLaterSortAfter)
{
    const QDateTime start(QDate(2026, 12, 15), QTime(3, 0));
    QString previous = orderedId(QUuid::createUuid().toString(), start);
    for (int step = 1; step <= 10000; ++step) {
        // One millisecond is about 11.6 fraction steps, so neighbours cannot share their time
        // digits and the strict comparison holds whatever the random parts are.
        const QString id = orderedId(QUuid::createUuid().toString(), start.addMSecs(step));
        ASSERT_LT(previous, id) << step;
        previous = id;
    }
}
