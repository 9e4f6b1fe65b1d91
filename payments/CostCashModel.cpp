/*
 * Holds the tender state of a checkout and works out what each tender pays, the change and the
 * result. Ticking a cash box fills in what the others leave of the amount due; a wallet that takes
 * the amount empties the money boxes and the other wallet, so only the coupon stays beside it.
 * Once a wallet is collected its amount is locked and counts as already paid, and the boxes may
 * cover the rest. The result copies the amounts without checking them, so checkOk has to pass
 * first.
 */
#include "payments/CostCashModel.h"

#include "foundation/Pkg.h"
#include "payments/CheckoutModel.h"

namespace {

// The tenders a wallet empties when it takes the amount; the coupon keeps its amount.
constexpr CashBox kMoneyBoxes[] = {CashBox::Card, CashBox::Cash, CashBox::JF, CashBox::Bank, CashBox::Other};

} // namespace

CostCashSetup CostCashSetup::fromBags(CostCashKind kind, const Pkg &params, const Pkg &options)
{
    CostCashSetup s;
    s.kind = kind;
    s.callType = params.GetString(QStringLiteral("CallType"));
    // The due is charged as every form shows it: to the fen, halves away from zero.
    s.costPassed = params.GetValue(QStringLiteral("CostAmt"));
    // The passed value is kept beside the rounded one because a whole-yuan rule needs it: 12.996
    // is 1300 fen here, and dropping decimals from that would give 13 yuan instead of 12.
    s.costAmt = VariantToFenHalfAway(s.costPassed);
    s.points = CheckoutWholeCount(params.GetFloat(QStringLiteral("JF")));
    s.balance = VariantToFen(params.GetValue(QStringLiteral("AMT")));
    s.costDecimal = options.GetString(QStringLiteral("COSTDECIMAL")).trimmed();
    s.canJfdx = CheckoutOptionOn(options, "CANJFDX");
    // Points per yuan count in whole points.
    s.jfdxNum = CheckoutWholeCount(options.GetFloat(QStringLiteral("JFDXNUM")));
    s.canTouZhi = CheckoutOptionOn(options, "CanTouZhi");
    s.fastCostPass = CheckoutOptionOn(options, "FastCostPass");
    s.goodsCostPass = CheckoutOptionOn(options, "GoodsCostPass");
    s.jfdxPass = CheckoutOptionOn(options, "JFDXPass");
    s.jcczPass = CheckoutOptionOn(options, "JCCZPass");
    s.czczPass = CheckoutOptionOn(options, "CZCZPass");
    s.payWay = options.GetString(QStringLiteral("PayWay")).trimmed();
    return s;
}

CostCashModel::CostCashModel(const CostCashSetup &setup)
    : m_setup(setup)
    , m_due(setup.costAmt)
{
    // A charge leaves the constructor early, so no COSTDECIMAL rule touches it: its due stays
    // exact to the fen and m_dueRounded keeps its initial value.
    if (setup.kind == CostCashKind::Charge) {
        // A charge takes no money the member already holds with the shop.
        for (CashBox b : {CashBox::Card, CashBox::JF, CashBox::Coupon}) {
            at(b).offered = false;
            at(b).enabled = false;
        }
        return;
    }
    // An invalid variant means no CostAmt was passed; the rule then acts on the amount in fen.
    m_due = setup.costPassed.isValid() ? CheckoutDue(setup.callType, setup.costDecimal, setup.costPassed, &m_dueRounded)
                                       : CheckoutDue(setup.callType, setup.costDecimal, setup.costAmt, &m_dueRounded);
    // No points tender without a rate: goods would be paid without points spent.
    if (!setup.canJfdx || setup.jfdxNum <= 0)
        at(CashBox::JF).enabled = false;
}

void CostCashModel::setDue(Fen due)
{
    m_due = due;
    // Only a wallet still waiting follows the new due. A collected one keeps what the gateway
    // took, and the boxes keep their amounts.
    for (Wallet w : {Wallet::Alipay, Wallet::WeiXin})
        if (wallet(w).taken && !wallet(w).collected)
            walletAmount(w);
}

// What is already covered without box b, coupon included. A wallet counts only once collected,
// unlike in total(). With 2000 fen of coupon and 3000 collected on a due of 10000, ticking cash
// fills in 5000.
Fen CostCashModel::othersOnFirstTab(CashBox b) const
{
    Fen sum = 0;
    for (int i = 0; i < CashBoxCount; ++i)
        if (i != int(b))
            sum += m_boxes[i].amount;
    // What a wallet has taken is paid as well.
    for (const WalletState &s : m_wallets)
        if (s.collected)
            sum += s.amount;
    return sum;
}

void CostCashModel::setChecked(CashBox b, bool on)
{
    BoxState &s = at(b);
    if (!s.offered || !s.enabled)
        return;
    // Unticking drops the amount, so that a hidden figure cannot stay in the total. Only the
    // coupon loses its text too; a bank number or remark is kept.
    if (!on) {
        s.checked = false;
        s.amount = 0;
        if (b == CashBox::Coupon)
            s.text.clear();
        return;
    }
    s.checked = true;
    // The coupon is not filled from the due: its amount arrives through setCouponAmount after the
    // code is looked up.
    if (b == CashBox::Coupon)
        return;
    const Fen others = othersOnFirstTab(b);
    // When the others already exceed the due, the box stays ticked with the amount it had. When
    // they equal it, the rest is 0 and the box is filled with 0 or less than nothing is never
    // reached.
    if (others > m_due)
        return;
    const Fen rest = m_due - others;
    switch (b) {
    // The card pays at most its balance: a rest of 5000 with a balance of 3000 fills in 3000 and
    // leaves 2000 to another tender.
    case CashBox::Card:
        // A balance below zero fills nothing.
        if (m_setup.balance >= 0)
            s.amount = qMin(rest, m_setup.balance);
        break;
    case CashBox::JF:
        s.amount = PointsCoverUpTo(m_setup.points, m_setup.jfdxNum, rest);
        break;
    default:
        s.amount = rest;
        break;
    }
}

void CostCashModel::setAmount(CashBox b, Fen amount)
{
    at(b).amount = amount;
}

void CostCashModel::setText(CashBox b, const QString &text)
{
    // The comparison has to come before the new text is stored. Setting the same code again keeps
    // its amount.
    BoxState &s = at(b);
    // The amount belongs to the code it was looked up for.
    if (b == CashBox::Coupon && text != s.text)
        s.amount = 0;
    s.text = text;
}

void CostCashModel::setCouponAmount(Fen amount)
{
    at(CashBox::Coupon).amount = amount;
}

// A text that matches none of the four names, or names a box this kind does not offer, such as 余额
// for a charge, selects nothing.
void CostCashModel::applyPayWay()
{
    const QString &way = m_setup.payWay;
    std::optional<CashBox> b;
    if (way == QStringLiteral("现金"))
        b = CashBox::Cash;
    else if (way == QStringLiteral("余额"))
        b = CashBox::Card;
    else if (way == QStringLiteral("银行卡"))
        b = CashBox::Bank;
    else if (way == QStringLiteral("其它"))
        b = CashBox::Other;
    if (b && box(*b).offered && box(*b).enabled)
        setChecked(*b, true);
}

void CostCashModel::setWalletChecked(Wallet w, bool on)
{
    // After a collection the call does nothing, since walletChanged would wipe the collected
    // amount.
    if (hasCollected())
        return;
    at(w).checked = on;
    walletChanged(w, on);
}

void CostCashModel::setPersonal(Wallet w, bool on)
{
    if (hasCollected())
        return;
    at(w).personal = on;
    walletChanged(w, on);
}

void CostCashModel::walletChanged(Wallet w, bool changedOn)
{
    WalletState &s = at(w);
    // Either switch turned on takes the amount, and unticking the wallet while personal is set
    // keeps it taken.
    if (changedOn || s.personal) {
        for (CashBox b : kMoneyBoxes) {
            at(b).checked = false;
            at(b).amount = 0;
        }
        // The whole state is reset, ticks included, because the result has room for one order
        // number only.
        at(otherWallet(w)) = WalletState {};
        s.taken = true;
        walletAmount(w);
        return;
    }
    s.taken = false;
    s.amount = 0;
}

// The wallet takes what the coupon leaves of the amount due, so that the amounts of
// the result add up to the amount due and no change is handed back that nobody paid.
void CostCashModel::walletAmount(Wallet w)
{
    // With 10000 due and a coupon of 3000 the wallet takes 7000; a coupon of 12000 gives 0, not
    // -2000.
    at(w).amount = qMax<Fen>(0, m_due - box(CashBox::Coupon).amount);
}

// Takes the gateway's figure even where it differs from the due, and leaves the boxes alone. From
// here on the wallet's switches and setDue no longer change it.
void CostCashModel::collect(Wallet w, Fen amount)
{
    at(otherWallet(w)) = WalletState {};
    WalletState &s = at(w);
    s.checked = true;
    s.personal = false;
    s.taken = true;
    s.collected = true;
    s.amount = amount;
}

bool CostCashModel::hasCollected() const
{
    return wallet(Wallet::Alipay).collected || wallet(Wallet::WeiXin).collected;
}

bool CostCashModel::othersHoldMoney(Wallet w) const
{
    // Amounts decide, not ticks: a ticked box holding 0 does not count.
    for (const BoxState &b : m_boxes)
        if (b.amount > 0)
            return true;
    return wallet(otherWallet(w)).amount > 0;
}

bool CostCashModel::firstTabEnabled() const
{
    // A wallet found paid leaves the other tenders to the cashier for what it did not cover.
    if (hasCollected())
        return true;
    return !wallet(Wallet::Alipay).taken && !wallet(Wallet::WeiXin).taken;
}

bool CostCashModel::walletTabEnabled(Wallet w) const
{
    return !wallet(otherWallet(w)).taken;
}

bool CostCashModel::scanEnabled(Wallet w) const
{
    // A personal receipt does not go through the gateway, and a collected wallet must not be
    // charged again.
    return wallet(w).taken && !wallet(w).personal && !wallet(w).collected;
}

bool CostCashModel::okDefault() const
{
    return firstTabEnabled();
}

Fen CostCashModel::total() const
{
    Fen sum = 0;
    for (const BoxState &s : m_boxes)
        sum += s.amount;
    for (const WalletState &s : m_wallets)
        sum += s.amount;
    return sum;
}

Fen CostCashModel::change() const
{
    const Fen t = total();
    // Never negative: 10000 paid on 8800 due gives 1200, while a shortfall gives 0 and is left for
    // checkOk to refuse.
    return t > m_due ? t - m_due : 0;
}

qint64 CostCashModel::costJF() const
{
    // Follows the amount in the box, typed or filled in: at 3 points a yuan, 1050 fen is 31.5 and
    // spends 31 points.
    return PointsSpent(m_setup.jfdxNum, box(CashBox::JF).amount);
}

QString CostCashModel::changeText() const
{
    return ChangeLineText(m_due, total());
}

QString CostCashModel::changeHint() const
{
    return ChangeLineHint(m_due, total());
}

QString CostCashModel::balanceLabel() const
{
    return QStringLiteral("（当前会员余额：") + FenToText(m_setup.balance) + QStringLiteral("）");
}

QString CostCashModel::pointsLabel() const
{
    const QString points = QString::number(m_setup.points);
    if (!m_setup.canJfdx)
        return QStringLiteral("（当前会员积分：") + points + QStringLiteral("，系统未开启积分抵现功能）");
    // With the option on but no rate there is no figure to show, so the label is empty.
    if (m_setup.jfdxNum <= 0)
        return QString();
    return QStringLiteral("（当前会员积分：") + points + QStringLiteral("，可抵现")
        + PointsCoverText(m_setup.points, m_setup.jfdxNum) + QStringLiteral("元）");
}

bool CostCashModel::passwordShown() const
{
    const QString &type = m_setup.callType;
    if (m_setup.kind == CostCashKind::Charge)
        return type == QLatin1String("CZCZ") && m_setup.czczPass;
    // Ticks count here, not amounts. The card asks for a password according to the call type, the
    // points under their own option whatever the type.
    const bool card = box(CashBox::Card).checked;
    return (type == QLatin1String("KSXF") && m_setup.fastCostPass && card)
        || (box(CashBox::JF).checked && m_setup.jfdxPass)
        || (type == QLatin1String("SPXF") && m_setup.goodsCostPass && card)
        || (type == QLatin1String("JCCZ") && m_setup.jcczPass && card);
}

std::optional<CostCashModel::Refusal> CostCashModel::checkOk() const
{
    // The shortfall is tested first, so the later checks see a total that reaches the due.
    if (m_due - total() > 0)
        return Refusal {QStringLiteral("支付金额不能小于应付金额！"), std::nullopt};
    if (m_setup.kind == CostCashKind::Consumption) {
        const Fen card = box(CashBox::Card).amount;
        // CanTouZhi lifts the balance limit. An amount of 0 passes even when the balance is
        // negative.
        if (!m_setup.canTouZhi && card > 0 && card > m_setup.balance)
            return Refusal {QStringLiteral("会员余额不足，不能结账！"), CashBox::Card};
        const BoxState &jf = box(CashBox::JF);
        if (jf.checked && !PointsPay(m_setup.points, m_setup.jfdxNum, jf.amount))
            return Refusal {QStringLiteral("会员积分不足，不能结账！"), CashBox::JF};
    }
    // Change can come only out of cash. On 8000 due, 500 cash and 8500 by bank would need 1000
    // back and is refused; 2000 cash and 7000 by bank passes.
    if (change() > box(CashBox::Cash).amount)
        return Refusal {QStringLiteral("找零金额不能大于现金金额！"), std::nullopt};
    return std::nullopt;
}

std::optional<QString> CostCashModel::checkScan(Wallet w) const
{
    // This happens, for example, when the coupon alone covers the amount due.
    if (wallet(w).amount <= 0)
        return QStringLiteral("支付金额不能小于等于0！");
    return std::nullopt;
}

CheckoutResult CostCashModel::result(const QString &tradeNo) const
{
    // After checkOk has passed, the tenders' sum less ZHAOLING equals ACTUALAMT. OSKELCOST keeps
    // its 0, as no box here fills it.
    CheckoutResult r;
    r.ACTUALAMT = m_due;
    r.CARDCOST = box(CashBox::Card).amount;
    r.CASHCOST = box(CashBox::Cash).amount;
    r.BANKCOST = box(CashBox::Bank).amount;
    r.BANKNO = box(CashBox::Bank).text;
    r.JFCOST = box(CashBox::JF).amount;
    r.COSTJF = costJF();
    r.OTHERCOST = box(CashBox::Other).amount;
    r.OTHERREMARK = box(CashBox::Other).text;
    r.ZHAOLING = change();
    r.ALIPAYCOST = wallet(Wallet::Alipay).amount;
    r.WXPAYCOST = wallet(Wallet::WeiXin).amount;
    r.TRADENO = tradeNo;
    r.COUPONCODE = box(CashBox::Coupon).text;
    r.COUPONCOST = box(CashBox::Coupon).amount;
    return r;
}

QStringList CostCashModel::openingKeys() const
{
    // The names must be spelt as in the result's key table, since writeTo skips unknown ones. The
    // wallets' amounts and TRADENO are named only in resultKeys.
    QStringList keys
        = {"CARDCOST", "CASHCOST", "BANKCOST", "JFCOST", "OTHERCOST", "COSTJF", "ZHAOLING", "BANKNO", "OTHERREMARK"};
    if (m_setup.kind == CostCashKind::Consumption)
        keys << "ACTUALAMT"
             << "COUPONCOST"
             << "COUPONCODE";
    return keys;
}

QStringList CostCashModel::resultKeys() const
{
    // A charge leaves out the card, points and coupon keys, matching the boxes its constructor
    // withdraws.
    QStringList keys = {"ACTUALAMT", "CASHCOST", "BANKCOST", "BANKNO", "OTHERCOST", "OTHERREMARK", "ZHAOLING",
        "ALIPAYCOST", "WXPAYCOST", "TRADENO"};
    // The consumption's result is the whole checkout result but the relay's amount.
    if (m_setup.kind == CostCashKind::Consumption)
        keys << "CARDCOST"
             << "JFCOST"
             << "COSTJF"
             << "COUPONCODE"
             << "COUPONCOST";
    return keys;
}
