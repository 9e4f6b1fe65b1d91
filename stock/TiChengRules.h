#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class MemDataSet;
}

// The texts and checks of the commission forms that need no widget: the pickers' selects,
// the per-bill settings batch, the ratio checks and the new rows of an added item list.

// What the goods picker searches by. TypeIDs: the ticked goods types, each quoted and
// followed by "," as GetSelectedIDs gives them (empty = every type); ShopClause: the
// per-shop goods condition (GoodsShopClause), empty when it does not apply.
struct SelGoodsFilter
{
    QString typeIDs;
    QString code;
    QString name;
    QString spec;
    QString shopClause;
};
QString SelGoodsSQL(const SelGoodsFilter &filter);

// "select * from " + Table + " where 1=1" and the code and name conditions of the count
// goods and timed items pickers; empty when Table is not a plain SQL name.
QString ItemListSQL(const QString &Table, const QString &Code, const QString &Name);

// The per-bill settings of one template, in the order of the first page's rows.
enum class TiChengBillRow { Bill, FastBill, JcBill, JsBill, ChargeBill, ChargeJcBill };
inline constexpr int TiChengBillRowCount = 6;

struct TiChengBillSettings
{
    bool on[TiChengBillRowCount] = {};
    double rate[TiChengBillRowCount] = {};
    bool &flag(TiChengBillRow row) { return on[int(row)]; }
    double &value(TiChengBillRow row) { return rate[int(row)]; }
};

// The flag and value columns of a row of T_L_TICHENG_BILL.
QString TiChengFlagColumn(TiChengBillRow row);
QString TiChengRateColumn(TiChengBillRow row);

// The delete and the insert that rewrite the template's settings row; the charge pairs
// only when the table has their columns.
QStringList TiChengBillStatements(
    const QString &SelID, const TiChengBillSettings &settings, bool HasCharge, bool HasChargeJC);

// A ratio of a rule row is valid when 0 <= AMT < 1; an empty AMT counts as 0. The first
// row with an invalid ratio, -1 when every row is valid.
int FirstBadRatioRow(const platform::MemDataSet &rows);

// The IDs of GoodsString (split at commas, blanks dropped) that are not yet in ItemField
// of the rows and not repeated, in their order.
QStringList NewItemIDs(const QString &GoodsString, const platform::MemDataSet &rows, const QString &ItemField);
