/*
 * Sums figures exactly as whole ten-thousandths in a 128-bit integer, and falls back to a floating
 * sum for what does not fit. withUnits() and withLargeFigure() take a state and return the new
 * one; an amount that would pass the exact limit goes to withBeyond() while the units gathered so
 * far stay exact. value() adds both parts, and text() writes all decimals exactly until the
 * floating part is used, then 15 significant digits.
 */
#include "platform/ScaledSum.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace platform {

namespace {

constexpr Int128 kExactLimit = Int128(1) << 126;
// The largest figure whose ten-thousandths stay within kExactLimit (2^126 / 10^4 is 8.507e33).
constexpr double kLargestExactFigure = 8.5e33;
// The floating sum is held scaled down by 2^64, so adding figures near the top of double's range
// does not overflow it. value() divides the scale out again.
constexpr long double kBeyondScale = 0x1p-64L;

// A number's 15 significant digits: digits x 10^(exponent - 14).
struct Significant
{
    bool negative = false;
    quint64 digits = 0;
    int exponent = 0;
};

Significant significantDigits(long double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.14Le", value); // "-d.dddddddddddddde+XX"
    Significant s;
    const char *p = text;
    s.negative = *p == '-';
    // Only digits are gathered, so whatever decimal separator the C locale prints is skipped.
    // Infinite and undefined values have no digits to read; the callers sort them out beforehand.
    for (p += s.negative; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            s.digits = s.digits * 10 + quint64(*p - '0');
    }
    s.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    return s;
}

} // namespace

QString significantText(long double value)
{
    if (!std::isfinite(value))
        return QString();
    const Significant s = significantDigits(value);
    QString digits = QString::number(s.digits).rightJustified(15, u'0');
    QString text;
    // 1234.5 arrives as digits 123450000000000 with exponent 3: four digits go before the point,
    // and trimming the zeros leaves "1234.5".
    if (s.exponent >= 14)
        text = digits + QString(s.exponent - 14, u'0');
    else if (s.exponent >= 0)
        text = digits.left(s.exponent + 1) + u'.' + digits.mid(s.exponent + 1);
    else
        text = QStringLiteral("0.") + QString(-s.exponent - 1, u'0') + digits;
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (s.negative && text != u"0")
        text.prepend(u'-');
    return text;
}

QString decimalText(Int128 units, int decimals)
{
    // Written backwards: the magnitude of the most negative value still fits unsigned.
    unsigned __int128 magnitude = units < 0 ? 0 - static_cast<unsigned __int128>(units) : units;
    char16_t buffer[48];
    char16_t *const end = buffer + std::size(buffer);
    char16_t *p = end;
    bool fraction = false;
    // Zeros are dropped until the first nonzero decimal is met: -12500 with 4 decimals skips two
    // zeros, writes 5 and 2, then the point, 1 and the sign, giving "-1.25".
    for (int i = 0; i < decimals; ++i, magnitude /= 10) {
        const int digit = int(magnitude % 10);
        if (digit != 0 || fraction) {
            *--p = char16_t(u'0' + digit);
            fraction = true;
        }
    }
    if (fraction)
        *--p = u'.';
    do {
        *--p = char16_t(u'0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (units < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), end - p);
}

ScaledSum::State ScaledSum::withBeyond(State s, long double figure)
{
    s.beyondSum += double(figure * kBeyondScale);
    s.beyond = true;
    return s;
}

ScaledSum::State ScaledSum::withUnits(State s, Int128 units)
{
    Int128 sum;
    if (__builtin_add_overflow(s.units, units, &sum) || sum > kExactLimit || sum < -kExactLimit)
        return withBeyond(s, static_cast<long double>(units) / TotalScale);
    s.units = sum;
    return s;
}

ScaledSum::State ScaledSum::withLargeFigure(State s, double v)
{
    if (!(std::fabs(v) < kLargestExactFigure)) // an infinite and an undefined figure too
        return withBeyond(s, v);
    // The figure's digits stand for digits x 10^(exponent - 14), in ten-thousandths
    // digits x 10^(exponent - 10): whole ones from 1e11 (exponent 11) on.
    const Significant d = significantDigits(v);
    // Below 1e10 the 15 digits reach past the fourth decimal, so the figure is rounded to whole
    // ten-thousandths instead.
    if (d.exponent < 10)
        return withUnits(s, roundHalfAway(v * TotalScale));
    // 2.5e12 has digits 250000000000000 and exponent 12; two multiplications by 10 give 2.5e16
    // ten-thousandths.
    Int128 units = d.digits;
    for (int i = 10; i < d.exponent; ++i)
        units *= 10;
    return withUnits(s, d.negative ? -units : units);
}

void ScaledSum::addUnits(Int128 units)
{
    m_s = withUnits(m_s, units);
}

bool ScaledSum::subtract(const ScaledSum &other)
{
    Int128 total;
    // Only two exact sums can be subtracted. On false this sum is unchanged.
    if (m_s.beyond || other.m_s.beyond || __builtin_sub_overflow(m_s.units, other.m_s.units, &total)
        || total > kExactLimit || total < -kExactLimit)
        return false;
    m_s.units = total;
    return true;
}

long double ScaledSum::value() const
{
    const long double exact = static_cast<long double>(m_s.units) / TotalScale;
    return m_s.beyond ? static_cast<long double>(m_s.beyondSum) / kBeyondScale + exact : exact;
}

QString ScaledSum::text() const
{
    return m_s.beyond ? significantText(value()) : decimalText(m_s.units, 4);
}

} // namespace platform
