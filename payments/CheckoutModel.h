#pragma once

#include "foundation/MoneyRound.h"
#include "payments/CheckoutTails.h"

#include <QString>

#include <array>
#include <optional>

class Pkg;

// The tenders of the checkout, in the order of their rows on the screen.
enum class Tender { Card, Cash, Bank, JF, Coupon, Other, Alipay, WeiXin, Oskel };
inline constexpr int TenderCount = 9;

// Whether a switch of the checkout options (a Pkg of option rows) is on: its text is "1".
bool CheckoutOptionOn(const Pkg &options, const char *name);

// A whole count of an option or a parameter (points, JFDXNUM): the figure's floor, a figure
// past 64 bits (the whole digits a box takes) read as the bound, an undefined one as 0.
qint64 CheckoutWholeCount(double figure);

// The points tender's arithmetic, exact in 128 bits for every count and amount: whether the
// member's points pay an amount at JFDXNUM points a yuan, the points it spends (its floor,
// bounded to 64 bits) and the most the points pay, to the fen, as the "可抵" figure shows it.
bool PointsPay(qint64 points, qint64 jfdxNum, Fen amount);
qint64 PointsSpent(qint64 jfdxNum, Fen amount);
QString PointsCoverText(qint64 points, qint64 jfdxNum);
// What the points tender fills in for an amount: the amount, or the most the points pay.
Fen PointsCoverUpTo(qint64 points, qint64 jfdxNum, Fen amount);

// The amount due as the checkout takes it: for a quick consumption or a goods sale
// (KSXF, SPXF) option COSTDECIMAL drops the decimals ("抹零到元") or rounds to the
// nearest yuan with halves to even ("四舍五入到元"). *rounded tells whether such a
// rule applied (the caller then hands the whole yuan back in Params CostAmt).
Fen CheckoutDue(const QString &callType, const QString &costDecimal, Fen costAmt, bool *rounded = nullptr);
// The same on the amount as the caller passed it (Params CostAmt): a whole-yuan rule acts
// on that amount, not on it already taken to the fen (12.996 dropped is 12, 13.495 rounded
// is 13); without one the due is the amount to the fen, halves away from zero.
Fen CheckoutDue(const QString &callType, const QString &costDecimal, const QVariant &passed, bool *rounded = nullptr);

// The change line: the change (0.00 when nothing is over) + "元（合计支付金额" + the
// total + "元）"; its hint is the change as a number text.
QString ChangeLineText(Fen due, Fen total);
QString ChangeLineHint(Fen due, Fen total);

// What the checkout is opened with: the caller's keys of Params and the options that
// rule the tenders.
struct CheckoutSetup
{
    QString callType;
    Fen costAmt = 0;
    // Params CostAmt as passed, for the whole-yuan rules; when not set they act on costAmt.
    QVariant costPassed;
    bool member = false;
    qint64 points = 0; // the member's points (JF)
    Fen balance = 0; // the member's stored value (AMT)
    QString costDecimal;
    bool canChangeAmt = false;
    bool canJfdx = false;
    qint64 jfdxNum = 0; // points that pay one yuan; 0 or less turns the points tender off
    bool canTouZhi = false;
    bool chargeFuZhi = false;
    bool goodsCostMinus = false;
    bool fastCostPass = false;
    bool goodsCostPass = false;
    bool jfdxPass = false;
    bool alipayOwnAccount = false; // APAppID empty: Alipay receipts go to the shop's own account
    bool weixinOwnAccount = false; // WXSHOPID and WXSubShop empty: the same for WeChat Pay
    // What the caller's save cannot take (Params CheckoutNoRelay, CheckoutNoTrade): the
    // relay's amount, or the order number with the Alipay and WeChat Pay amounts.
    bool noRelay = false;
    bool noTrade = false;

    static CheckoutSetup fromBags(const Pkg &params, const Pkg &options);
};

// The tender arithmetic of the checkout dialog, without widgets: which tenders can be
// chosen, what choosing one fills in, the totals, the change and the checks before
// the result is handed back. The dialog shows this state and forwards what the
// operator does.
class CheckoutModel
{
public:
    struct TenderState
    {
        bool enabled = true; // the picture takes clicks
        bool selected = false;
        Fen amount = 0;
        bool blank = false; // the amount box shows no text
        bool amountEnabled = false;
        bool secondEnabled = false; // coupon code, remark or scan box
        QString second; // its text
        bool personal = false; // Alipay / WeChat Pay: received on a personal account
        // Alipay / WeChat Pay: the gateway has taken this amount; it stays as it is.
        bool collected = false;
    };

    // Which box wants the focus after an operation.
    enum class Focus { None, Amount, Second };

    // A refused check: the warning and the tender whose amount box takes the focus.
    struct Refusal
    {
        QString text;
        std::optional<Tender> focus;
    };

    // Rounds the amount due, turns off the tenders the customer and the call type
    // cannot use, and selects the default tender.
    explicit CheckoutModel(const CheckoutSetup &setup);

    const CheckoutSetup &setup() const { return m_setup; }
    const TenderState &state(Tender t) const { return m_tenders[index(t)]; }
    Fen due() const { return m_due; }
    // True when an option rounded the amount due to whole yuan (it is then handed back).
    bool dueRounded() const { return m_dueRounded; }
    void setDue(Fen due) { m_due = due; }

    // A click on the tender's picture: selects an unselected tender, unselects a
    // selected one; a disabled tender ignores it.
    Focus click(Tender t);
    Focus select(Tender t);
    void unselect(Tender t);

    // Typed amounts: an amount, or a box left empty.
    void setAmount(Tender t, Fen amount);
    void setBlank(Tender t);
    // The text of the coupon code, remark or scan box. A changed coupon code drops the
    // amount looked up for the previous one.
    void setSecond(Tender t, const QString &text);
    void setCouponAmount(Fen amount);
    Focus setPersonal(Tender t, bool personal);

    // The amount due minus the other tenders, never below 0.
    Fen remaining(Tender t) const;
    Fen total() const;
    Fen change() const;
    // The points the points amount spends: Floor(amount x JFDXNUM).
    qint64 costJF() const;

    // A scanned payment is waiting: Alipay or WeChat Pay without the personal box, or
    // the relay, selected.
    bool isScanMode(Tender t) const;
    // OK, its return key and Enter in the amount boxes work only without a waiting scan.
    bool okEnabled() const;
    // Before a scan: every other waiting scan is unselected, so that no amount that
    // was never collected ends up in the result.
    void clearOtherScans(Tender t);
    // The gateway reports the wallet's order paid with amount: the wallet holds it for
    // good (no click, zero rule or personal box changes it) and no other scan can be
    // started, since the result carries one order number.
    void collect(Tender wallet, Fen amount);
    bool hasCollected() const;
    // Whether any tender but wallet (the coupon included) holds an amount above 0.
    bool othersHoldMoney(Tender wallet) const;

    // The checks of OK in order (amount, balance, points, change); scan true for the
    // checks a scan runs (amount, balance, points).
    std::optional<Refusal> checkAmounts(bool scan) const;
    // A scan's own first check: its amount must be above 0.
    std::optional<Refusal> checkScanAmount(Tender t) const;
    bool needsPassword() const;

    // The result for OK (BANKNO and TRADENO empty).
    CheckoutResult result() const;

    QString changeText() const;
    QString changeHint() const;
    QString pointsLabel() const;
    QString balanceLabel() const;

private:
    static int index(Tender t) { return int(t); }
    TenderState &at(Tender t) { return m_tenders[index(t)]; }
    void applyZeroRule(Tender t, std::initializer_list<Tender> others);
    void setMobileBoxes(Tender t);
    Focus selectMoney(Tender t);
    Focus selectWallet(Tender t);

    CheckoutSetup m_setup;
    Fen m_due = 0;
    bool m_dueRounded = false;
    std::array<TenderState, TenderCount> m_tenders;
};
