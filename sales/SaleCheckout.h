#pragma once

#include "payments/CheckoutTails.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {
class MemDataSet;
}

// The saving side of the front-desk sale, without widgets: the total of the lines, the
// line inserts, the exec of PRO_SAVECOSTGOODSAMT and the stock guard.

inline const QString SaleSaveProcedure = QStringLiteral("PRO_SAVECOSTGOODSAMT");

// A number as the saving texts write it: shortest form up to 15 significant digits,
// "." as the decimal point, no grouping, never the user's locale (10, 8.5, 3.33333333333333).
QString SqlNumberText(double value);

// The sum of the AMT column as a currency value: each amount taken to four decimals, the
// sum kept in ten-thousandths so that adding lines adds no binary error.
qint64 LinesTotal4(platform::MemDataSet *lines);
double Total4ToDouble(qint64 total4);

// An amount in yuan as ten-thousandths, the currency type's unit. False for no finite number
// and for an amount beyond what the type holds (922,337,203,685,477.5807 yuan, the bound of
// the database's money as well), which would wrap the sums made of it.
bool AmountToTotal4(double amount, qint64 *total4);
// Whether the lines' total stays within the currency type once line row has the amount
// given (row -1: a line still to be added), and that amount itself fits.
bool LinesTotalFits(platform::MemDataSet *lines, int row, double amount);
// Whether a sum of two totals in ten-thousandths stays within the currency type.
bool Total4SumFits(qint64 a, qint64 b);

// Whether every amount fits the currency type and so does their sum: the check of a
// change that computes every line afresh (re-pricing for another member) before it writes
// any. The refusal shows AmountOutOfRangeMsg (foundation/MoneyRound.h).
bool AmountsFit(const std::vector<double> &amounts);

// One insert per line, in row order, each starting with a blank, for the bill billId.
// The salesman columns are written when the line set has them. newId gives each line a
// fresh ID (the IDs the lines carry on screen are not kept).
QString MakeDetailSQL(platform::MemDataSet *lines, const QString &billId, const std::function<QString()> &newId);

// The lines as a kept checkout result's bill names them (KeptBillLine each, in row order):
// the result is saved again only for the same goods, quantities and amounts.
QStringList FaceLines(platform::MemDataSet *lines);

// What the saving statement is made of besides the checkout result.
struct SaleBill
{
    QString billId;
    QString clientId;
    QString shopId;
    QString userId;
    QString salesmanId; // the whole-bill salesman, empty when the lines carry their own
    QString detailSql;
    double total = 0;
    QString remark;
};

// "exec PRO_SAVECOSTGOODSAMT " + the bill's arguments + the payment tails the database
// offers; false with ErrMsg when their probes cannot be read (SavingExecText).
bool SaleExecText(const SaleBill &bill, const CheckoutResult &result, QString *text, QString &ErrMsg);

// The stock guard of option ZEROOUT: every line with a quantity above 0 whose goods is not
// a service must be covered by the shop's stock, counting all lines of that goods together.
// False at the first line that is not, with its row in *row and the text to show in errMsg.
// Runs on QryPkg.
bool CheckSaleStock(platform::MemDataSet *lines, const QString &shopId, QString &errMsg, int *row);

inline const QString StockShortMsg = QStringLiteral("系统设置不允许负库存出库，当前行商品库存不足！");
inline const QString GoodsMissingMsg = QStringLiteral("商品不存在，请检查！");
