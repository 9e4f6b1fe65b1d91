#pragma once

#include "foundation/MoneyRound.h"

#include <QDate>
#include <QString>

// Statements of the card operations (return, shop change, expiry change, replacement),
// apart from their forms so they can be checked without widgets.
// Every text value goes through QuotedStr; amounts are plain decimal numbers.

// "exec PRO_SAVERETURNCARD": bill ID, member, shop, user (quoted), the refund as a
// decimal number, the deposit in whole yuan (halves to the even neighbour), the remark.
struct ReturnCardBill
{
    QString id;
    QString clientId;
    QString shopId;
    QString userId;
    Fen refund = 0;
    Fen deposit = 0;
    QString remark;
};
QString ReturnCardExecText(const ReturnCardBill &bill);

// "exec PRO_SAVECHANGESHOP", every value quoted.
struct ChangeShopBill
{
    QString id;
    QString clientId;
    QString shopId; // the signed-in shop
    QString userId;
    QString oldShopId; // the member's shop
    QString newShopId;
    QString remark;
};
QString ChangeShopExecText(const ChangeShopBill &bill);

// "exec PRO_SAVECHANGERECORD". The fee goes in whole yuan (halves to the even neighbour).
// withCardBackNo: the procedure takes the bar flag and the new card-face number as well.
struct ChangeCardBill
{
    QString id;
    QString clientId;
    QString shopId;
    QString userId;
    QString oldCode;
    QString newCode;
    Fen fee = 0;
    QString remark;
    bool limit = true;
    QString newCardBackNo;
};
QString ChangeCardExecText(const ChangeCardBill &bill, bool withCardBackNo);

// The update of the member's expiry; a null date makes the card permanent.
QString EndDateUpdateText(const QString &clientId, const QDate &endDate);

// The operation-log line of a card operation on the member's card.
QString CardOpLogText(const QString &caption, const QString &cardCode);
