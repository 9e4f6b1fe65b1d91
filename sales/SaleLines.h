#pragma once

#include <QString>

namespace platform {
class MemDataSet;
}

// The five money and quantity values of a sale line.
struct SaleLineValues
{
    double SCRPRICE = 0; // list price
    double DISCRATE = 1; // rate of the list price, 1 = no discount
    double QTY = 0;
    double PRICE = 0; // unit price after discount
    double AMT = 0;
};

// The operator changed one of the line's values (field name in any letter case):
// the others are recomputed so that price, rate, quantity and amount agree again.
// amtToQty is option AmtToQty = 1: a typed amount changes the quantity instead of the
// price. False, and nothing changed, for a field that has no rule.
bool ApplyLineEdit(SaleLineValues &line, const QString &field, bool amtToQty);
// The same rule with no rounding anywhere (the goods consumption form keeps exact values).
bool ApplyLineEditExact(SaleLineValues &line, const QString &field, bool amtToQty);

// The values of the current row of a line data set, and back (only the five fields).
SaleLineValues ReadLineValues(platform::MemDataSet *lines);
bool WriteLineValues(platform::MemDataSet *lines, const SaleLineValues &values);

// The fields ApplyLineEdit has rules for, in the order a changed row is checked.
inline const char *const SaleLineFields[] = {"SCRPRICE", "DISCRATE", "PRICE", "QTY", "AMT"};
