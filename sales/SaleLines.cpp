/*
 * Works out the remaining figures of a sale line after one of them was edited. One shared rule set
 * takes the rounding as a function pointer, so the rounded and the exact entry points differ in
 * nothing but that function. A caller reads the current row into a plain struct, has the edited
 * field applied to it, and writes the struct back to the same row.
 */
#include "sales/SaleLines.h"

#include "platform/MemDataSet.h"
#include "sales/SaleRound.h"

namespace {

bool applyLineEdit(SaleLineValues &line, const QString &field, bool amtToQty, double (*round)(double))
{
    const QString name = field.trimmed().toUpper();
    if (name == QLatin1String("SCRPRICE") || name == QLatin1String("DISCRATE")) {
        line.PRICE = round(line.SCRPRICE * line.DISCRATE);
        line.AMT = round(line.QTY * line.PRICE);
    } else if (name == QLatin1String("PRICE")) {
        // A list price of 30 with 10 typed gives a rate of 0.33 under two-decimal rounding, while
        // the price stays 10.
        if (line.SCRPRICE != 0) {
            line.DISCRATE = round(line.PRICE / line.SCRPRICE);
        } else {
            // A goods without a list price takes the typed price as its list price.
            line.SCRPRICE = round(line.PRICE);
            line.DISCRATE = 1;
        }
        line.AMT = round(line.QTY * line.PRICE);
    } else if (name == QLatin1String("QTY")) {
        line.AMT = round(line.QTY * line.PRICE);
    } else if (name == QLatin1String("AMT")) {
        if (amtToQty) {
            // Neither division below goes through round, so the typed amount still equals quantity
            // times price: 10 for 3 pieces keeps 3.333... as the price. With a zero divisor
            // nothing can be derived, and the amount falls back to 0.
            if (line.PRICE != 0)
                line.QTY = line.AMT / line.PRICE;
            else
                line.AMT = 0;
        } else if (line.QTY != 0) {
            line.PRICE = line.AMT / line.QTY;
            // Without a list price there is no rate to derive: the line counts as undiscounted.
            if (line.PRICE == 0)
                line.DISCRATE = 0;
            else
                line.DISCRATE = line.SCRPRICE != 0 ? line.PRICE / line.SCRPRICE : 1;
        } else {
            line.AMT = 0;
        }
    } else {
        return false;
    }
    return true;
}

double unrounded(double x)
{
    return x;
}

} // namespace

bool ApplyLineEdit(SaleLineValues &line, const QString &field, bool amtToQty)
{
    return applyLineEdit(line, field, amtToQty, SaleRound);
}

bool ApplyLineEditExact(SaleLineValues &line, const QString &field, bool amtToQty)
{
    return applyLineEdit(line, field, amtToQty, unrounded);
}

SaleLineValues ReadLineValues(platform::MemDataSet *lines)
{
    SaleLineValues v;
    v.SCRPRICE = lines->value(QStringLiteral("SCRPRICE")).toDouble();
    v.DISCRATE = lines->value(QStringLiteral("DISCRATE")).toDouble();
    v.QTY = lines->value(QStringLiteral("QTY")).toDouble();
    v.PRICE = lines->value(QStringLiteral("PRICE")).toDouble();
    v.AMT = lines->value(QStringLiteral("AMT")).toDouble();
    return v;
}

bool WriteLineValues(platform::MemDataSet *lines, const SaleLineValues &values)
{
    // The row must enter edit mode before any value is set; post then ends it and decides the
    // result.
    if (!lines->edit())
        return false;
    lines->setValue(QStringLiteral("SCRPRICE"), values.SCRPRICE);
    lines->setValue(QStringLiteral("DISCRATE"), values.DISCRATE);
    lines->setValue(QStringLiteral("QTY"), values.QTY);
    lines->setValue(QStringLiteral("PRICE"), values.PRICE);
    lines->setValue(QStringLiteral("AMT"), values.AMT);
    return lines->post();
}
