#pragma once

#include "foundation/MoneyRound.h"

#include <QString>
#include <QStringList>

class Pkg;

// The checkout result: what a checkout dialog hands back in Params when it closes
// with OK, and what the saving procedures of the counter transactions receive after
// their fixed arguments. Amounts in fen; the bag holds them as floats in yuan.
struct CheckoutResult
{
    Fen ACTUALAMT = 0;
    Fen CARDCOST = 0;
    Fen JFCOST = 0;
    qint64 COSTJF = 0;
    Fen CASHCOST = 0;
    Fen BANKCOST = 0;
    QString BANKNO;
    Fen OTHERCOST = 0;
    QString OTHERREMARK;
    Fen ZHAOLING = 0;
    QString TRADENO;
    Fen ALIPAYCOST = 0;
    Fen WXPAYCOST = 0;
    Fen OSKELCOST = 0;
    QString COUPONCODE;
    Fen COUPONCOST = 0;

    // Every key into the bag (amounts as floats in yuan, COSTJF as a whole number).
    void writeTo(Pkg &bag) const;
    // Only the keys named (the older dialogs each write a part of the result).
    void writeTo(Pkg &bag, const QStringList &keys) const;
    // The keys as a dialog left them; absent keys read as 0 or empty.
    static CheckoutResult readFrom(const Pkg &bag);
};

// ACTUALAMT, CARDCOST, JFCOST, COSTJF, CASHCOST, BANKCOST, 'BANKNO', OTHERCOST,
// 'OTHERREMARK', ZHAOLING: numbers bare ("100", "12.5", "0"), texts quoted, joined
// by "," without blanks. It ends a saving procedure's fixed arguments.
QString PaymentTail(const CheckoutResult &r);
// ",'TRADENO',ALIPAYCOST,WXPAYCOST".
QString TradeTail(const CheckoutResult &r);
// ",'COUPONCODE',COUPONCOST".
QString CouponTail(const CheckoutResult &r);
// ",OSKELCOST".
QString RelayTail(const CheckoutResult &r);

// What the database offers the saving procedure: a parameter @TRADENO, table
// T_L_COUPON, a parameter @OSKELCOST (relay false: the procedure takes no relay amount,
// nothing is asked). False with ErrMsg, the rest not asked, as soon as a probe cannot be
// read: a tail left out would shift the later ones into its places, so such a save sends
// nothing.
struct TailProbes
{
    bool trade = false;
    bool coupon = false;
    bool relay = false;
};
bool ProbeCheckoutTails(const QString &procedure, TailProbes *probes, QString &ErrMsg, bool relay = true);

// What the caller's save takes, told to the checkout before it opens (Params
// CheckoutNoTrade, CheckoutNoRelay), so that it offers no tender whose money the save
// would drop: a procedure without @TRADENO receives neither the order number nor the
// Alipay and WeChat Pay amounts; a save without the relay's amount takes no relay. A
// probe that cannot be read offers no such tender.
void TellCheckoutTenders(Pkg &params, bool takesTrade, bool takesRelay = true);
// The same from the saving procedure's own parameters, probed now: @TRADENO for the
// order number and the wallets' amounts, @OSKELCOST for the relay (a catalogued
// procedure receives only the values it has parameters for).
void TellCheckoutTendersOf(Pkg &params, const QString &procedure);

// The optional tails in their order (trade, coupon, relay), each under its probe.
QString OptionalTails(const CheckoutResult &r, const TailProbes &probes);

// The whole exec of a saving procedure: "exec " + procedure + " " + the caller's own
// leading arguments (already in their SQL forms, may be empty) + the payment tail +
// the optional tails the database offers. False with ErrMsg when a probe of the tails
// cannot be read: the caller fails its save as when the exec fails, sending nothing.
bool SavingExecText(
    const QString &procedure, const QString &leadingArgs, const CheckoutResult &r, QString *text, QString &ErrMsg);

// The checkout keys of Params put into the bag of a catalogued saving call under
// their own names (amounts as floats in yuan), next to the caller's keys.
void PutCheckoutArgs(const Pkg &params, Pkg &args);
