#pragma once

#include "foundation/MoneyRound.h"
#include "payments/CheckoutTails.h"

#include <QDate>
#include <QString>

#include <optional>

// The count-card charge without its window: the amount due and the uses credited for a
// rule and a quantity, the two boxes read back, and the exec of PRO_SAVECHARGEJC.

// quantity x the price in priceText (0 when it holds no number); nothing when the product
// is beyond MoneyLimitFen either way.
std::optional<Fen> ChargeJCDue(qint64 quantity, const QString &priceText);
// The same as the shortest decimal; empty beyond the bound.
QString ChargeJCDueText(qint64 quantity, const QString &priceText);
// quantity x the whole number in usesText (0 when it holds none); empty beyond 64 bits.
QString ChargeJCUsesText(qint64 quantity, const QString &usesText);

// The amount due as typed or filled: a decimal number and nothing else, taken to the fen
// with halves away from zero as every amount box shows it (140.005 is 140.01).
std::optional<Fen> ParseChargeJCDue(const QString &text);
// The uses credited: a whole number and nothing else.
std::optional<qint64> ParseChargeJCUses(const QString &text);

// The arguments of PRO_SAVECHARGEJC before the checkout result, in their order.
struct ChargeJCArgs
{
    QString id;
    QString clientId;
    QString shopId;
    QString userId;
    QString goodsId;
    QString ruleId;
    Fen due = 0;
    qint64 quantity = 0;
    qint64 uses = 0;
    QString remark;
    QString salesmanId;
    // Sent only when the procedure has @ENDDATE; an invalid date is no expiry ('').
    std::optional<QDate> endDate;
};

// The checkout result as the count-card and package charges pass it, with the salesman
// between: ACTUALAMT, CARDCOST, JFCOST, CASHCOST, BANKCOST, 'BANKNO', OTHERCOST,
// 'OTHERREMARK', ZHAOLING, 'TRADENO', ALIPAYCOST, WXPAYCOST, 'salesman', OSKELCOST. Points
// (COSTJF) and coupons are not passed.
QString ChargeJCPaymentArgs(const CheckoutResult &result, const QString &salesmanId);

// The end date argument: an ISO date literal, '' for no expiry (an invalid date).
QString ChargeJCEndDateArg(const QDate &endDate);

// "exec PRO_SAVECHARGEJC " and its 24 arguments, 25 with the end date: the leading ten,
// the checkout result without points (ACTUALAMT, CARDCOST, JFCOST, CASHCOST, BANKCOST,
// 'BANKNO', OTHERCOST, 'OTHERREMARK', ZHAOLING, 'TRADENO', ALIPAYCOST, WXPAYCOST), the
// salesman, OSKELCOST and the end date as an ISO literal.
QString ChargeJCExecText(const ChargeJCArgs &args, const CheckoutResult &result);
