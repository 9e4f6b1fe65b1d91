#include "reports/ReportAmount.h"

#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <locale.h>

namespace {

constexpr int SignificantDigits = 15;

// Adds one to a string of decimal digits ("199" gives "200", "99" gives "100").
void incrementDigits(QByteArray &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.prepend('1');
}

// Whether the digits cut off make the kept part go up.
bool roundsUp(const QByteArray &kept, const QByteArray &cut, Rounding mode)
{
    if (cut.isEmpty() || cut[0] < '5')
        return false;
    if (cut[0] > '5' || mode == Rounding::HalfAwayFromZero)
        return true;
    for (qsizetype i = 1; i < cut.size(); ++i) {
        if (cut[i] != '0')
            return true;
    }
    const char lastKept = kept.isEmpty() ? '0' : kept.back();
    return (lastKept - '0') % 2 == 1;
}

} // namespace

QString RoundedDecimalText(long double value, int decimals, Rounding mode)
{
    if (!std::isfinite(value))
        return QString();
    decimals = qMax(0, decimals);
    const bool negative = std::signbit(value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", SignificantDigits - 1, std::fabs(value));
    // buffer: "d.ddddddddddddddde±x"
    QByteArray mantissa;
    const char *p = buffer;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            mantissa += *p;
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // value = mantissa × 10^(exponent - 14); the units wanted are value × 10^decimals.
    const int shift = exponent - (SignificantDigits - 1) + decimals;
    QByteArray units;
    if (shift >= 0) {
        units = mantissa + QByteArray(shift, '0');
    } else {
        const qsizetype keep = mantissa.size() + shift;
        const QByteArray kept = keep > 0 ? mantissa.left(keep) : QByteArray();
        const QByteArray cut = keep > 0 ? mantissa.mid(keep) : QByteArray(-keep, '0') + mantissa;
        units = kept.isEmpty() ? QByteArray("0") : kept;
        if (roundsUp(kept, cut, mode))
            incrementDigits(units);
    }
    while (units.size() > 1 && units[0] == '0')
        units.remove(0, 1);
    if (units.size() <= decimals)
        units.prepend(QByteArray(decimals - units.size() + 1, '0'));
    QString text = QString::fromLatin1(units);
    if (decimals > 0)
        text.insert(text.size() - decimals, u'.');
    const bool zero = units.count('0') == units.size();
    if (negative && !zero)
        text.prepend(u'-');
    return text;
}

std::optional<ReportAmount> ReportAmount::fromReal(long double value)
{
    // Nearly every amount is a whole number of ten-thousandths give or take the float's error:
    // those are rounded directly. Values near a half go the decimal way, which reads them as
    // the decimal they were written as.
    const long double scaled = value * UnitsPerOne;
    if (std::isfinite(scaled) && std::fabs(scaled) < 9e17L) {
        const long double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 0.25L)
            return fromUnits(qint64(nearest));
    }
    const QString text = RoundedDecimalText(value, 4, Rounding::HalfEven);
    if (text.isEmpty())
        return std::nullopt;
    // Past the Currency range the float itself is the amount, not its 15 digits read back.
    if (const std::optional<ReportAmount> amount = fromText(text); amount && !amount->beyond())
        return amount;
    return fromBeyond(value);
}

std::optional<ReportAmount> ReportAmount::fromText(const QString &input)
{
    // The whole part of the largest amount: 2^63 ten-thousandths.
    constexpr quint64 LargestWhole = quint64(std::numeric_limits<qint64>::max()) / UnitsPerOne;
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    quint64 whole = 0;
    bool past = false; // past the Currency range
    int intDigits = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++intDigits) {
        const quint64 digit = text[i].unicode() - '0';
        past = past || whole > (LargestWhole - digit) / 10;
        if (!past)
            whole = whole * 10 + digit;
    }
    QByteArray fraction;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
            fraction += char(text[i].unicode());
    }
    if (i != text.size() || (intDigits == 0 && fraction.isEmpty()))
        return std::nullopt;
    const QByteArray kept = fraction.left(4).leftJustified(4, '0');
    // Unsigned: the magnitude of the most negative amount is one more than the largest.
    quint64 units = whole * UnitsPerOne + quint64(kept.toLongLong());
    if (roundsUp(kept, fraction.mid(4), Rounding::HalfEven))
        ++units;
    if (past || units > quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0)) {
        // Read with "." as the point whatever locale the process runs in.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return fromBeyond(strtold_l(text.toLatin1().constData(), nullptr, cLocale));
    }
    return fromUnits(negative ? qint64(0 - units) : qint64(units));
}

ReportAmount ReportAmount::fromBeyond(long double value)
{
    ReportAmount a;
    a.m_beyond = true;
    a.m_real = value;
    return a;
}

ReportAmount &ReportAmount::addBeyond(const ReportAmount &o)
{
    // A sum past the Currency range goes on as the floats' sum, never as a wrapped figure.
    *this = fromBeyond(toReal() + o.toReal());
    return *this;
}

QString ReportAmount::toText() const
{
    if (m_beyond) {
        QString text = RoundedDecimalText(m_real, 4, Rounding::HalfEven);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text;
    }
    // Written backwards into a buffer: every money cell and running sum of a report comes here.
    quint64 magnitude = m_units < 0 ? 0 - quint64(m_units) : quint64(m_units);
    char16_t buffer[32];
    char16_t *end = buffer + std::size(buffer);
    char16_t *p = end;
    quint64 fraction = magnitude % UnitsPerOne;
    magnitude /= UnitsPerOne;
    if (fraction != 0) {
        int digits = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (; digits > 0; --digits, fraction /= 10)
            *--p = char16_t(u'0' + fraction % 10);
        *--p = u'.';
    }
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (m_units < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), end - p);
}

ReportAmount ReportAmount::rounded(int decimals, Rounding mode) const
{
    if (m_beyond)
        return *this;
    decimals = qBound(0, decimals, 4);
    quint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    // Unsigned: the most negative amount has no positive counterpart, and its rounding up may
    // pass the range.
    const bool negative = m_units < 0;
    const quint64 magnitude = negative ? 0 - quint64(m_units) : quint64(m_units);
    quint64 kept = magnitude / step;
    const quint64 rest = magnitude % step;
    const bool up = 2 * rest > step || (2 * rest == step && (mode == Rounding::HalfAwayFromZero || kept % 2 == 1));
    if (up)
        ++kept;
    const quint64 result = kept * step;
    if (result > quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0))
        return fromBeyond((negative ? -1.0L : 1.0L) * static_cast<long double>(result) / UnitsPerOne);
    return fromUnits(negative ? qint64(0 - result) : qint64(result));
}
