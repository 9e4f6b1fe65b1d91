#include "platform/FieldValue.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Value;

namespace {

// A float's text goes into SQL literals, boxes, grid cells and exports: the shortest digits
// that read back as the same double, without an exponent at either end of the range, and
// whole numbers as today.
TEST(FieldValue, FloatTextIsTheShortestDecimalWithoutExponent)
{
    struct Case
    {
        const char *why;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {"a tenth of a fen's tenth", 0.0001, "0.0001"},
        {"and its negative", -0.0001, "-0.0001"},
        {"half of it", 0.0005, "0.0005"},
        {"the last before a thousandth", -0.0009, "-0.0009"},
        {"two digits", 0.00012, "0.00012"},
        {"a thousandth", 0.001, "0.001"},
        {"a float field's 1e-5", 1e-5, "0.00001"},
        {"a plain fraction", 12.5, "12.5"},
        {"the sum's binary tail is kept: it reads back", 0.1 + 0.2, "0.30000000000000004"},
        {"not 15 significant digits", 873997263006411.75, "873997263006411.8"},
        {"the money maximum", 922337203685477.5807, "922337203685477.6"},
        {"the money minimum", -922337203685477.5808, "-922337203685477.6"},
        {"a whole number keeps its text", 12, "12"},
        {"a negative whole number", -3, "-3"},
        {"zero", 0, "0"},
        {"minus zero", -0.0, "0"},
        {"a whole number from 1e15 up", 1e15, "1000000000000000"},
        {"and far up", 1.5e20, "150000000000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString text = platform::floatText(c.value);
        EXPECT_EQ(text.toStdString(), c.text);
        EXPECT_EQ(text.toDouble(), c.value);
        EXPECT_EQ(Value(c.value).toString(), text);
    }
    // The ends of the range: digits only, and the same double back.
    for (const double v : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
             std::numeric_limits<double>::denorm_min(), 1e-300}) {
        const QString text = platform::floatText(v);
        EXPECT_FALSE(text.contains(QLatin1Char('e'))) << text.left(40).toStdString();
        EXPECT_EQ(text.toDouble(), v) << text.left(40).toStdString();
    }
}

// A date that is no date has no milliseconds: it is refused before its day number is
// multiplied, which would pass 64 bits.
TEST(FieldValue, AnInvalidDateIsRefusedBeforeItsMillisecondsAreWorkedOut)
{
    bool ok = true;
    EXPECT_EQ(Value(QDate()).toDateTimeMs(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Value(QDate(1899, 12, 30)).toDateTimeMs(&ok), QDate(1899, 12, 30).toJulianDay() * 86400000);
    EXPECT_TRUE(ok);
}

} // namespace
