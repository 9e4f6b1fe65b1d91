#pragma once

#include "foundation/MoneyRound.h"

#include <QString>

// Statements of the opening balances ("期初") of stored value, count goods and points,
// apart from their forms so they can be checked without widgets. Text values go through
// QuotedStr; amounts are plain decimals, uses and points whole numbers.

// The three kinds, one page each.
enum class OpeningKind { Amount, Count, Points };

// The table of a kind: T_L_STARTAMT, T_L_STARTJC, T_L_STARTJF.
QString OpeningTable(OpeningKind kind);

// The page's list: every row, or only the member's (and, on the count page, the count
// good's) when chosen.
QString OpeningListSql(OpeningKind kind, const QString &clientId, const QString &goodsId);

// Replaces a member's opening row (on the count page the row of one count good): the
// delete, the insert when the value is not 0 and, for stored value and points, the
// procedure that recomputes the member's balance, as one transaction, so that a failed
// insert never leaves the member without his row. value is fen for stored value, a
// whole number otherwise.
QString OpeningSaveText(OpeningKind kind, const QString &clientId, const QString &goodsId, qint64 value);

// The delete of one row by its ID.
QString OpeningDeleteSql(OpeningKind kind, const QString &rowId);
