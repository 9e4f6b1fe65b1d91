#pragma once

#include "foundation/MoneyRound.h"

#include <QString>
#include <QStringList>

// The texts of the batch charge, apart from its form so they can be checked without
// widgets.

// The member list of one level (empty: every level); ownShopOnly keeps the list to the
// members of shopId.
QString BatchChargeListSql(const QString &levelId, bool ownShopOnly, const QString &shopId);

// The summary question: members, pay type, the amount and the total, each in whole yuan
// rounded up.
QString BatchChargeQuestion(int members, const QString &payType, Fen amount);

// How a run went: the members charged, and the card numbers of those the procedure
// refused and of those whose call failed, so that whether they were charged is not known.
struct BatchChargeTally
{
    int charged = 0;
    QStringList refused;
    QStringList unknown;
};

// What the operator reads after a run: "操作完成！", then how many members were charged,
// refused and not known, and the card numbers of the refused and of the unknown.
QString BatchChargeSummary(const BatchChargeTally &tally);
