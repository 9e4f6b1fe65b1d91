#include "sales/SaleRound.h"

#include <cfenv>
#include <cmath>
#include <limits>

// The rounding must see the 64-bit mantissa of the x87 extended format: with a
// 53-bit long double the ties of the line edits would round differently.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
    "long double must be the 80-bit extended format");

double SaleRound(double x)
{
    if (!std::isfinite(x))
        return x;
    const long double scaled = static_cast<long double>(x) * 100.0L;
    // nearbyintl follows the current rounding mode; the program never leaves round-to-nearest-even.
    const long double whole = std::nearbyintl(scaled);
    return static_cast<double>(whole * 0.01L);
}
