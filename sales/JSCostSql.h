#pragma once

#include "foundation/MoneyRound.h"
#include "payments/CheckoutTails.h"

#include <QDateTime>
#include <QString>

// The statements of the timed-billing board, composed without widgets.

// A contains match for a typed text: " like '%text%'" with the text's own %, _, [ and ]
// taken literally, so a tag such as "A_1" matches only itself.
QString LikeContains(const QString &text);

// The filter bar as the operator left it (texts trimmed by the caller or not: blank
// boxes add nothing).
struct JSCostFilter
{
    QString code; // card number
    QString name;
    QString itemId; // timed item, the ID kept with the combo's entry
    QString cardNo; // tag or table
};

// The open visits of the shop with their running charge, oldest first.
QString JSCostBoardSQL(const QString &shopId, const JSCostFilter &filter);

// A new visit under the ID the program made for it (kept when the insert fails, so that
// a check-in whose answer was lost can be found); the database stamps the check-in with
// its own clock.
struct JSCostCheckIn
{
    QString id;
    QString userId;
    QString clientId;
    QString itemId;
    QString shopId;
    QString cardNo;
    QString salesmanId;
    QString salesmanName;
};
QString JSCostCheckInSQL(const JSCostCheckIn &visit);

// The card number a kept timed bill names its member by (CODE of T_L_CLIENT, read on QryPkg;
// empty for the walk-in "-1" and for no row): read once the card dialog named the member, not
// taken from the tag handed to the customer. False when the select failed.
bool ReadVisitMemberCard(const QString &clientId, QString &card);

// A check-out of one board row: the charge and its moment as that row was loaded.
struct JSCostCheckOut
{
    QString visitId;
    QString clientId;
    QString shopId;
    QString userId;
    double cost = 0; // the row's COST as the view computed it, sent as it stands
    QDateTime nowDate;
};

// "exec PRO_SAVECOSTJS " with the visit ID twice, the member, shop and employee, an
// empty salesman (the visit keeps its own on its row), the charge and its moment, the
// payment tail and the trade and coupon tails the database offers. The procedure takes
// no relay tail, whatever the probe says.
QString JSCostSaveExec(const JSCostCheckOut &visit, const CheckoutResult &paid, TailProbes probes);
