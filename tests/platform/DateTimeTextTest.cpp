/*
 * Compares the short date and long time patterns derived from four locales with fixed strings; the
 * time pattern must lack the zone that Qt's own long format includes.
 */
#include "platform/DateTimeText.h"

#include <gtest/gtest.h>

TEST(DateTimeText, FormatsFollowTheLocaleWithoutTimeZone)
{
    struct Row
    {
        const char *locale, *date, *time;
    } rows[] = {
        {"C", "yyyy-MM-dd", "HH:mm:ss"},
        {"en_US", "M/d/yy", "h:mm:ss AP"},
        {"zh_CN", "yyyy/M/d", "HH:mm:ss"},
        {"de_DE", "dd.MM.yy", "HH:mm:ss"},
    };
    for (const Row &row : rows) {
        const QLocale locale(QString::fromLatin1(row.locale));
        EXPECT_EQ(platform::ShortDateFormat(locale), QString::fromLatin1(row.date)) << row.locale;
        EXPECT_EQ(platform::LongTimeFormat(locale), QString::fromLatin1(row.time)) << row.locale;
    }
}
