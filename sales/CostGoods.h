#pragma once

#include "sales/SaleLines.h"

#include <QString>

#include <functional>
#include <optional>

class DBPkg;

namespace platform {
class MemDataSet;
}

// The goods of the goods consumption form and of the goods query picker, without widgets:
// which of the database's goods sources answers, the statements that search goods and
// read one goods priced for a member, and how a goods row prices a new line.

// The goods functions the database offers. FUN_VIW_SELGOODS_ALL prices goods for a member
// in a shop, FUN_VIW_SELGOODS lists the goods of a shop; without either the view
// VIW_SELGOODS lists all goods.
struct GoodsSources
{
    bool selGoodsAll = false; // FUN_VIW_SELGOODS_ALL
    bool selGoods = false; // FUN_VIW_SELGOODS
};

// The two functions probed on pkg (QryPkg2 while QryPkg holds rows still read); false with
// LastErrMsg as soon as a probe got no answer: the goods and the price a line takes depend
// on them.
bool ProbeGoodsSources(DBPkg *pkg, GoodsSources *sources);

// " and (ISNULL(SHOPPRI,0)=0 OR ...)": goods restricted to some shops are found only where
// they are shown. Empty for shop "-1" (all shops) and when the goods have no SHOPPRI column.
QString GoodsShopClause(const QString &shopId, bool hasShopPri);
// Whether the column dictionary of T_L_GOODS has a row whose COL is SHOPPRI.
bool GoodsHaveShopPri();

// What the goods query picker lists.
struct QueryGoodsArgs
{
    QString input; // as typed; blank lists everything
    QString clientGoods; // member for member prices, empty for none
    QString shopId;
    bool points = false; // only goods that can be bought with points
    bool hasShopPri = false;
};
QString QueryGoodsSQL(const GoodsSources &sources, const QueryGoodsArgs &args);

// The row of one goods, priced for the member where the database can (clientId empty: no
// member loaded).
QString GoodsRowSQL(
    const GoodsSources &sources, const QString &clientId, const QString &shopId, const QString &goodsId);
// The member-priced row of FUN_VIW_SELGOODS_ALL, whatever the probes say (clientId empty
// stands for the walk-in customer "-1").
QString MemberGoodsRowSQL(const QString &clientId, const QString &shopId, const QString &goodsId);

// The IDs of T_L_GOODS whose code, name, barcode or name initials contain text.
QString GoodsSearchSQL(const QString &text, const QString &shopClause);

// The price columns of a goods row.
struct GoodsPrice
{
    double SPRICE = 0; // list price
    double DISCRATE = 1; // the goods' rate for the member
    bool BTEJIA = false; // a member price is in use
    double TEJIA = 0; // the member price
};
GoodsPrice ReadGoodsPrice(DBPkg *row);

// A new line of qty units: a member price in use (without FUN_VIW_SELGOODS_ALL, which
// prices members itself) is the list price at rate 1; otherwise list price and rate of
// the row, where goods picked from the list of FUN_VIW_SELGOODS (which knows no member)
// take the member's rate when it is the larger. PRICE and AMT are not rounded.
SaleLineValues PriceNewLine(
    const GoodsPrice &row, double qty, const GoodsSources &sources, bool fromPicker, double clientRate);

// The rate of the member row: FUN_GETDISCRATE in the shop where the database has it,
// else the rate of the member's level, else 1. Runs on QryPkg. Empty, with LastErrMsg,
// when the probe of the function, the function's select or the level's select failed
// (no answer, or the server's error): which rate holds is not known.
std::optional<double> CostClientRate(DBPkg *client, const QString &shopId);

// The lines of a room's goods bill without prices (the room's procedure prices them), one
// insert per line joined by " ".
QString RoomGoodsLinesSQL(platform::MemDataSet *lines, const QString &billId);
