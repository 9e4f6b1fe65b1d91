#pragma once

#include "platform/FieldValue.h"

#include <QString>

#include <limits>
#include <vector>

// Sums of one column from nothing to the largest figures each kind of column holds: a grid's
// footer in "#,##0.####" and a report's running sum (表尾 "&:求和(D.AMT)", "####0.00"). Both
// come to the figures' sum, never to a wrapped one.
//
// The footer is exact in ten-thousandths (128 bits), a float of 1e11 or more read to its 15
// significant digits as its cell shows it (922,337,203,685,477.5807 is held as a double that
// shows 922,337,203,685,478); past 8.5e33 it is the floats' sum. The running sum is exact
// within the Currency range (±922,337,203,685,477.5807) and past it the floats' sum, printed as
// the report prints every float: to 15 significant digits.
struct EdgeSum
{
    const char *why;
    platform::FieldType type;
    std::vector<platform::Value> values;
    QString footer;
    QString runningSum;
};

inline QString thousandsOfZeros(const char *lead, int groups)
{
    QString text = QString::fromLatin1(lead);
    for (int i = 0; i < groups; ++i)
        text += QStringLiteral(",000");
    return text;
}

inline std::vector<EdgeSum> EdgeSums()
{
    using platform::FieldType;
    constexpr double moneyMax = 922337203685477.5807; // held as 922337203685477.625
    constexpr double moneyMin = -922337203685477.5808;
    constexpr double floatMax = std::numeric_limits<double>::max();
    constexpr qint64 bigMax = std::numeric_limits<qint64>::max();
    constexpr qint64 bigMin = std::numeric_limits<qint64>::min();
    const QString moneyMaxText = QStringLiteral("922337203685477.5807");
    return {
        {"nothing", FieldType::Currency, {0.0, 0.0}, "0", "0.00"},
        {"cents", FieldType::Currency, {0.01, 0.02}, "0.03", "0.03"},
        {"the smallest unit, negative", FieldType::Currency, {-0.0001, -0.0001}, "-0.0002", "0.00"},
        {"16 digits with decimals and sign", FieldType::Currency, {-123456789012.3456, -876543210987.6544},
            "-1,000,000,000,000", "-1000000000000.00"},
        {"eleven rows with a half past 64 bits", FieldType::Currency,
            std::vector<platform::Value>(11, platform::Value(90000000000000.5)), "990,000,000,000,005.5",
            "990000000000006.00"},
        {"two at the money limit", FieldType::Currency, {922337203685477.0, 922337203685477.0}, "1,844,674,407,370,954",
            "1844674407370950.00"},
        {"the money maximum", FieldType::Currency, {moneyMax}, "922,337,203,685,478", "922337203685478.00"},
        {"three at the money maximum", FieldType::Currency, {moneyMax, moneyMax, moneyMax}, "2,767,011,611,056,434",
            "2767011611056430.00"},
        {"the money maximum and minimum", FieldType::Currency, {moneyMax, moneyMin}, "0", "0.00"},
        {"two at the money minimum", FieldType::Currency, {moneyMin, moneyMin}, "-1,844,674,407,370,956",
            "-1844674407370960.00"},
        {"two of 8e14", FieldType::Float, {8e14, 8e14}, "1,600,000,000,000,000", "1600000000000000.00"},
        {"two past 128 bits", FieldType::Float, {1e34, 1e34}, thousandsOfZeros("20", 11),
            "20000000000000000000000000000000000.00"},
        {"two at the float maximum", FieldType::Float, {floatMax, floatMax},
            thousandsOfZeros("359,538,626,972,463", 98),
            QStringLiteral("359538626972463") + QString(294, u'0') + ".00"},
        {"the float maximum, its negative and a half", FieldType::Float, {floatMax, -floatMax, 0.5}, "0.5", "0.50"},
        {"the integer maximum twice", FieldType::Integer, {2147483647, 2147483647}, "4,294,967,294", "4294967294.00"},
        {"a bigint of 10^15", FieldType::LargeInt, {qint64(1000000000000000)}, "1,000,000,000,000,000",
            "1000000000000000.00"},
        {"the bigint maximum twice", FieldType::LargeInt, {bigMax, bigMax}, "18,446,744,073,709,551,614",
            "18446744073709600000.00"},
        {"the bigint minimum and maximum", FieldType::LargeInt, {bigMin, bigMax}, "-1", "-1.00"},
        {"texts at the money maximum", FieldType::String, {moneyMaxText, moneyMaxText}, "1,844,674,407,370,956",
            "1844674407370960.00"},
        {"a text at the money minimum", FieldType::String, {QStringLiteral("-922337203685477.5808")},
            "-922,337,203,685,478", "-922337203685478.00"},
    };
}
