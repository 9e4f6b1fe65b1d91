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
// Sums of amounts stay exact within the Currency range (±922,337,203,685,477.5807); only the
// conversion from a float rounds (half to even). An amount or a sum beyond that range is a
// float, printed as the report prints any float.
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
    // Nothing for an infinite or undefined value.
    static std::optional<ReportAmount> fromReal(long double value);
    // A decimal text ("1234.5", "-0.05", " 12 "); nothing when it is not one. A decimal past
    // the Currency range is a float amount (a bigint's text may be).
    static std::optional<ReportAmount> fromText(const QString &text);

    // Whether the amount is past the Currency range: a float, with no units.
    bool beyond() const { return m_beyond; }
    qint64 units() const { return m_units; } // 0 for an amount beyond()
    long double toReal() const { return m_beyond ? m_real : static_cast<long double>(m_units) / UnitsPerOne; }
    // The shortest text of the amount: "12.5", "3", "-0.0001"; one beyond the Currency range
    // as its 15 significant digits, without exponent ("1600000000000000").
    QString toText() const;
    // The amount rounded to 0 to 4 decimals (one beyond the range as it is).
    ReportAmount rounded(int decimals, Rounding mode) const;

    ReportAmount &operator+=(const ReportAmount &o)
    {
        qint64 sum;
        if (Q_UNLIKELY(m_beyond || o.m_beyond || __builtin_add_overflow(m_units, o.m_units, &sum)))
            return addBeyond(o);
        m_units = sum;
        return *this;
    }
    friend bool operator==(const ReportAmount &, const ReportAmount &) = default;

private:
    static ReportAmount fromBeyond(long double value);
    ReportAmount &addBeyond(const ReportAmount &o);

    qint64 m_units = 0;
    bool m_beyond = false;
    long double m_real = 0; // the amount, when beyond
};
