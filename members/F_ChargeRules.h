#pragma once

#include "foundation/MoneyRound.h"
#include "payments/CheckoutTails.h"

#include <QString>

#include <functional>

// The three amount boxes of the stored-value charge, without widgets: what the member
// pays, the gift the charge rules add, and what is credited (paid + gift). Each box
// follows the others as the operator types; setting a box to the value it already has
// changes nothing, so the boxes come to rest at once.
class ChargeAmounts
{
public:
    // The charge rule for a paid amount: its gift, no rule, or a select that failed.
    struct RuleAnswer
    {
        enum Kind { Found, NoRule, Failed } kind = NoRule;
        Fen gift = 0;
    };
    using RuleLookup = std::function<RuleAnswer(Fen paid)>;

    Fen paid() const { return m_paid; }
    Fen gift() const { return m_gift; }
    Fen credited() const { return m_credited; }
    // The gift of the paid amount's rule got no answer and the operator typed none: the gift
    // and credited boxes show no figure (gift 0, credited the paid amount, until read).
    bool giftUnread() const { return m_giftUnread; }

    // The paid box changed: its rule's gift applies. Without a rule the gift falls back to
    // 0, so that a gift picked up on the way (typing 1000 passes 100) is not credited;
    // a gift or credited amount the operator typed himself after the last rule's gift
    // stays, however many keystrokes the paid amount takes. A failed lookup leaves the gift
    // unread, never another amount's: a gift the operator typed stays his. False when the
    // value is the one the box already had.
    bool setPaid(Fen paid, const RuleLookup &lookup);
    // The rule of the paid amount read again: false while it fails (the gift stays unread).
    bool readGiftAgain(const RuleLookup &lookup);
    // The gift box changed: credited := paid + gift.
    bool setGift(Fen gift);
    // The credited box changed: gift := credited - paid.
    bool setCredited(Fen credited);

private:
    Fen m_paid = 0;
    Fen m_gift = 0;
    Fen m_credited = 0;
    bool m_giftByOperator = false;
    bool m_giftUnread = false;

    void takeRule(const RuleAnswer &answer);
};

// "select * from T_L_CHARGE_RULE where AMT=" + the paid amount as a plain decimal.
QString ChargeRuleSql(Fen paid);

// What the database's PRO_SAVECHARGEAMT takes beyond its base arguments, probed at each
// confirm. False with ErrMsg as soon as a probe got no answer (the rest then false): a
// save built on it would shift the later arguments into the places of the one left out.
struct ChargeProbes
{
    bool trade = false; // @TRADENO
    bool salesman = false; // @T_L_YEWUYUAN_ID
    bool relay = false; // @OSKELCOST
};
bool ProbeChargeProcedure(ChargeProbes *probes, QString &ErrMsg);

// The values of one charge that the saving procedure receives ahead of the checkout's.
struct ChargeBill
{
    QString id;
    QString clientId;
    QString shopId;
    QString userId;
    Fen credited = 0;
    Fen gift = 0;
    Fen paid = 0;
    QString remark;
    QString salesmanId;
};

// "exec PRO_SAVECHARGEAMT " with the bill's values, then ACTUALAMT, CASHCOST, BANKCOST,
// 'BANKNO', OTHERCOST, 'OTHERREMARK', ZHAOLING of the checkout (a charge never passes the
// balance, points or coupon values), then the trade numbers, the salesman and the relay
// amount, each only where the procedure has the parameter: 15 to 20 arguments.
QString ChargeExecText(const ChargeBill &bill, const CheckoutResult &r, const ChargeProbes &probes);
