/*
 * Pins down how numbers, links and dated values turn into the text a user sees. The cases are
 * tables run through one loop, with a reason or the input itself printed when a row fails, so a
 * new rule is usually one more row. The numeric tables cover sections, grouping and decimal
 * rounding, up to the largest double; the others decide which addresses may open and when a time
 * of day is left out.
 */
#include "controls/DisplayFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DisplayFormat, FormatsNumbersLikeTheDesignFormats)
{
    // Sections are split by semicolons: positive, negative, zero. With 0;(0);零 the value -5 takes
    // the second section, whose parentheses replace the minus, giving (5). With 0.0 alone, -2.25
    // keeps a leading minus and its half rounds away from zero to -2.3.
    struct Case
    {
        const char *why;
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"count footer", "记录数：0", 12, "记录数：12"},
        {"count footer of an empty set", "记录数：0", 0, "记录数：0"},
        {"group sum, positive section", "金额:#.######;金额:-#.######", 12.5, "金额:12.5"},
        {"group sum, negative section carries its sign", "金额:#.######;金额:-#.######", -3.25, "金额:-3.25"},
        {"optional digits of zero show nothing", "#.##", 0, ""},
        {"fixed decimals", "0.00", 2.5, "2.50"},
        {"thousands", "#,##0.00", 1234567.891, "1,234,567.89"},
        {"no format: shortest text", "", 0.1, "0.1"},
        {"zero section", "0;(0);零", 0, "零"},
        {"negative section without minus", "0;(0);零", -5, "(5)"},
        {"no negative section: leading minus", "0.0", -2.25, "-2.3"},
        {"a value rounding to zero has no minus", "0.##", -0.001, "0"},
        {"quoted text stays as it is", "\"#\"0", 7, "#7"},
        {"halves round on the decimal, not the float below it", "0.00", 1.005, "1.01"},
        {"2.675 is 2.68, not its float's 2.67", "0.00", 2.675, "2.68"},
        {"a money box shows 12.345 as 12.35", "0.##;-0.##", 12.345, "12.35"},
        {"and its negative as -12.35", "0.##;-0.##", -12.345, "-12.35"},
        {"a carry reaches the whole part", "0.##", 9.995, "10"},
        {"no decimals round the whole part", "#,##0", 2499.5, "2,500"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controls::formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected)) << c.why;
}

// The largest doubles' 15 digits round past the largest double: the figure is shown from
// those digits, never as "inf.00".
TEST(DisplayFormat, TheLargestDoublesShowTheirFigure)
{
    const double largest = std::numeric_limits<double>::max();
    // The largest double has 309 digits before the point: the 15 that are kept and 294 zeros to
    // fill the rest.
    const QString whole = QStringLiteral("179769313486232") + QString(294, QLatin1Char('0'));
    QString grouped = whole;
    // Goes from right to left, so a comma put in does not shift the places still to come. The
    // digit count divides by three, and stopping at zero keeps a comma from landing in front of
    // the first digit.
    for (qsizetype at = grouped.size() - 3; at > 0; at -= 3)
        grouped.insert(at, QLatin1Char(','));
    struct Case
    {
        const char *format;
        double value;
        QString expected;
    };
    const Case cases[] = {
        {"0.00", largest, whole + QStringLiteral(".00")},
        {"#,##0.00", largest, grouped + QStringLiteral(".00")},
        {"#,##0.00", -largest, QLatin1Char('-') + grouped + QStringLiteral(".00")},
        {"0.##;(0.##)", -largest, QLatin1Char('(') + whole + QLatin1Char(')')},
        {"\"¥\"#,##0", largest, QStringLiteral("¥") + grouped},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controls::formatFloat(QString::fromUtf8(c.format), c.value).toStdString(), c.expected.toStdString())
            << c.format;
    // Without a format the figure must still be written out in full, not with an exponent.
    EXPECT_EQ(controls::plainNumberText(-largest), QLatin1Char('-') + whole);
}

TEST(DisplayFormat, OnlyWebAndMailAddressesOpen)
{
    struct Case
    {
        const char *url;
        bool openable;
    } cases[] = {
        {"http://www.example.com/a", true},
        {"HTTPS://example.com", true},
        {"mailto:shop@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"http://", false},
        {"mailto:", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controls::isOpenableUrl(QUrl(QString::fromUtf8(c.url))), c.openable) << c.url;
}

} // namespace

TEST(DisplayFormat, ADateTimeAtMidnightShowsAsADate)
{
    using platform::Value;
    // The time is dropped just for exactly 00:00:00; one second later the whole stamp is shown. A
    // datetime at midnight and a plain date therefore read the same on screen.
    const struct
    {
        const char *why;
        Value value;
        const char *text;
    } cases[] = {
        {"a birthday kept as datetime", Value(QDateTime(QDate(2024, 5, 2), QTime(0, 0))), "2024-05-02"},
        {"a time of day stays", Value(QDateTime(QDate(2024, 5, 2), QTime(9, 30, 5))), "2024-05-02 09:30:05"},
        {"a second past midnight stays", Value(QDateTime(QDate(2024, 5, 2), QTime(0, 0, 1))), "2024-05-02 00:00:01"},
        {"a date", Value(QDate(2024, 5, 2)), "2024-05-02"},
        {"a number", Value(12.5), "12.5"},
        {"null", Value::null(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(controls::valueDisplayText(c.value).toStdString(), c.text) << c.why;
}
