#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// How a decimal is cut to fewer places: the number formats round halves away from zero,
// the four-decimal amounts of the running sums round halves to the even neighbour.
enum class Rounding { HalfAwayFromZero, HalfEven };

// A number rounded to a number of decimals, as a plain text ("-1234.50", "0.05"; no
// exponent, no grouping, "." as the point, never "-0.00"). The value is first read to 15
// significant digits, as the number formats read a float, so that 1.005 stays 1.005 and
// rounds to 1.01. Empty for an infinite or undefined value.
QString RoundedDecimalText(long double value, int decimals, Rounding mode);

// A fixed-point amount of four decimals: the running sums and the amounts of formulas.
// Sums of amounts stay exact; only the conversion from a float rounds (half to even).
class ReportAmount
{
public:
    static constexpr qint64 UnitsPerOne = 10000;

    ReportAmount() = default;
    static ReportAmount fromUnits(qint64 units)
    {
        ReportAmount a;
        a.m_units = units;
        return a;
    }
    // Nothing for an infinite, undefined or out-of-range value (beyond about 9e14).
    static std::optional<ReportAmount> fromReal(long double value);
    // A decimal text ("1234.5", "-0.05", " 12 "); nothing when it is not one.
    static std::optional<ReportAmount> fromText(const QString &text);

    qint64 units() const { return m_units; }
    long double toReal() const { return static_cast<long double>(m_units) / UnitsPerOne; }
    // The shortest text of the amount: "12.5", "3", "-0.0001".
    QString toText() const;
    // The amount rounded to 0 to 4 decimals.
    ReportAmount rounded(int decimals, Rounding mode) const;

    ReportAmount &operator+=(const ReportAmount &o)
    {
        m_units += o.m_units;
        return *this;
    }
    friend bool operator==(const ReportAmount &, const ReportAmount &) = default;

private:
    qint64 m_units = 0;
};
