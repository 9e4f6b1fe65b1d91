/*
 * Holds the state and arithmetic of a checkout: which tenders are chosen, what each pays and
 * whether the split may be closed. CheckoutSetup::fromBags reads the call and the options, and the
 * constructor fixes the due, disables unusable tenders and preselects one. Clicks go through click
 * and select, which fill a tender with what the others leave open, while typed figures arrive
 * through the setters. checkAmounts must pass before result is used, since result copies the
 * figures unchecked. Amounts are whole fen, and a collected wallet can no longer be unselected.
 */
#include "payments/CheckoutModel.h"

#include "foundation/BagKeys.h"
#include "foundation/Pkg.h"
#include "platform/ScaledSum.h"

#include <cmath>
#include <limits>

namespace {

const QString kKSXF = QStringLiteral("KSXF");
const QString kSPXF = QStringLiteral("SPXF");
const QString kCZCZ = QStringLiteral("CZCZ");
const QString kJCCZ = QStringLiteral("JCCZ");

} // namespace

// On means exactly "1" after trimming: " 1 " counts, while an empty text or "true" is off.
bool CheckoutOptionOn(const Pkg &options, const char *name)
{
    return options.GetString(QString::fromLatin1(name)).trimmed() == QLatin1String("1");
}

qint64 CheckoutWholeCount(double figure)
{
    // 2^63 is a double: from it on, and for an infinite figure, the bound.
    constexpr double bound = 9223372036854775808.0;
    // Must come first: every comparison with NaN is false, so it would reach the cast, whose
    // result is then undefined.
    if (std::isnan(figure))
        return 0;
    if (figure >= bound)
        return std::numeric_limits<qint64>::max();
    // Strictly below, because -2^63 itself fits in a qint64, whereas +2^63 does not.
    if (figure < -bound)
        return std::numeric_limits<qint64>::min();
    // Rounds down, not towards zero: 2.9 gives 2 and -0.5 gives -1.
    return qint64(std::floor(figure));
}

namespace {

// The most the points pay, in fen: 0 without points or a rate.
platform::Int128 PointsCoverFen(qint64 points, qint64 jfdxNum)
{
    if (jfdxNum <= 0 || points <= 0)
        return 0;
    // jfdxNum is points per yuan, hence the factor 100 for fen. 250 points at 30 per yuan give
    // 25000 / 30 = 833 fen, the rest cut off. The product is taken in 128 bits because points
    // times 100 can exceed 64.
    return platform::Int128(points) * 100 / jfdxNum;
}

} // namespace

// Compares by multiplication, so no rounding enters. With 250 points at 30 per yuan, 833 fen needs
// 24990 of 25000 and passes, 834 fen needs 25020 and does not. A rate of 0 makes the right side 0,
// so any points figure that is not negative passes.
bool PointsPay(qint64 points, qint64 jfdxNum, Fen amount)
{
    return platform::Int128(points) * 100 >= platform::Int128(amount) * jfdxNum;
}

qint64 PointsSpent(qint64 jfdxNum, Fen amount)
{
    if (jfdxNum <= 0 || amount <= 0)
        return 0;
    // Cuts off the part of a point: 833 fen at 30 per yuan is 24990 / 100, so 249 points are
    // spent. A result beyond 64 bits is held at the largest qint64.
    const platform::Int128 spent = platform::Int128(amount) * jfdxNum / 100;
    return spent > std::numeric_limits<qint64>::max() ? std::numeric_limits<qint64>::max() : qint64(spent);
}

QString PointsCoverText(qint64 points, qint64 jfdxNum)
{
    return platform::decimalText(PointsCoverFen(points, jfdxNum), 2);
}

Fen PointsCoverUpTo(qint64 points, qint64 jfdxNum, Fen amount)
{
    const platform::Int128 cover = PointsCoverFen(points, jfdxNum);
    // Compared in 128 bits before narrowing; the cast is reached just when the cover is below
    // amount, so it fits a Fen.
    return cover < amount ? Fen(cover) : amount;
}

namespace {

enum class CheckoutWholeYuan { None, Floor, Round };

// Option COSTDECIMAL's whole-yuan rule, which only a quick consumption and a goods sale take.
CheckoutWholeYuan CheckoutWholeYuanRule(const QString &callType, const QString &costDecimal)
{
    if (callType != kKSXF && callType != kSPXF)
        return CheckoutWholeYuan::None;
    if (costDecimal == QStringLiteral("抹零到元"))
        return CheckoutWholeYuan::Floor;
    if (costDecimal == QStringLiteral("四舍五入到元"))
        return CheckoutWholeYuan::Round;
    return CheckoutWholeYuan::None;
}

} // namespace

Fen CheckoutDue(const QString &callType, const QString &costDecimal, Fen costAmt, bool *rounded)
{
    const CheckoutWholeYuan rule = CheckoutWholeYuanRule(callType, costDecimal);
    // Tells that a whole-yuan rule applies, not that the figure changed: a due of 12.00 under the
    // floor rule also sets it.
    if (rounded)
        *rounded = rule != CheckoutWholeYuan::None;
    return rule == CheckoutWholeYuan::Floor ? FloorToYuan(costAmt)
        : rule == CheckoutWholeYuan::Round  ? RoundHalfEvenToYuan(costAmt)
                                            : costAmt;
}

// Applies the rule to the figure as passed rather than to its fen. 12.996 floors to 12 yuan here,
// but rounded to fen first it would be 13.00 and floor to 13.
Fen CheckoutDue(const QString &callType, const QString &costDecimal, const QVariant &passed, bool *rounded)
{
    const CheckoutWholeYuan rule = CheckoutWholeYuanRule(callType, costDecimal);
    if (rounded)
        *rounded = rule != CheckoutWholeYuan::None;
    return rule == CheckoutWholeYuan::Floor ? VariantFloorToYuan(passed)
        : rule == CheckoutWholeYuan::Round  ? VariantRoundHalfEvenToYuan(passed)
                                            : VariantToFenHalfAway(passed);
}

QString ChangeLineText(Fen due, Fen total)
{
    const QString sum = QStringLiteral("元（合计支付金额") + FenToText(total) + QStringLiteral("元）");
    // A total short of the due shows 0.00 and not a negative change. With 80.00 due and 100.00
    // paid the line starts with 20.00 and names 100.00 as the sum.
    return (due >= total ? QStringLiteral("0.00") : FenToText(total - due)) + sum;
}

QString ChangeLineHint(Fen due, Fen total)
{
    return FenToText(due >= total ? 0 : total - due);
}

CheckoutSetup CheckoutSetup::fromBags(const Pkg &params, const Pkg &options)
{
    CheckoutSetup s;
    s.callType = params.GetString(QStringLiteral("CallType"));
    // The due is charged as every form shows it: to the fen, halves away from zero.
    s.costPassed = params.GetValue(QStringLiteral("CostAmt"));
    // Both forms are kept: the constructor rounds to yuan from costPassed and falls back on
    // costAmt when no figure was passed.
    s.costAmt = VariantToFenHalfAway(s.costPassed);
    // Any ClientID other than "-1" counts as a member, an empty one included.
    s.member = params.GetString(BagKey::ClientID) != QLatin1String("-1");
    s.points = CheckoutWholeCount(params.GetFloat(QStringLiteral("JF")));
    s.balance = VariantToFen(params.GetValue(QStringLiteral("AMT")));
    s.costDecimal = options.GetString(QStringLiteral("COSTDECIMAL")).trimmed();
    s.canChangeAmt = CheckoutOptionOn(options, "CHANGEAMT");
    s.canJfdx = CheckoutOptionOn(options, "CANJFDX");
    // Points per yuan count in whole points.
    s.jfdxNum = CheckoutWholeCount(options.GetFloat(QStringLiteral("JFDXNUM")));
    s.canTouZhi = CheckoutOptionOn(options, "CanTouZhi");
    s.chargeFuZhi = CheckoutOptionOn(options, "CHARGEFUZHI");
    s.goodsCostMinus = CheckoutOptionOn(options, "GOODSCOSTMINUS");
    s.fastCostPass = CheckoutOptionOn(options, "FastCostPass");
    s.goodsCostPass = CheckoutOptionOn(options, "GoodsCostPass");
    s.jfdxPass = CheckoutOptionOn(options, "JFDXPass");
    s.alipayOwnAccount = options.GetString(QStringLiteral("APAppID")).isEmpty();
    // Both IDs must be empty for the shop's own account; one of them is enough for scanning to be
    // the starting mode.
    s.weixinOwnAccount = options.GetString(QStringLiteral("WXSHOPID")).isEmpty()
        && options.GetString(QStringLiteral("WXSubShop")).isEmpty();
    s.noRelay = params.GetBool(QStringLiteral("CheckoutNoRelay"));
    s.noTrade = params.GetBool(QStringLiteral("CheckoutNoTrade"));
    return s;
}

CheckoutModel::CheckoutModel(const CheckoutSetup &setup)
    : m_setup(setup)
    , m_due(setup.costAmt)
{
    m_due = setup.costPassed.isValid() ? CheckoutDue(setup.callType, setup.costDecimal, setup.costPassed, &m_dueRounded)
                                       : CheckoutDue(setup.callType, setup.costDecimal, setup.costAmt, &m_dueRounded);
    const bool czcz = setup.callType == kCZCZ;
    if (!setup.member || czcz) {
        at(Tender::Card).enabled = false;
        at(Tender::JF).enabled = false;
    }
    // No points tender without a rate: goods would be paid without points spent.
    if (!setup.canJfdx || setup.jfdxNum <= 0)
        at(Tender::JF).enabled = false;
    // A stored-value charge is never paid from coupons, and the count-card and package
    // charges pass no coupon to their procedures, so it would never be redeemed.
    if (czcz || setup.callType == kJCCZ)
        at(Tender::Coupon).enabled = false;
    // Money the save would drop is not taken: no tender its caller cannot pass on.
    if (setup.noRelay)
        at(Tender::Oskel).enabled = false;
    if (setup.noTrade) {
        at(Tender::Alipay).enabled = false;
        at(Tender::WeiXin).enabled = false;
    }
    // Brings the tenders to their resting state, which for the wallets and Oskel includes a blank
    // amount. It has to precede the preselection, which fills its amount from what the others
    // hold.
    for (int i = 0; i < TenderCount; ++i)
        unselect(Tender(i));
    // A member starts on Card, except in the two charges named here; all others start on Cash.
    // With 100.00 due and a balance of 30.00, Card opens at 30.00 and 70.00 stays open.
    const bool fromBalance = setup.member && !czcz && setup.callType != kJCCZ;
    select(fromBalance ? Tender::Card : Tender::Cash);
}

// Works as a toggle. A collected wallet is disabled, so a click on it ends at the first test.
CheckoutModel::Focus CheckoutModel::click(Tender t)
{
    if (!state(t).enabled)
        return Focus::None;
    if (state(t).selected) {
        unselect(t);
        return Focus::None;
    }
    return select(t);
}

CheckoutModel::Focus CheckoutModel::select(Tender t)
{
    if (!state(t).enabled)
        return Focus::None;
    switch (t) {
    case Tender::Card:
    case Tender::Cash:
    case Tender::Bank:
    case Tender::Other:
        return selectMoney(t);
    case Tender::JF: {
        TenderState &s = at(t);
        s.selected = true;
        s.amountEnabled = true;
        s.blank = false;
        s.amount = 0;
        const Fen r = remaining(t);
        // The open amount exceeds the due when another tender is negative or the due itself is;
        // points then stay at 0. Otherwise they fill what they cover. No other tender is
        // displaced, as applyZeroRule is not called for points.
        if (m_due >= r)
            s.amount = PointsCoverUpTo(m_setup.points, m_setup.jfdxNum, r);
        return Focus::None;
    }
    // Starts at 0 and leaves the other tenders alone: the coupon's value is known once its code
    // has been looked up and setCouponAmount is called.
    case Tender::Coupon: {
        TenderState &s = at(t);
        s.selected = true;
        s.secondEnabled = true;
        s.amount = 0;
        s.blank = false;
        return Focus::Second;
    }
    case Tender::Alipay:
    case Tender::WeiXin:
        return selectWallet(t);
    case Tender::Oskel: {
        applyZeroRule(t, {Tender::Card, Tender::Cash, Tender::Bank, Tender::Other, Tender::WeiXin, Tender::Alipay});
        TenderState &s = at(t);
        s.selected = true;
        s.blank = false;
        s.amount = 0;
        s.amount = remaining(t);
        // The relay takes the open amount as it stands, so the amount box is locked and the code
        // box opened.
        s.amountEnabled = false;
        s.secondEnabled = true;
        s.second.clear();
        return Focus::Second;
    }
    }
    return Focus::None;
}

CheckoutModel::Focus CheckoutModel::selectMoney(Tender t)
{
    // JF and Coupon are missing from the list on purpose of the rule: what they pay stays, and the
    // new tender gets the rest of the due.
    applyZeroRule(
        t, {Tender::Cash, Tender::Card, Tender::Bank, Tender::Other, Tender::Alipay, Tender::WeiXin, Tender::Oskel});
    TenderState &s = at(t);
    s.selected = true;
    s.amountEnabled = true;
    s.blank = false;
    s.amount = 0;
    // Read after applyZeroRule, which may just have freed the amount that another tender held.
    const Fen r = remaining(t);
    // The balance fills what it covers; a balance below zero fills nothing.
    s.amount = t == Tender::Card ? qMax<Fen>(0, qMin(r, m_setup.balance)) : r;
    if (t == Tender::Other)
        s.secondEnabled = true;
    return Focus::Amount;
}

CheckoutModel::Focus CheckoutModel::selectWallet(Tender t)
{
    const Tender mirror = t == Tender::Alipay ? Tender::WeiXin : Tender::Alipay;
    applyZeroRule(t, {Tender::Card, Tender::Cash, Tender::Bank, Tender::Other, mirror, Tender::Oskel});
    // The two wallets exclude each other.
    unselect(mirror);
    TenderState &s = at(t);
    s.selected = true;
    s.blank = false;
    s.amount = 0;
    // Read once the mirror wallet is cleared, so an amount standing there moves over to this one.
    s.amount = remaining(t);
    s.second.clear();
    // Sets the mode but never resets it, so a choice made through setPersonal survives unselecting
    // and selecting the wallet again.
    if (t == Tender::Alipay ? m_setup.alipayOwnAccount : m_setup.weixinOwnAccount)
        s.personal = true;
    setMobileBoxes(t);
    return s.personal ? Focus::Amount : Focus::Second;
}

void CheckoutModel::applyZeroRule(Tender t, std::initializer_list<Tender> others)
{
    if (remaining(t) != 0)
        return;
    for (Tender o : others)
        if (o != t && state(o).selected)
            unselect(o);
}

void CheckoutModel::unselect(Tender t)
{
    TenderState &s = at(t);
    // The money of a collected wallet has been taken already, so its amount must survive every
    // later change of tenders.
    if (s.collected)
        return;
    s.selected = false;
    s.amountEnabled = false;
    s.amount = 0;
    s.blank = false;
    switch (t) {
    // The text in second is kept here, unlike the codes cleared below, and result passes it on as
    // OTHERREMARK.
    case Tender::Other:
        s.secondEnabled = false;
        break;
    case Tender::Coupon:
        s.secondEnabled = false;
        s.second.clear();
        break;
    case Tender::Alipay:
    case Tender::WeiXin:
    case Tender::Oskel:
        s.blank = true;
        s.second.clear();
        s.secondEnabled = false;
        // Runs after selected was cleared, so both boxes of a wallet end up closed.
        setMobileBoxes(t);
        break;
    default:
        break;
    }
}

void CheckoutModel::setMobileBoxes(Tender t)
{
    if (t == Tender::Oskel)
        return;
    TenderState &s = at(t);
    // A selected wallet has exactly one box open: the amount in personal mode, the payment code in
    // scan mode.
    s.amountEnabled = s.selected && s.personal;
    s.secondEnabled = s.selected && !s.personal;
}

void CheckoutModel::setAmount(Tender t, Fen amount)
{
    at(t).amount = amount;
    at(t).blank = false;
}

void CheckoutModel::setBlank(Tender t)
{
    // A blank box counts as 0 in remaining and total; blank only records that it shows nothing.
    at(t).amount = 0;
    at(t).blank = true;
}

void CheckoutModel::setSecond(Tender t, const QString &text)
{
    TenderState &s = at(t);
    // The amount belongs to the code it was looked up for.
    if (t == Tender::Coupon && text != s.second)
        s.amount = 0;
    s.second = text;
}

// Call it after setSecond, which sets the amount back to 0 whenever the code changes.
void CheckoutModel::setCouponAmount(Fen amount)
{
    at(Tender::Coupon).amount = amount;
    at(Tender::Coupon).blank = false;
}

CheckoutModel::Focus CheckoutModel::setPersonal(Tender t, bool personal)
{
    if ((t != Tender::Alipay && t != Tender::WeiXin) || state(t).collected)
        return Focus::None;
    // Stored even while the wallet is not selected, and used when it is selected later. The amount
    // stays as it was.
    at(t).personal = personal;
    setMobileBoxes(t);
    if (!state(t).selected)
        return Focus::None;
    return personal ? Focus::Amount : Focus::Second;
}

// What tender t would have to pay, leaving out its own amount. With 100.00 due, 30.00 on Card and
// 10.00 on Coupon, Cash gets 60.00. Overpayment by the others gives 0, which is what applyZeroRule
// looks for.
Fen CheckoutModel::remaining(Tender t) const
{
    Fen others = 0;
    for (int i = 0; i < TenderCount; ++i)
        if (i != index(t))
            others += m_tenders[i].amount;
    return qMax<Fen>(0, m_due - others);
}

Fen CheckoutModel::total() const
{
    Fen sum = 0;
    for (const TenderState &s : m_tenders)
        sum += s.amount;
    return sum;
}

Fen CheckoutModel::change() const
{
    const Fen t = total();
    return m_due >= t ? 0 : t - m_due;
}

qint64 CheckoutModel::costJF() const
{
    return PointsSpent(m_setup.jfdxNum, state(Tender::JF).amount);
}

// True while a chosen tender still waits for its code to be charged: Oskel whenever it is
// selected, a wallet unless it is in personal mode or collected.
bool CheckoutModel::isScanMode(Tender t) const
{
    const TenderState &s = state(t);
    if (!s.selected || s.collected)
        return false;
    if (t == Tender::Oskel)
        return true;
    return (t == Tender::Alipay || t == Tender::WeiXin) && !s.personal;
}

// Closing is blocked while a scan is pending, because the amount on that tender has not been
// received.
bool CheckoutModel::okEnabled() const
{
    return !isScanMode(Tender::Alipay) && !isScanMode(Tender::WeiXin) && !isScanMode(Tender::Oskel);
}

void CheckoutModel::clearOtherScans(Tender t)
{
    // A wallet in personal mode is not a scan and keeps its amount.
    for (Tender o : {Tender::Alipay, Tender::WeiXin, Tender::Oskel})
        if (o != t && isScanMode(o))
            unselect(o);
}

void CheckoutModel::collect(Tender wallet, Fen amount)
{
    // The two wallets exclude each other, and a relay scan would never be collected.
    for (Tender o : {Tender::Alipay, Tender::WeiXin, Tender::Oskel}) {
        if (o != wallet && state(o).selected)
            unselect(o);
        // The collected wallet is disabled as well, so no click or select can touch it again.
        at(o).enabled = false;
    }
    TenderState &s = at(wallet);
    // Set directly, since select would refuse the wallet now that it is disabled. The amount is
    // the one actually taken and need not equal what was open.
    s.selected = true;
    s.collected = true;
    s.personal = false;
    s.amount = amount;
    s.blank = false;
    s.amountEnabled = false;
    s.secondEnabled = false;
    s.second.clear();
}

bool CheckoutModel::hasCollected() const
{
    return state(Tender::Alipay).collected || state(Tender::WeiXin).collected;
}

bool CheckoutModel::othersHoldMoney(Tender wallet) const
{
    for (int i = 0; i < TenderCount; ++i)
        if (i != index(wallet) && m_tenders[i].amount > 0)
            return true;
    return false;
}

// Returns the first rule broken, with the tender to point at if there is one. The shortfall comes
// first, so the later checks can assume that the due is covered.
std::optional<CheckoutModel::Refusal> CheckoutModel::checkAmounts(bool scan) const
{
    if (m_due - total() > 0)
        return Refusal {QStringLiteral("支付金额不能小于应付金额！"), std::nullopt};
    const Fen card = state(Tender::Card).amount;
    // canTouZhi lifts this limit and lets the card pay more than the balance holds.
    if (!m_setup.canTouZhi && card > 0 && card > m_setup.balance)
        return Refusal {QStringLiteral("会员余额不足，不能结账！"), Tender::Card};
    const TenderState &jf = state(Tender::JF);
    // amountEnabled is set for JF while it is selected, so a checkout without points skips the
    // test.
    if (jf.amountEnabled && !PointsPay(m_setup.points, m_setup.jfdxNum, jf.amount))
        return Refusal {QStringLiteral("会员积分不足，不能结账！"), Tender::JF};
    // A scan stops here: the rule about change below is left for the check without scan.
    if (scan)
        return std::nullopt;
    const bool changeFree = (m_setup.callType == kCZCZ && m_setup.chargeFuZhi) || m_setup.goodsCostMinus;
    // Change is handed out of the cash received. With 100.00 due, 70.00 by Bank and 50.00 in Cash,
    // 20.00 change passes; 110.00 by Bank and 5.00 in Cash would need 15.00 and is refused.
    if (!changeFree && change() > state(Tender::Cash).amount)
        return Refusal {QStringLiteral("找零金额不能大于现金金额！"), std::nullopt};
    return std::nullopt;
}

std::optional<CheckoutModel::Refusal> CheckoutModel::checkScanAmount(Tender t) const
{
    if (state(t).amount <= 0)
        return Refusal {QStringLiteral("支付金额不能小于等于0！"), std::nullopt};
    return std::nullopt;
}

bool CheckoutModel::needsPassword() const
{
    if (!m_setup.member)
        return false;
    // The first two conditions depend on the kind of call, the third on points being used in any
    // call. A customer who is no member is never asked.
    return (m_setup.fastCostPass && m_setup.callType == kKSXF) || (m_setup.goodsCostPass && m_setup.callType == kSPXF)
        || (m_setup.jfdxPass && state(Tender::JF).amount != 0);
}

CheckoutResult CheckoutModel::result() const
{
    CheckoutResult r;
    // The due after yuan rounding, not the sum of the tenders; what was paid beyond it is in
    // ZHAOLING.
    r.ACTUALAMT = m_due;
    r.CARDCOST = state(Tender::Card).amount;
    r.CASHCOST = state(Tender::Cash).amount;
    r.BANKCOST = state(Tender::Bank).amount;
    r.JFCOST = state(Tender::JF).amount;
    r.OTHERCOST = state(Tender::Other).amount;
    r.OTHERREMARK = state(Tender::Other).second;
    r.COSTJF = costJF();
    r.ZHAOLING = change();
    r.ALIPAYCOST = state(Tender::Alipay).amount;
    r.WXPAYCOST = state(Tender::WeiXin).amount;
    r.OSKELCOST = state(Tender::Oskel).amount;
    r.COUPONCODE = state(Tender::Coupon).second;
    r.COUPONCOST = state(Tender::Coupon).amount;
    return r;
}

QString CheckoutModel::changeText() const
{
    return ChangeLineText(m_due, total());
}

QString CheckoutModel::changeHint() const
{
    return ChangeLineHint(m_due, total());
}

QString CheckoutModel::pointsLabel() const
{
    const QString points = QString::number(m_setup.points);
    if (!m_setup.canJfdx)
        return QStringLiteral("会员积分：") + points + QStringLiteral("，抵现功能未开");
    // With the feature on but no usable rate the label stays empty, as no cover can be computed.
    // 250 points at 30 per yuan would show 8.33.
    if (m_setup.jfdxNum <= 0)
        return QString();
    return QStringLiteral("（会员积分：") + points + QStringLiteral("，可抵")
        + PointsCoverText(m_setup.points, m_setup.jfdxNum) + QStringLiteral("元）");
}

QString CheckoutModel::balanceLabel() const
{
    return QStringLiteral("当前会员余额：") + FenToText(m_setup.balance);
}
