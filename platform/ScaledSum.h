#pragma once

#include <QString>
#include <QtGlobal>

#include <cmath>

namespace platform {

// Totals and products that may pass 64 bits are worked in 128 (GCC and Clang have the type
// on every target we build).
__extension__ typedef __int128 Int128;

// Number totals are kept in ten-thousandths (the precision of a Currency value).
constexpr double TotalScale = 10000.0;

// std::llround of x (halves away from zero) without the library call: x less its
// truncation is exact below 2^53, and larger values are whole already.
inline qint64 roundHalfAway(double x)
{
    if (!(x < 4.0e18 && x > -4.0e18))
        return std::llround(x);
    const qint64 whole = qint64(x);
    const double rest = x - double(whole);
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

// The plain decimal of units / 10^decimals, as short as it goes: "-12.5", "3", "0.0001".
QString decimalText(Int128 units, int decimals);
// The plain decimal of a number's 15 significant digits, as a float is shown, without
// exponent ("20000000000000000000000000000000000", "-0.5"); empty for an infinite or undefined one.
QString significantText(long double value);

// A sum of figures in ten-thousandths, each rounded half away from zero; a figure of 1e11 or
// more, whose 15 significant digits end before the fourth decimal, is read to those digits
// first, as the grid shows it. The sum stays exact
// while the total keeps within 2^126 ten-thousandths (8.5e33), far past every money and integer
// column; a figure or a total past that (a float column's values only) is added as a float,
// and the sum is then the floats' sum. The bound leaves room for the unchecked adds of the
// figures below 2^53: no count of rows a data set holds carries the total past 128 bits.
class ScaledSum
{
public:
    void addFigure(double v)
    {
        // Below 1e11 the double product rounds to the right ten-thousandth, the figure's last
        // of 15 significant digits or one past them.
        const double x = v * TotalScale;
        if (Q_LIKELY(x < kExactProduct && x > -kExactProduct)) {
            const qint64 whole = qint64(x);
            const double rest = x - double(whole);
            m_s.units += whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
        } else {
            m_s = withLargeFigure(m_s, v);
        }
    }
    void addInteger(qint64 v) { addUnits(Int128(v) * 10000); }
    void addUnits(Int128 units);
    // Takes out a part added before; false, the sum unchanged, when the result could not be
    // said exactly (a floats' sum): the caller counts afresh.
    bool subtract(const ScaledSum &other);

    bool exact() const { return !m_s.beyond; }
    Int128 units() const { return m_s.units; } // the exact sum, while exact()
    long double value() const;
    // The exact decimal of the sum, or the 15 significant digits of the floats' sum.
    QString text() const;

private:
    static constexpr double kExactProduct = 1.0e15; // 1e11 in ten-thousandths, below 2^53
    struct State
    {
        Int128 units = 0;
        // The figures that did not fit the exact part, in 2^64ths so that no sum of doubles a
        // data set holds overflows it: a long double would hold them too, but would keep the
        // loop of addFigure from holding the sum in registers.
        double beyondSum = 0;
        bool beyond = false;
    };
    // By value, never by its address: a loop of addFigure keeps the sum in registers.
    static State withLargeFigure(State s, double v);
    static State withUnits(State s, Int128 units);
    static State withBeyond(State s, long double figure);

    State m_s;
};

} // namespace platform
