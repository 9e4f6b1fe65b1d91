#pragma once

#include <QString>
#include <QtGlobal>

// What the card dialogs send and decide, apart from their widgets.

// The walk-in customer: the row of VIW_T_L_CLIENT with this ID.
inline constexpr char WalkInClientId[] = "-1";

// A keyboard-wedge reader types the whole number and Enter within a few hundred
// milliseconds; a person does not. With option CardReadOnly = 1 a code is taken only
// when OK comes at most this long after its first character.
inline constexpr qint64 SwipeWindowMs = 800;

// The members matching a card number, card-face number or mobile number; the code is
// sent untrimmed.
QString CardInputSql(const QString &code);
// Whether the member's card may take the operation; withCardInput adds ",1" for a
// procedure that has the parameter @CARDINPUT.
QString CheckCardIdSql(const QString &clientId, const QString &modalType, bool withCardInput);
// Finds the member by code and checks the card for the operation in one call.
QString CheckCardSql(const QString &code, const QString &modalType);

// The plain card dialog offers the walk-in customer for the counter operations whose
// code occurs in ",FASTCOST,GOODSCOST,JSCOST," (letter case ignored).
bool CardInputOffersWalkIn(const QString &modalType);
// The dialog with password offers it for FASTCOST and GOODSCOST exactly.
bool CardInputPassOffersWalkIn(const QString &modalType);

// True when a code begun at startTick (-1: never begun by a keystroke, as a pasted
// code) is refused as typed by hand at now.
bool TypedByHand(qint64 startTick, qint64 now);

// Milliseconds since an arbitrary fixed point, never going back. Tests put their own
// clock in place (null restores the system's).
using CardTickClock = qint64 (*)();
qint64 CardTickCount();
void SetCardTickClock(CardTickClock clock);

// The card on the contactless reader, else the number of the resident ID card on the
// ID-card reader; empty when neither gave one.
QString ReadMemberCardCode();
