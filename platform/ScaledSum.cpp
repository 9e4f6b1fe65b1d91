#include "platform/ScaledSum.h"

#include <iterator>

namespace platform {

namespace {

constexpr Int128 kExactLimit = Int128(1) << 126;
// The largest figure whose ten-thousandths stay within kExactLimit (2^126 / 10^4 is 8.507e33).
constexpr double kLargestExactFigure = 8.5e33;

} // namespace

QString decimalText(Int128 units, int decimals)
{
    // Written backwards: the magnitude of the most negative value still fits unsigned.
    unsigned __int128 magnitude = units < 0 ? 0 - static_cast<unsigned __int128>(units) : units;
    char16_t buffer[48];
    char16_t *const end = buffer + std::size(buffer);
    char16_t *p = end;
    bool fraction = false;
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

ScaledSum::State ScaledSum::withUnits(State s, Int128 units)
{
    Int128 total;
    if (__builtin_add_overflow(s.units, units, &total) || total > kExactLimit || total < -kExactLimit) {
        s.beyondSum += double(units) / TotalScale;
        s.beyond = true;
    } else {
        s.units = total;
    }
    return s;
}

ScaledSum::State ScaledSum::withLargeFigure(State s, double v)
{
    if (!(std::fabs(v) < kLargestExactFigure)) { // an infinite and an undefined figure too
        s.beyondSum += v;
        s.beyond = true;
        return s;
    }
    // The whole part and the rest of a double are both exact: the rest alone is scaled.
    const double whole = std::trunc(v);
    return withUnits(s, Int128(whole) * 10000 + roundHalfAway((v - whole) * TotalScale));
}

void ScaledSum::addUnits(Int128 units)
{
    m_s = withUnits(m_s, units);
}

void ScaledSum::add(const ScaledSum &other)
{
    m_s = withUnits(m_s, other.m_s.units);
    if (other.m_s.beyond) {
        m_s.beyondSum += other.m_s.beyondSum;
        m_s.beyond = true;
    }
}

bool ScaledSum::subtract(const ScaledSum &other)
{
    Int128 total;
    if (m_s.beyond || other.m_s.beyond || __builtin_sub_overflow(m_s.units, other.m_s.units, &total)
        || total > kExactLimit || total < -kExactLimit)
        return false;
    m_s.units = total;
    return true;
}

double ScaledSum::value() const
{
    const double exact = double(m_s.units) / TotalScale;
    return m_s.beyond ? m_s.beyondSum + exact : exact;
}

} // namespace platform
