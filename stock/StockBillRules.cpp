/*
 * Holds the rules by which the stock documents differ and the calculations behind their lines,
 * with no access to screen or database. StockBillDesignOf picks one constant row by kind, and the
 * price and header rules branch on that row rather than on a form class. For a stock test the
 * pieces chain: SumQtyByGoods totals the lines, StockQtySQL gives the query for one good, and
 * StockCovers compares the wanted quantity with the stock.
 */
#include "stock/StockBillRules.h"

#include "foundation/MoneyRound.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"

#include <cmath>

namespace {

// Values fill StockBillDesign by position, so a field added to the struct needs its value at the
// same place in every row. The three closing flags are showsSalePrice, checksStock and
// importPriceZero.
const StockBillDesign kDesigns[] = {
    {StockBillKind::In, "TfrmT_B_P_BILL", "T_B_P_BILL", "商品入库单", "入库单号：", "入库类型：", "入库门店：",
        "INTYPE", "采购入库", "采购入库;赠送入库;销售退货;期初入库;其它入库", "保存入库单[&S]", "保存入库单成功！",
        false, false, true},
    {StockBillKind::Out, "TfrmT_B_S_BILL", "T_B_S_BILL", "商品出库单", "出库单号：", "出库类型：", "出库门店：",
        "OUTTYPE", "采购退货", "采购退货;批发出库;赠送出库;其它出库", "保存出库单[&S]", "保存出库单成功！", true, true,
        false},
    {StockBillKind::Move, "TfrmT_B_I_MOVE", "T_B_I_MOVE", "商品调拨单", "调拨单号：", "调拨类型：", "调出门店：",
        "MOVETYPE", "缺货调拨", "缺货调拨;临时调拨;其它调拨", "保存调拨单[&S]", "保存调拨单成功！", false, true, false},
    {StockBillKind::Change, "TfrmT_B_I_CHANGE", "T_B_I_CHANGE", "库存调整单", "调整单号：", "调整类型：", "调整门店：",
        "CHANGETYPE", "其它调整", "盘盈调整;盘亏调整;其它调整", "保存调整单[&S]", "保存调整单成功！", true, false,
        false},
};

} // namespace

QString StockBillDesign::shopField() const
{
    return isMove() ? QStringLiteral("T_L_SHOP_ID_OUT") : QStringLiteral("T_L_SHOP_ID");
}

QStringList StockBillDesign::typeList() const
{
    return QString::fromUtf8(types).split(QLatin1Char(';'));
}

const StockBillDesign &StockBillDesignOf(StockBillKind kind)
{
    for (const StockBillDesign &d : kDesigns) {
        if (d.kind == kind)
            return d;
    }
    // A kind without a row falls back to stock in, since a reference must be returned. The rows
    // are static, so a form may hold the reference for its whole life.
    return kDesigns[0];
}

const QList<StockBillKind> &StockBillKinds()
{
    static const QList<StockBillKind> kinds
        = {StockBillKind::In, StockBillKind::Out, StockBillKind::Move, StockBillKind::Change};
    return kinds;
}

double NewLinePrice(const StockBillDesign &design, const QString &typeText, double pprice, double sprice, double cprice)
{
    switch (design.kind) {
    case StockBillKind::Out:
        // The text must equal the entry in the Out row's types exactly; any other text, even an
        // empty one, gives the sale price.
        return typeText == QStringLiteral("采购退货") ? pprice : sprice;
    case StockBillKind::Move:
        return cprice != 0 ? cprice : pprice;
    default:
        return pprice;
    }
}

double LineAmount(double qty, double price)
{
    // A NaN or infinite factor yields 0 and never reaches the decimal product.
    if (!std::isfinite(qty) || !std::isfinite(price))
        return 0;
    return DecimalProduct4(qty, price);
}

BillCheck CheckBillHeader(const StockBillDesign &design, const QString &billCode, const QDate &billDate,
    const QString &shop, const QString &shopIn)
{
    if (billCode.trimmed().isEmpty())
        return {QStringLiteral("单据编号不能为空！"), QStringLiteral("BILLCODE")};
    if (!billDate.isValid())
        return {QStringLiteral("单据日期不能为空！"), QStringLiteral("BILLDATE")};
    if (!design.isMove()) {
        if (shop.trimmed().isEmpty())
            return {QStringLiteral("门店不能为空！"), QStringLiteral("T_L_SHOP_ID")};
        return {};
    }
    if (shop.trimmed().isEmpty())
        return {QStringLiteral("调出门店不能为空！"), QStringLiteral("T_L_SHOP_ID_OUT")};
    if (shopIn.trimmed().isEmpty())
        return {QStringLiteral("调入门店不能为空！"), QStringLiteral("T_L_SHOP_ID_IN")};
    // Trimmed on both sides, so "S1 " and "S1" count as the same shop.
    if (shop.trimmed() == shopIn.trimmed())
        return {QStringLiteral("调入调出门店不能相同！"), QStringLiteral("T_L_SHOP_ID_IN")};
    return {};
}

QList<GoodsQty> SumQtyByGoods(const platform::MemDataSet &lines)
{
    QList<GoodsQty> sums;
    const int goodsCol = lines.findField(QStringLiteral("T_L_GOODS_ID"));
    const int qtyCol = lines.findField(QStringLiteral("QTY"));
    if (goodsCol < 0 || qtyCol < 0)
        return sums;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QString goods = lines.valueAt(row, goodsCol).toString();
        const platform::Value qty = lines.valueAt(row, qtyCol);
        const double q = qty.hasValue() ? qty.toDouble() : 0;
        // The linear search keeps the goods in order of first occurrence: lines A 2, B 1, A 3 give
        // A 5, B 1.
        auto it = std::find_if(sums.begin(), sums.end(), [&](const GoodsQty &s) { return s.goodsID == goods; });
        if (it == sums.end())
            sums.append({goods, q});
        else
            it->qty += q;
    }
    return sums;
}

QString StockQtySQL(const QString &shopID, const QString &goodsID)
{
    return QStringLiteral("select * from VIW_JXC_SUM where T_L_SHOP_ID=") + QuotedStr(shopID)
        + QStringLiteral(" and T_L_GOODS_ID=") + QuotedStr(goodsID);
}

// The tolerance grows with the stock: 1e-9 up to a stock of 1, 5e-6 at 5000.
bool StockCovers(double wanted, double stock)
{
    // Sums of fractional quantities carry binary noise: 0.1 + 0.2 covers a stock of 0.3.
    return wanted <= stock + 1e-9 * std::max(1.0, std::fabs(stock));
}
