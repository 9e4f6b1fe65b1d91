/*
 * Turns filled bill structs into the exec and update texts of the card operations, and words their
 * log line. Nothing is run here; the caller sends the text. The procedures' arguments go by
 * position, so the order of each list is part of the contract with the database.
 */
#include "members/CardOpsText.h"

#include "foundation/SqlText.h"

#include <QStringList>

namespace {

// The rounding still answers in fen, hence the division: 250 fen becomes 200 and gives "2", 350
// becomes 400 and gives "4".
QString wholeYuan(Fen fen)
{
    return QString::number(RoundHalfEvenToYuan(fen) / 100);
}

} // namespace

QString ReturnCardExecText(const ReturnCardBill &bill)
{
    // The refund keeps its fen while the deposit goes in whole yuan, so the two amounts are not
    // interchangeable.
    const QStringList values {QuotedStr(bill.id), QuotedStr(bill.clientId), QuotedStr(bill.shopId),
        QuotedStr(bill.userId), FenToText(bill.refund), wholeYuan(bill.deposit), QuotedStr(bill.remark)};
    return QStringLiteral("exec PRO_SAVERETURNCARD ") + values.join(QLatin1Char(','));
}

QString ChangeShopExecText(const ChangeShopBill &bill)
{
    QStringList values;
    for (const QString *v :
        {&bill.id, &bill.clientId, &bill.shopId, &bill.userId, &bill.oldShopId, &bill.newShopId, &bill.remark})
        values.append(QuotedStr(*v));
    return QStringLiteral("exec PRO_SAVECHANGESHOP ") + values.join(QLatin1Char(','));
}

QString ChangeCardExecText(const ChangeCardBill &bill, bool withCardBackNo)
{
    QStringList values {QuotedStr(bill.id), QuotedStr(bill.clientId), QuotedStr(bill.shopId), QuotedStr(bill.userId),
        QuotedStr(bill.oldCode), QuotedStr(bill.newCode), wholeYuan(bill.fee), QuotedStr(bill.remark)};
    // These two come last and only on request, since a procedure without the parameters would
    // refuse the extra arguments.
    if (withCardBackNo) {
        values.append(bill.limit ? QStringLiteral("1") : QStringLiteral("0"));
        values.append(QuotedStr(bill.newCardBackNo));
    }
    return QStringLiteral("exec PRO_SAVECHANGERECORD ") + values.join(QLatin1Char(','));
}

QString EndDateUpdateText(const QString &clientId, const QDate &endDate)
{
    const QString where = QStringLiteral(" where ID=") + QuotedStr(clientId);
    // NULL has to stand unquoted; an empty date literal would not clear the field.
    if (!endDate.isValid())
        return QStringLiteral("update T_L_CLIENT set ENDDATE=NULL") + where;
    return QStringLiteral("update T_L_CLIENT set ENDDATE=") + QuotedStr(endDate.toString(QStringLiteral("yyyy-MM-dd")))
        + where;
}

QString CardOpLogText(const QString &caption, const QString &cardCode)
{
    return QStringLiteral("用户进行了[") + caption + QStringLiteral("]操作，会员卡号为：[") + cardCode
        + QStringLiteral("]");
}
