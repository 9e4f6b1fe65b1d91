/*
 * Writes gateway results to the database and remembers, in two in-memory sets, the refunds that
 * must not be sent again. RecordPayment runs the statement and, on failure, logs the reply and
 * warns; the other Record functions build the statement and its wording for it. A relay refund
 * whose mark fails goes into one set, a refund with a lost answer into the other. Both sets live
 * in the process alone, so a restart forgets them.
 */
#include "payments/PayRecord.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "payments/AlipayRequest.h"
#include "payments/OskelPayRequest.h"
#include "payments/WXPayRequest.h"

#include <QSet>

namespace {

// "T_L_OSKELPAY/<ID>" of every refund whose mark failed in this run.
QSet<QString> &unmarkedRefunds()
{
    static QSet<QString> rows;
    return rows;
}

// The same of every refund whose answer was lost in this run.
QSet<QString> &unknownRefunds()
{
    static QSet<QString> rows;
    return rows;
}

QString refundKey(const QString &table, const QString &rowId)
{
    // The table name is upper-cased so that callers may differ in case: "t_l_oskelpay" and "15"
    // give "T_L_OSKELPAY/15". The row ID is compared exactly as given.
    return table.toUpper() + QLatin1Char('/') + rowId;
}

} // namespace

bool RecordPayment(
    const QString &sql, const QString &what, const QString &tradeNo, const QString &reply, const QString &rowId)
{
    QString error;
    // The database error stays in this local variable, so LastErrMsg is not passed to this call.
    if (QryPkg->doSQL(sql, error))
        return true;
    // The money has moved: the reply is all that is left to put the record right by hand.
    QString line = reply;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The row part is left out for inserts, which have no row ID to name yet.
    const QString row = rowId.isEmpty() ? QString() : QStringLiteral("，记录ID：") + rowId;
    WriteLogFile(ErrorLogFile,
        what + QStringLiteral("，交易号：") + tradeNo + row + QStringLiteral("，记录保存失败：") + error
            + QStringLiteral("，应答：") + line);
    ShowWarn(what + QStringLiteral("，但记录保存失败，交易号：") + tradeNo + row
            + QStringLiteral("。请记下交易号并联系管理员补录！"),
        QStringLiteral("警告"));
    return false;
}

bool RecordRelayRefund(const QString &rowId, const QString &tradeNo, const QString &reply)
{
    if (RecordPayment(OskelRefundSql(AppInfo->GetString(BagKey::UserID), rowId), QStringLiteral("移动支付退款已成功"),
            tradeNo, reply, rowId))
        return true;
    // Kept only after the mark has failed; a marked row is already recorded as refunded in the
    // table. The table name here must match the one later given to IsUnmarkedRefund, apart from
    // case.
    unmarkedRefunds().insert(refundKey(QStringLiteral("T_L_OSKELPAY"), rowId));
    return false;
}

bool IsUnmarkedRefund(const QString &table, const QString &rowId)
{
    return unmarkedRefunds().contains(refundKey(table, rowId));
}

void KeepUnknownRefund(
    const QString &caption, const QString &table, const QString &rowId, const QString &tradeNo, const QString &amount)
{
    // Retried blindly, a refund the gateway did pay out would be paid twice.
    unknownRefunds().insert(refundKey(table, rowId));
    WriteLogFile(ErrorLogFile,
        caption + QStringLiteral("：退款结果未知，交易号：") + tradeNo + QStringLiteral("，退款金额：") + amount
            + QStringLiteral("元，记录ID：") + rowId);
}

bool IsUnknownRefund(const QString &table, const QString &rowId)
{
    return unknownRefunds().contains(refundKey(table, rowId));
}

void ForgetUnmarkedRefunds()
{
    unmarkedRefunds().clear();
    unknownRefunds().clear();
}

void RecordAlipayPayment(const QJsonObject &response, const QString &tradeNo, const QString &reply)
{
    const QString alipayNo = response.value(QStringLiteral("trade_no")).toString();
    // The result is dropped because a failed record does not undo the payment; RecordPayment has
    // already logged and warned. The trade number joins both sides' numbers, so order A1 with
    // trade_no 2088 is reported as "A1/2088", and as "A1" when the reply has no trade_no.
    RecordPayment(AlipayInsertSql(response, AppInfo->GetString(BagKey::UserID), AppInfo->GetString(BagKey::T_L_SHOP_ID),
                      AccOpt->GetString(QStringLiteral("APAppID"))),
        QStringLiteral("支付宝已收款"), tradeNo + (alipayNo.isEmpty() ? QString() : QLatin1String("/") + alipayNo),
        reply);
}

void RecordWXPayment(const QMap<QString, QString> &elements, const QString &tradeNo, const QString &reply)
{
    const QString transactionId = elements.value(QStringLiteral("transaction_id"));
    RecordPayment(WXInsertSql(elements, AppInfo->GetString(BagKey::UserID), AppInfo->GetString(BagKey::T_L_SHOP_ID)),
        QStringLiteral("微信已收款"),
        tradeNo + (transactionId.isEmpty() ? QString() : QLatin1String("/") + transactionId), reply);
}
