#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class MemDataSet;
}

// The four stock documents share one screen; everything in which they differ is one row
// of this table. A document is a master row in `table` and its lines in table + "D".
enum class StockBillKind { In, Out, Move, Change };

struct StockBillDesign
{
    StockBillKind kind;
    const char *className; // the registered form class
    const char *table;
    const char *caption;
    const char *codeLabel;
    const char *typeLabel;
    const char *shopLabel; // the giving shop of a transfer
    const char *typeField;
    const char *defaultType;
    const char *types; // separated by ";"
    const char *saveCaption;
    const char *savedText;
    bool showsSalePrice; // the goods grid adds the sale price
    bool checksStock; // stock out and transfer may not take more than the shop holds
    bool importPriceZero; // imported lines without a price column get 0, not empty

    QString masterTable() const { return QLatin1String(table); }
    QString lineTable() const { return QLatin1String(table) + QLatin1Char('D'); }
    QString printView() const { return QStringLiteral("VIW_PRINT_") + QLatin1String(table); }
    // The shop whose stock moves: the giving shop of a transfer.
    QString shopField() const;
    QStringList typeList() const;
    bool isMove() const { return kind == StockBillKind::Move; }
};

const StockBillDesign &StockBillDesignOf(StockBillKind kind);
const QList<StockBillKind> &StockBillKinds();

// The price of a line added from the goods list: the purchase price, but for the stock
// out (the sale price unless the type is a purchase return) and the transfer (the
// transfer price when it is not 0).
double NewLinePrice(
    const StockBillDesign &design, const QString &typeText, double pprice, double sprice, double cprice);

// A line's amount: QTY x PRICE kept to the four decimals of BILLAMT (the price is not
// rounded first), an empty value counting as 0.
double LineAmount(double qty, double price);

// The header checks before a save, in the order the operator is told: number, date, the
// shop (a transfer: giving shop, receiving shop, both different). An empty message
// passes; otherwise focusField names the field whose editor gets the focus.
struct BillCheck
{
    QString message;
    QString focusField;
    bool ok() const { return message.isEmpty(); }
};
BillCheck CheckBillHeader(const StockBillDesign &design, const QString &billCode, const QDate &billDate,
    const QString &shop, const QString &shopIn);

// The lines' quantities summed per good, in the order the goods first occur: two lines
// of one good are tested against the stock together.
struct GoodsQty
{
    QString goodsID;
    double qty = 0;
};
QList<GoodsQty> SumQtyByGoods(const platform::MemDataSet &lines);

// The stock row of a good in a shop.
QString StockQtySQL(const QString &shopID, const QString &goodsID);

// True when the quantity wanted is covered by the stock (equal passes).
bool StockCovers(double wanted, double stock);

inline const QString StockShortMsg = QStringLiteral("库存不足，不允许出库！");
inline const QString BillCodeTakenMsg = QStringLiteral("单据编号重复，请重新输入！");
inline const QString BillSaveFailMsg = QStringLiteral("数据保存失败，请联系管理员！");
