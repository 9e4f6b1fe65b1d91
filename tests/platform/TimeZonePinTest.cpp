#include "platform/TimeZonePin.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets TZ for one case and puts the process's own value back afterwards.
class TzScope
{
public:
    TzScope()
    {
        if (const char *tz = std::getenv("TZ"))
            m_saved = tz;
    }
    ~TzScope()
    {
        if (m_saved)
            ::setenv("TZ", m_saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    static void set(const char *value)
    {
        if (value)
            ::setenv("TZ", value, 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_saved;
};

// Local wall-clock times on both sides of Berlin's spring and autumn changes, as UTC
// seconds and back, with the offset Qt reports: what the data set's date columns rely on.
QStringList localTimesAcrossChanges()
{
    QStringList out;
    const QDate days[] = {QDate(2026, 3, 29), QDate(2026, 10, 25)};
    for (const QDate &day : days) {
        for (int minutes = 0; minutes <= 4 * 60; minutes += 30) {
            const QDateTime local(day, QTime(0, 0).addSecs(minutes * 60));
            const QDateTime back = QDateTime::fromSecsSinceEpoch(local.toSecsSinceEpoch());
            out << local.toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(local.toSecsSinceEpoch()) + ' '
                    + QString::number(local.offsetFromUtc()) + QLatin1Char(' ') + back.toString(Qt::ISODate);
        }
    }
    return out;
}

} // namespace

TEST(TimeZonePin, LocalTimesAcrossDaylightSavingChangesStayThoseOfTheSystemZone)
{
    TzScope scope;
    // The system zone read from its file, as glibc does without TZ.
    TzScope::set(":/usr/share/zoneinfo/Europe/Berlin");
    const QStringList fromFile = localTimesAcrossChanges();
    ASSERT_EQ(fromFile.first().section(QLatin1Char(' '), 2, 2), QStringLiteral("3600")) << "tzdata missing?";

    TzScope::set(nullptr);
    platform::PinTimeZoneTo("Europe/Berlin");
    EXPECT_STREQ(std::getenv("TZ"), "Europe/Berlin");
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
    EXPECT_EQ(localTimesAcrossChanges(), fromFile);
}

TEST(TimeZonePin, LeavesAGivenZoneAloneAndFallsBackToTheZoneFile)
{
    TzScope scope;
    TzScope::set("Asia/Shanghai");
    platform::PinTimeZoneTo("Europe/Berlin");
    platform::PinSystemTimeZone();
    EXPECT_STREQ(std::getenv("TZ"), "Asia/Shanghai");

    TzScope::set(nullptr);
    platform::PinTimeZoneTo(QByteArray());
    EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");

    TzScope::set(nullptr);
    platform::PinSystemTimeZone();
    const char *pinned = std::getenv("TZ");
    ASSERT_NE(pinned, nullptr);
    TzScope::set(nullptr);
    EXPECT_EQ(QByteArray(pinned),
        QTimeZone::systemTimeZoneId().isEmpty() ? QByteArray(":/etc/localtime") : QTimeZone::systemTimeZoneId());
}
