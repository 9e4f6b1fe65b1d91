#pragma once

#include <QString>
#include <QtGlobal>

// Statements of the balance adjustments and transfers, apart from their forms so they can
// be checked without widgets. Text values go through QuotedStr; the figures are written
// unquoted as plain decimals in their shortest form (fen for money, whole numbers for
// points and uses).

// What every adjustment and transfer sends first: the new bill, the member, the shop and
// the user signed in, and the remark (sent last).
struct BalanceBill
{
    QString id;
    QString clientId;
    QString shopId;
    QString userId;
    QString remark;
};

// A new bill (time-ordered ID) of the member at the shop and by the user signed in.
BalanceBill NewBalanceBill(const QString &clientId, const QString &remark);

// PRO_SAVECHANGEAMT: current balance, resulting balance, change (fen).
QString AmtChangeExecText(const BalanceBill &bill, qint64 current, qint64 result, qint64 change);
// PRO_SAVECHANGEJF: current points, change, resulting points (the change comes first here).
QString JFChangeExecText(const BalanceBill &bill, qint64 current, qint64 change, qint64 result);
// PRO_SAVECHANGEJC: the count good before the member; current uses, resulting uses, change.
QString JCChangeExecText(const BalanceBill &bill, const QString &goodsId, qint64 current, qint64 result, qint64 change);
// PRO_SAVEMOVEAMT / PRO_SAVEMOVEJF: the amount (fen) or points, then the receiving member.
QString MoveAmtExecText(const BalanceBill &bill, qint64 amountFen, const QString &targetId);
QString MoveJFExecText(const BalanceBill &bill, qint64 points, const QString &targetId);

// The member's remaining uses of a count good.
QString JCLastSql(const QString &clientId, const QString &goodsId);
// The receiving member of a transfer by his card code.
QString TransferTargetSql(const QString &code);
