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

// What the operator reads after a run: "操作完成！", then how many members were charged
// and how many refused, and the refused members' card numbers.
QString BatchChargeSummary(int charged, const QStringList &refusedCodes);
