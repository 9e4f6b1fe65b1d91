/*
 * Builds the SQL text of balance adjustments and transfers without running it. NewBalanceBill
 * fills the fields every bill shares, an ExecText function joins them with its figures into one
 * exec statement, and two selects read a remaining count and find a receiving member. Arguments go
 * by position, so their order here must match the procedure's parameters.
 */
#include "members/BalanceChangeText.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/MoneyRound.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"

#include <QStringList>

namespace {

// Arguments are joined as given, so text must already be quoted by the caller.
QString execText(const char *procedure, const QStringList &arguments)
{
    return QStringLiteral("exec ") + QLatin1String(procedure) + QLatin1Char(' ') + arguments.join(QLatin1Char(','));
}

QStringList head(const BalanceBill &bill)
{
    return {QuotedStr(bill.id), QuotedStr(bill.clientId), QuotedStr(bill.shopId), QuotedStr(bill.userId)};
}

QString wholeFigureText(qint64 figure)
{
    return QString::number(figure);
}

} // namespace

BalanceBill NewBalanceBill(const QString &clientId, const QString &remark)
{
    BalanceBill bill;
    // A repeated save replaces this ID with the kept one, as TfrmBalanceTransfer::btnOKClick does,
    // so both attempts carry the same bill.
    NewOrderedID(bill.id);
    bill.clientId = clientId;
    bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    bill.userId = AppInfo->GetString(BagKey::UserID);
    bill.remark = remark;
    return bill;
}

QString AmtChangeExecText(const BalanceBill &bill, qint64 current, qint64 result, qint64 change)
{
    return execText("PRO_SAVECHANGEAMT",
        head(bill) << FenToText(current) << FenToText(result) << FenToText(change) << QuotedStr(bill.remark));
}

// Takes the change before the result, unlike the other two change functions. Both are qint64, so a
// swapped call still compiles.
QString JFChangeExecText(const BalanceBill &bill, qint64 current, qint64 change, qint64 result)
{
    return execText("PRO_SAVECHANGEJF",
        head(bill) << wholeFigureText(current) << wholeFigureText(change) << wholeFigureText(result)
                   << QuotedStr(bill.remark));
}

QString JCChangeExecText(const BalanceBill &bill, const QString &goodsId, qint64 current, qint64 result, qint64 change)
{
    // The good's ID stands between bill and member, so head() cannot supply the start of this
    // list.
    const QStringList arguments {QuotedStr(bill.id), QuotedStr(goodsId), QuotedStr(bill.clientId),
        QuotedStr(bill.shopId), QuotedStr(bill.userId), wholeFigureText(current), wholeFigureText(result),
        wholeFigureText(change), QuotedStr(bill.remark)};
    return execText("PRO_SAVECHANGEJC", arguments);
}

QString MoveAmtExecText(const BalanceBill &bill, qint64 amountFen, const QString &targetId)
{
    return execText(
        "PRO_SAVEMOVEAMT", head(bill) << FenToText(amountFen) << QuotedStr(targetId) << QuotedStr(bill.remark));
}

QString MoveJFExecText(const BalanceBill &bill, qint64 points, const QString &targetId)
{
    return execText(
        "PRO_SAVEMOVEJF", head(bill) << wholeFigureText(points) << QuotedStr(targetId) << QuotedStr(bill.remark));
}

// A pair without a row gives an empty result, not a 0.
QString JCLastSql(const QString &clientId, const QString &goodsId)
{
    return QStringLiteral("select TIMES from T_L_JC_LAST where T_L_CLIENT_ID=") + QuotedStr(clientId)
        + QStringLiteral(" and T_L_GOODS_JC_ID=") + QuotedStr(goodsId);
}

QString TransferTargetSql(const QString &code)
{
    return QStringLiteral("select ID,NAME from T_L_CLIENT where CODE=") + QuotedStr(code);
}
