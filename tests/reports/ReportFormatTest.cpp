/*
 * Checks the number work under the reports without laying one out: rounding to decimal text,
 * amounts counted in ten-thousandths, number and date patterns, and amounts in Chinese capitals.
 * Most tests walk a table of inputs and expected texts. An amount stays an exact 64-bit count
 * while it fits and turns into a float amount past that range, and the tests press on both sides
 * of that edge.
 */
#include "reports/ReportAmount.h"
#include "reports/ReportFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Rounding works on the decimal digits of the value, so the result does not hang on how a binary
// float happens to store it.
TEST(ReportAmountTest, RoundingToDecimals)
{
    struct Case
    {
        const char *why;
        long double value;
        int decimals;
        Rounding mode;
        const char *expected;
    };
    // 1.005 is passed as a double, which lies slightly below the half, yet has to give "1.01".
    // 0.125 and 0.375 are exact in binary and so are true halves: to even they become 0.12 and
    // 0.38. A result of zero loses its minus sign.
    const Case cases[] = {
        {"1.005 is read as the decimal it was typed as", 1.005, 2, Rounding::HalfAwayFromZero, "1.01"},
        {"a half away from zero", 0.125L, 2, Rounding::HalfAwayFromZero, "0.13"},
        {"a half to the even neighbour", 0.125L, 2, Rounding::HalfEven, "0.12"},
        {"a half to the even neighbour, up", 0.375L, 2, Rounding::HalfEven, "0.38"},
        {"above a half goes up in both", 0.1251L, 2, Rounding::HalfEven, "0.13"},
        {"a negative half away from zero", -2.5L, 0, Rounding::HalfAwayFromZero, "-3"},
        {"2.5 to even", 2.5L, 0, Rounding::HalfEven, "2"},
        {"3.5 to even", 3.5L, 0, Rounding::HalfEven, "4"},
        {"a sum of floats", 0.1 + 0.2, 2, Rounding::HalfAwayFromZero, "0.30"},
        {"no negative zero", -0.001L, 2, Rounding::HalfAwayFromZero, "0.00"},
        {"a carry through every digit", 999.995L, 2, Rounding::HalfAwayFromZero, "1000.00"},
        {"small values get leading zeros", 0.05L, 2, Rounding::HalfAwayFromZero, "0.05"},
        {"large values stay plain", 1e20L, 2, Rounding::HalfAwayFromZero, "100000000000000000000.00"},
        {"four decimals", 123.456789L, 4, Rounding::HalfEven, "123.4568"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundedDecimalText(c.value, c.decimals, c.mode), QString::fromLatin1(c.expected)) << c.why;
    // Infinity and NaN have no decimal digits, so the text is empty.
    EXPECT_TRUE(RoundedDecimalText(std::numeric_limits<long double>::infinity(), 2, Rounding::HalfEven).isEmpty());
    EXPECT_TRUE(RoundedDecimalText(std::numeric_limits<long double>::quiet_NaN(), 2, Rounding::HalfEven).isEmpty());
}

// One unit is 0.0001, so 12.5 is 125000 units. Spaces around the number are accepted.
TEST(ReportAmountTest, AmountsFromTextsAndFloats)
{
    EXPECT_EQ(ReportAmount::fromText(" 12.5 ")->units(), 125000);
    EXPECT_EQ(ReportAmount::fromText("-0.05")->units(), -500);
    EXPECT_EQ(ReportAmount::fromText("1.00005")->units(), 10000) << "a half to even at the fifth decimal";
    // 1.00015 is 10001.5 units and goes to the even 10002, just as 1.00005, 10000.5 units, goes
    // down to 10000.
    EXPECT_EQ(ReportAmount::fromText("1.00015")->units(), 10002);
    // Grouping commas, an empty text and an exponent give no amount at all, which a caller can
    // tell from an amount of zero.
    EXPECT_FALSE(ReportAmount::fromText("1,234"));
    EXPECT_FALSE(ReportAmount::fromText(""));
    EXPECT_FALSE(ReportAmount::fromText("1e3"));
    EXPECT_FALSE(ReportAmount::fromReal(std::numeric_limits<long double>::infinity()));

    // A thousand additions of 0.1 stay exactly 100.
    ReportAmount sum;
    // Each 0.1 becomes exactly 1000 units, so the sum is 1,000,000 units, or 100. Adding doubles
    // would collect a small error with each step.
    for (int i = 0; i < 1000; ++i)
        sum += *ReportAmount::fromReal(0.1);
    EXPECT_EQ(sum.toText(), QStringLiteral("100"));
    EXPECT_EQ(ReportAmount::fromUnits(-1).toText(), QStringLiteral("-0.0001"));
    // 50 units are 0.005, an exact half at two decimals, so the two modes part: 0.01 away from
    // zero and 0 to even.
    EXPECT_EQ(ReportAmount::fromUnits(50).rounded(2, Rounding::HalfAwayFromZero).toText(), QStringLiteral("0.01"));
    EXPECT_EQ(ReportAmount::fromUnits(50).rounded(2, Rounding::HalfEven).toText(), QStringLiteral("0"));
    EXPECT_EQ(ReportAmount::fromUnits(-150).rounded(2, Rounding::HalfAwayFromZero).toText(), QStringLiteral("-0.02"));

    // The shortest text: no trailing zeros after the point, no point for a whole amount.
    const std::pair<qint64, const char *> texts[]
        = {{0, "0"}, {10000, "1"}, {-10000, "-1"}, {5, "0.0005"}, {-50, "-0.005"}, {1000, "0.1"}, {123450, "12.345"},
            {100000000, "10000"}, {1234567890123, "123456789.0123"}, {-9000000000000000000, "-900000000000000"}};
    // The last four digits of the units are the decimals: 1234567890123 splits into 123456789 and
    // 0123, and the zero after the point has to stay.
    for (const auto &[units, text] : texts)
        EXPECT_EQ(ReportAmount::fromUnits(units).toText(), QString::fromLatin1(text)) << units;
}

// Every figure of the Currency range is an amount; past it a decimal, a float and a sum are
// float amounts: never a wrapped one.
TEST(ReportAmountTest, TheWholeCurrencyRangeAndPastIt)
{
    // The largest count stands for 922337203685477.5807. The negative side reaches one unit
    // further, to .5808.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    struct Case
    {
        const char *text;
        std::optional<qint64> units; // nothing: a float amount past the range
        long double real;
    };
    // Digits beyond the fourth decimal are rounded before the range is judged: .58069 becomes
    // .5807 and still fits, while .58075 becomes .5808 and does not. The text .5808 fits with a
    // minus sign but not without one, and leading zeros do not count towards the size.
    const Case texts[] = {
        {"922337203685469.9999", 9223372036854699999, 0},
        {"922337203685477", 9223372036854770000, 0},
        {"922337203685477.5807", most, 0},
        {"+922337203685477.58069", most, 0},
        {"-922337203685477.5807", -most, 0},
        {"-922337203685477.5808", least, 0},
        {"0000922337203685477.5807", most, 0},
        {"922337203685477.5808", std::nullopt, 922337203685477.5808L},
        {"922337203685477.58075", std::nullopt, 922337203685477.58075L}, // the half rounds to even, past the range
        {"-922337203685477.5809", std::nullopt, -922337203685477.5809L},
        {"922337203685478", std::nullopt, 922337203685478.0L},
        {"-9223372036854775808", std::nullopt, -9223372036854775808.0L},
        {"99999999999999999999.5", std::nullopt, 99999999999999999999.5L},
    };
    for (const Case &c : texts) {
        // Being out of range is not a parse failure: an amount still comes back, and beyond()
        // tells which kind it is. Units are compared just for those in range, the others through
        // their real value.
        const std::optional<ReportAmount> amount = ReportAmount::fromText(QString::fromLatin1(c.text));
        ASSERT_TRUE(amount) << c.text;
        EXPECT_EQ(amount->beyond(), !c.units) << c.text;
        if (c.units)
            EXPECT_EQ(amount->units(), *c.units) << c.text;
        else
            EXPECT_EQ(amount->toReal(), c.real) << c.text;
    }
    EXPECT_EQ(ReportAmount::fromUnits(least).toText(), QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(ReportAmount::fromUnits(most).rounded(2, Rounding::HalfAwayFromZero).units(), 9223372036854775800);
    // Two decimals still fit, since .5807 goes down to .58. Without decimals it goes up to
    // 922337203685478, which would be 9223372036854780000 units and so turns into a float amount.
    const ReportAmount past = ReportAmount::fromUnits(most).rounded(0, Rounding::HalfAwayFromZero);
    EXPECT_TRUE(past.beyond()) << "922337203685478 is past the range";
    EXPECT_EQ(past.toText(), QStringLiteral("922337203685478"));

    // 8e14 is 8e18 units and fits in 64 bits; twice that, 1.6e19, does not, so the addition has to
    // switch to a float rather than wrap.
    const std::optional<ReportAmount> big = ReportAmount::fromReal(8e14);
    ASSERT_TRUE(big && !big->beyond());
    ReportAmount sum = *big;
    sum += *big;
    EXPECT_TRUE(sum.beyond());
    EXPECT_EQ(sum.toText(), QStringLiteral("1600000000000000"));
    // The two ends of the range add up to minus one unit, so the text stays the same, and the sum
    // does not turn back into an exact count on the way.
    sum += ReportAmount::fromUnits(most);
    sum += ReportAmount::fromUnits(least);
    EXPECT_EQ(sum.toText(), QStringLiteral("1600000000000000")) << "a float sum stays one";
    // A single unit past the top is enough to change the kind. The text then shows the whole
    // number 922337203685478 in place of the decimals.
    ReportAmount edge = ReportAmount::fromUnits(most);
    edge += ReportAmount::fromUnits(1);
    EXPECT_TRUE(edge.beyond());
    EXPECT_EQ(edge.toText(), QStringLiteral("922337203685478"));
    const std::optional<ReportAmount> huge = ReportAmount::fromReal(-1e300L);
    ASSERT_TRUE(huge && huge->beyond());
    EXPECT_EQ(huge->toReal(), -1e300L);
}

// A comma anywhere among the digit places turns on grouping, as "##0,.00" shows. A "0" pads and a
// "#" leaves out what is not there: 0.5 in "#.##" has no leading zero, and 3 in "0.##%" loses its
// point too. The percent sign is copied without multiplying by 100, and a pattern without digit
// places comes back unchanged.
TEST(ReportFormatTest, NumberPatterns)
{
    struct Case
    {
        const char *pattern;
        long double value;
        const char *expected;
    };
    const Case cases[] = {
        {"#,##0.00", 1234.5L, "1,234.50"},
        {"#,##0.00", -1234567.891L, "-1,234,567.89"},
        {"##0,.00", 1234567L, "1,234,567.00"},
        {"####0.00", 0.5L, "0.50"},
        {"0.##%", 0.17L, "0.17%"},
        {"0.##%", 3L, "3%"},
        {"#.##", 0.5L, ".5"},
        {"0000", 42L, "0042"},
        {"##0", 2.5L, "3"},
        {"¥0.00元", 5L, "¥5.00元"},
        {"String", 5L, "String"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatReportNumber(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected))
            << c.pattern;
}

TEST(ReportFormatTest, DatePatterns)
{
    // Month 5, day 1 and minute 7 are single digits, which shows the padding, and all differ, so a
    // month printed as minutes would be noticed.
    const QDateTime at(QDate(2024, 5, 1), QTime(9, 7, 3));
    EXPECT_EQ(FormatReportDateTime("yyyy-mm-dd hh:nn:ss", at), QStringLiteral("2024-05-01 09:07:03"));
    EXPECT_EQ(FormatReportDateTime("yy/m/d hh:mm", at), QStringLiteral("24/5/1 09:07")) << "mm after hh is minutes";
    // Text in single or double quotes is copied. No hour comes before this "mm", so it is the
    // month.
    EXPECT_EQ(FormatReportDateTime("yyyy'年'mm\"月\"", at), QStringLiteral("2024年05月"));
}

// The function returns whether the amount can be written and puts the wording, or the message for
// one too large, into its second argument.
TEST(ReportFormatTest, AmountsInCapitals)
{
    struct Case
    {
        long double amount;
        const char *expected;
    };
    // "整" closes an amount that has no fen. "零" marks a gap, as in 1.05, where the jiao is
    // missing, and in 1000.50, where the digit before the point is zero. Below one yuan the "元"
    // part is left out, and a negative amount starts with "负". 12.345 rounds its half up to 12.35.
    const Case cases[] = {
        {0, "零"},
        {0.05L, "伍分"},
        {0.50L, "伍角整"},
        {1.05L, "壹元零伍分"},
        {10.00L, "壹拾元整"},
        {100.00L, "壹佰元整"},
        {1001, "壹仟零壹元整"},
        {10000, "壹万元整"},
        {1000.50L, "壹仟元零伍角整"},
        {1000000, "壹佰万元整"},
        {100000000, "壹亿元整"},
        {100010000, "壹亿零壹万元整"},
        {100000000.01L, "壹亿元零壹分"},
        {100000000000.00L, "壹仟亿元整"},
        {999999999999.99L, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {-3.20L, "负叁元贰角整"},
        {12.345L, "壹拾贰元叁角伍分"},
    };
    for (const Case &c : cases) {
        QString text;
        EXPECT_TRUE(MoneyToChinese(c.amount, text));
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << double(c.amount);
    }
    // The limit is 1e12 itself, one fen above the largest amount in the table, and it applies to
    // the size whatever the sign. The text then holds the message and no digits at all.
    for (long double tooLarge : {1000000000000.00L, -1000000000000.00L, 1e30L}) {
        QString text;
        EXPECT_FALSE(MoneyToChinese(tooLarge, text));
        EXPECT_EQ(text, QStringLiteral("超过仟亿的数据")) << "never a cut-off amount";
    }
}

} // namespace
