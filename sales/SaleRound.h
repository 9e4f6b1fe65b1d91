#pragma once

// Two-decimal rounding of the sale's line edits. The value is a double (a product or
// quotient already rounded to double); x x 100 is formed in x86-64 extended precision,
// rounded to the nearest integer with halves to the even one, and multiplied by 0.01.
// The extended product keeps the binary error of the double, so 1.115 (stored a little
// below) gives 1.11 and 0.025 (stored a little above) gives 0.03, where a plain double
// product would round both the other way.
double SaleRound(double x);
