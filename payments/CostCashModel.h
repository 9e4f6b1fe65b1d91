#pragma once

#include "foundation/MoneyRound.h"
#include "payments/CheckoutTails.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Pkg;

// The two tabbed checkouts opened from menu rows: the consumption's, with every
// tender, and the charge's, which takes only money brought in from outside (no
// balance, points or coupon).
enum class CostCashKind { Consumption, Charge };

// The tenders of the first tab, in their order on it.
enum class CashBox { Card, Cash, JF, Bank, Other, Coupon };
inline constexpr int CashBoxCount = 6;

// The two mobile tabs.
enum class Wallet { Alipay, WeiXin };

inline Wallet otherWallet(Wallet w)
{
    return w == Wallet::Alipay ? Wallet::WeiXin : Wallet::Alipay;
}

struct CostCashSetup
{
    CostCashKind kind = CostCashKind::Consumption;
    QString callType;
    Fen costAmt = 0;
    // Params CostAmt as passed, for the whole-yuan rules; when not set they act on costAmt.
    QVariant costPassed;
    qint64 points = 0; // the member's points (JF)
    Fen balance = 0; // the member's stored value (AMT)
    QString costDecimal;
    bool canJfdx = false;
    qint64 jfdxNum = 0; // points that pay one yuan; 0 or less turns the points tender off
    bool canTouZhi = false;
    bool fastCostPass = false;
    bool goodsCostPass = false;
    bool jfdxPass = false;
    bool jcczPass = false;
    bool czczPass = false;
    QString payWay; // the default tender: "现金", "余额", "银行卡" or "其它"

    static CostCashSetup fromBags(CostCashKind kind, const Pkg &params, const Pkg &options);
};

// The tender arithmetic of the tabbed checkouts without widgets: what ticking a tender
// fills in, how a wallet takes the whole amount, the totals, the change, the checks of
// OK and the result each dialog hands back. The dialog shows this state and forwards
// what the operator does.
class CostCashModel
{
public:
    struct BoxState
    {
        bool offered = true; // the dialog has this tender
        bool enabled = true;
        bool checked = false;
        Fen amount = 0;
        QString text; // bank-card number, remark or coupon code
    };

    struct WalletState
    {
        bool checked = false;
        bool personal = false; // received on the shop's personal account
        bool taken = false; // the wallet holds the amount: the first tab and the other wallet are off
        // The gateway has taken amount: it stays as it is, and the first tab is open again.
        bool collected = false;
        Fen amount = 0;
    };

    struct Refusal
    {
        QString text;
        std::optional<CashBox> focus; // the amount box that takes the focus
    };

    explicit CostCashModel(const CostCashSetup &setup);

    const CostCashSetup &setup() const { return m_setup; }
    CostCashKind kind() const { return m_setup.kind; }
    Fen due() const { return m_due; }
    // True when option COSTDECIMAL rounded the amount due (it is then handed back).
    bool dueRounded() const { return m_dueRounded; }
    // The amount due as edited; a wallet that holds the amount follows it.
    void setDue(Fen due);

    const BoxState &box(CashBox b) const { return m_boxes[int(b)]; }
    const WalletState &wallet(Wallet w) const { return m_wallets[int(w)]; }

    // Ticking fills the tender with what the other boxes of the first tab leave of the
    // amount due (the balance no more than it holds, points no more than they cover);
    // unticking sets it to 0. A coupon's amount comes from its look-up.
    void setChecked(CashBox b, bool on);
    void setAmount(CashBox b, Fen amount);
    // A changed coupon code drops the amount looked up for the previous one.
    void setText(CashBox b, const QString &text);
    void setCouponAmount(Fen amount);
    // The default tender of option PayWay, ticked as a click would.
    void applyPayWay();

    // The wallet's box or its personal box changed.
    void setWalletChecked(Wallet w, bool on);
    void setPersonal(Wallet w, bool on);
    // The gateway reports the wallet's order paid with amount: the wallet holds it for good
    // and the other wallet is off, since the result carries one order number.
    void collect(Wallet w, Fen amount);
    bool hasCollected() const;
    // Whether a tender but wallet (the coupon included) holds an amount above 0.
    bool othersHoldMoney(Wallet w) const;
    bool firstTabEnabled() const;
    bool walletTabEnabled(Wallet w) const;
    bool scanEnabled(Wallet w) const;
    // OK is the default button (Enter presses it) unless a wallet holds the amount.
    bool okDefault() const;

    Fen total() const;
    Fen change() const;
    qint64 costJF() const;

    QString changeText() const;
    QString changeHint() const;
    QString balanceLabel() const;
    QString pointsLabel() const;

    bool passwordShown() const;
    // The checks of OK in order: the amount paid, the balance, the points, the change.
    std::optional<Refusal> checkOk() const;
    // A scan's own check: the wallet's amount must be above 0.
    std::optional<QString> checkScan(Wallet w) const;

    // The result from the boxes, with the order number given (empty for OK).
    CheckoutResult result(const QString &tradeNo) const;
    // The keys of Params the dialog sets when it opens (to 0 or empty), and the keys it
    // writes when it closes with OK.
    QStringList openingKeys() const;
    QStringList resultKeys() const;

private:
    BoxState &at(CashBox b) { return m_boxes[int(b)]; }
    WalletState &at(Wallet w) { return m_wallets[int(w)]; }
    Fen othersOnFirstTab(CashBox b) const;
    void walletChanged(Wallet w, bool changedOn);
    void walletAmount(Wallet w);

    CostCashSetup m_setup;
    Fen m_due = 0;
    bool m_dueRounded = false;
    std::array<BoxState, CashBoxCount> m_boxes;
    std::array<WalletState, 2> m_wallets;
};
