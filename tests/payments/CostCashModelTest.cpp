/*
 * Drives CostCashModel without a window: a test builds a CostCashSetup, ticks boxes and sets
 * amounts in the order a cashier would, then reads back the boxes, the wallets, the amount due or
 * the refusal. Amounts are whole fen, so 12000 is 120 yuan. The order of calls matters, because
 * ticking a box fills it from what the other boxes hold at that moment, and a later setAmount
 * replaces that fill. The tests share no state: each case makes its own model from a setup built
 * by one of the two helpers below.
 */
#include "payments/CostCashModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// At a rate of 100 points a yuan one point pays one fen, so points and fen can be compared
// directly in the cases below. Balance and points are zero unless a test passes them.
CostCashSetup consumption(Fen due, Fen balance = 0, qint64 points = 0)
{
    CostCashSetup s;
    s.callType = QStringLiteral("SPXF");
    s.costAmt = due;
    s.balance = balance;
    s.points = points;
    s.canJfdx = true;
    s.jfdxNum = 100;
    return s;
}

// Sets the kind explicitly, while consumption() leaves it at the default of CostCashSetup. No
// balance, points or points rate is given.
CostCashSetup charge(Fen due)
{
    CostCashSetup s;
    s.kind = CostCashKind::Charge;
    s.callType = QStringLiteral("CZCZ");
    s.costAmt = due;
    return s;
}

} // namespace

// Ticking a tender fills what the other boxes of the first tab leave of the amount due.
TEST(CostCashModelTest, TickingFillsWhatTheOtherBoxesLeave)
{
    const struct
    {
        const char *why;
        Fen due;
        Fen balance;
        qint64 points;
        Fen cash; // typed first
        CashBox ticked;
        Fen filled;
    } cases[] = {
        {"cash takes the rest", 12000, 0, 0, 2000, CashBox::Bank, 10000},
        {"the balance no more than it holds", 12000, 5050, 0, 0, CashBox::Card, 5050},
        {"the balance the rest when it holds more", 12000, 99900, 0, 2000, CashBox::Card, 10000},
        {"a balance below zero fills nothing", 12000, -500, 0, 0, CashBox::Card, 0},
        {"points the rest when they cover it", 1000, 0, 1000, 0, CashBox::JF, 1000},
        // 1234 points at 100 a yuan cover 12.34, cut to the fen, so OK does not refuse it.
        {"points what they cover", 5000, 0, 1234, 0, CashBox::JF, 1234},
        {"others above the amount due fill nothing", 12000, 0, 0, 15000, CashBox::Other, 0},
        {"others equal to the amount due fill 0", 12000, 0, 0, 12000, CashBox::Other, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        CostCashModel m(consumption(c.due, c.balance, c.points));
        m.setChecked(CashBox::Cash, true);
        // Ticking Cash on an empty form already fills in the whole amount due, so the typed amount
        // has to follow the tick, even when it is 0. Without this the second box would find
        // nothing left to take.
        m.setAmount(CashBox::Cash, c.cash);
        m.setChecked(c.ticked, true);
        EXPECT_TRUE(m.box(c.ticked).checked);
        EXPECT_EQ(m.box(c.ticked).amount, c.filled);
        // Unticking must empty the box as well, or its amount would still count in what the other
        // boxes leave.
        m.setChecked(c.ticked, false);
        EXPECT_EQ(m.box(c.ticked).amount, 0);
    }
}

// A wallet takes the amount: the money tenders and the other wallet are emptied, the
// coupon stays and the wallet takes only what it leaves, so the result adds up.
TEST(CostCashModelTest, WalletTakesTheAmountAndGivesItBack)
{
    CostCashModel m(consumption(12000, 50000));
    m.setChecked(CashBox::Cash, true);
    m.setAmount(CashBox::Cash, 3000);
    m.setChecked(CashBox::Card, true);
    m.setChecked(CashBox::Coupon, true);
    m.setText(CashBox::Coupon, QStringLiteral("Q1"));
    m.setCouponAmount(2000);
    // Both wallets are ticked in turn so that the second has to take over from the first: WeiXin
    // must end unticked and at 0, not share the amount.
    m.setWalletChecked(Wallet::WeiXin, true);
    m.setWalletChecked(Wallet::Alipay, true);
    EXPECT_FALSE(m.box(CashBox::Cash).checked);
    EXPECT_EQ(m.box(CashBox::Cash).amount, 0);
    EXPECT_EQ(m.box(CashBox::Card).amount, 0);
    EXPECT_EQ(m.box(CashBox::Coupon).amount, 2000);
    EXPECT_FALSE(m.wallet(Wallet::WeiXin).checked);
    EXPECT_EQ(m.wallet(Wallet::WeiXin).amount, 0);
    // The coupon's 2000 comes off the 12000 due, leaving 10000; the cash and the balance no longer
    // count.
    EXPECT_EQ(m.wallet(Wallet::Alipay).amount, 10000);
    EXPECT_FALSE(m.firstTabEnabled());
    EXPECT_FALSE(m.walletTabEnabled(Wallet::WeiXin));
    EXPECT_TRUE(m.scanEnabled(Wallet::Alipay));
    EXPECT_FALSE(m.okDefault());
    EXPECT_EQ(m.change(), 0);
    const CheckoutResult r = m.result(QStringLiteral("T1"));
    EXPECT_EQ(r.ALIPAYCOST + r.COUPONCOST, r.ACTUALAMT);

    // An edited amount due is followed.
    m.setDue(15000);
    // The coupon still holds 2000, so the wallet follows to 15000 - 2000 = 13000.
    EXPECT_EQ(m.wallet(Wallet::Alipay).amount, 13000);

    // Personal account: no scan, the wallet still holds the amount.
    m.setPersonal(Wallet::Alipay, true);
    EXPECT_FALSE(m.scanEnabled(Wallet::Alipay));
    EXPECT_TRUE(m.wallet(Wallet::Alipay).taken);
    m.setWalletChecked(Wallet::Alipay, false);
    EXPECT_TRUE(m.wallet(Wallet::Alipay).taken) << "the personal box alone keeps the receipt";
    // Unticking the personal box while the wallet's box is off gives everything back.
    m.setPersonal(Wallet::Alipay, false);
    EXPECT_FALSE(m.wallet(Wallet::Alipay).taken);
    EXPECT_EQ(m.wallet(Wallet::Alipay).amount, 0);
    EXPECT_TRUE(m.firstTabEnabled());
    EXPECT_TRUE(m.walletTabEnabled(Wallet::WeiXin));
    EXPECT_TRUE(m.okDefault());

    // Unticking the personal box while the wallet's box stays ticked releases it too.
    m.setWalletChecked(Wallet::WeiXin, true);
    m.setPersonal(Wallet::WeiXin, true);
    m.setPersonal(Wallet::WeiXin, false);
    // The tick and the receipt are separate states: here the box is still ticked although the
    // wallet has been released and holds 0.
    EXPECT_TRUE(m.wallet(Wallet::WeiXin).checked);
    EXPECT_FALSE(m.wallet(Wallet::WeiXin).taken);
    EXPECT_EQ(m.wallet(Wallet::WeiXin).amount, 0);
}

// Only one refusal comes back from checkOk, so an input that breaks two rules shows which is
// tested first. A balance payment of 9000 against 10000 due, with 100 on the card, is both short
// and above the balance, and the shortage is reported.
TEST(CostCashModelTest, OkRefusesInItsOrder)
{
    struct Case
    {
        const char *why;
        CostCashSetup setup;
        std::function<void(CostCashModel &)> fill;
        const char *refusal; // nullptr: accepted
        // The box the refusal points at; empty when it names no single box, as for a shortage or
        // too much change.
        std::optional<CashBox> focus;
    };
    CostCashSetup touZhi = consumption(10000, 5000);
    // The same 10000 from a balance of 5000 is refused in the row before this setup is used, so
    // the flag alone makes the difference.
    touZhi.canTouZhi = true;
    const auto typed = [](std::initializer_list<std::pair<CashBox, Fen>> list) {
        // The list is copied into a vector because the array behind an initializer_list is gone by
        // the time the loop below runs the lambda.
        return [amounts = std::vector<std::pair<CashBox, Fen>>(list)](CostCashModel &m) {
            for (const auto &[b, fen] : amounts) {
                m.setChecked(b, true);
                m.setAmount(b, fen);
            }
        };
    };
    // Change is what the boxes hold above the amount due, and it can come only out of cash. Bank
    // 12000 for 10000 leaves 2000 of change with no cash and is refused; cash 15000 for 12000
    // leaves 3000 and passes.
    const Case cases[] = {
        {"a fen short", consumption(10000), typed({{CashBox::Cash, 9999}}), "支付金额不能小于应付金额！", {}},
        {"short comes before the balance", consumption(10000, 100), typed({{CashBox::Card, 9000}}),
            "支付金额不能小于应付金额！", {}},
        {"balance above what the member holds", consumption(10000, 5000), typed({{CashBox::Card, 10000}}),
            "会员余额不足，不能结账！", CashBox::Card},
        {"overdraft allowed", touZhi, typed({{CashBox::Card, 10000}}), nullptr, {}},
        {"points above what the member holds", consumption(10000, 0, 500), typed({{CashBox::JF, 10000}}),
            "会员积分不足，不能结账！", CashBox::JF},
        {"change above the cash", consumption(10000), typed({{CashBox::Bank, 12000}}), "找零金额不能大于现金金额！",
            {}},
        {"change out of the cash", consumption(12000), typed({{CashBox::Cash, 15000}}), nullptr, {}},
        {"charge: cash and bank card", charge(10000), typed({{CashBox::Cash, 5000}, {CashBox::Bank, 5000}}), nullptr,
            {}},
        {"charge: change above the cash", charge(10000), typed({{CashBox::Other, 10100}}), "找零金额不能大于现金金额！",
            {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        CostCashModel m(c.setup);
        c.fill(m);
        const auto refusal = m.checkOk();
        if (!c.refusal) {
            EXPECT_FALSE(refusal) << refusal->text.toStdString();
            continue;
        }
        // Stops the test here, since the next lines dereference the optional.
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(refusal->focus, c.focus);
    }
}

TEST(CostCashModelTest, PasswordPanelRule)
{
    const struct
    {
        const char *why;
        CostCashKind kind;
        const char *callType;
        const char *option; // the option set to 1
        CashBox ticked;
        bool shown;
    } cases[] = {
        {"quick consumption from the balance", CostCashKind::Consumption, "KSXF", "FastCostPass", CashBox::Card, true},
        {"quick consumption in cash", CostCashKind::Consumption, "KSXF", "FastCostPass", CashBox::Cash, false},
        {"goods sale from the balance", CostCashKind::Consumption, "SPXF", "GoodsCostPass", CashBox::Card, true},
        {"the goods option does not rule a quick consumption", CostCashKind::Consumption, "KSXF", "GoodsCostPass",
            CashBox::Card, false},
        {"points under JFDXPass, any call type", CostCashKind::Consumption, "JSXF", "JFDXPass", CashBox::JF, true},
        {"count-card charge from the balance", CostCashKind::Consumption, "JCCZ", "JCCZPass", CashBox::Card, true},
        {"stored-value charge", CostCashKind::Charge, "CZCZ", "CZCZPass", CashBox::Cash, true},
        {"another call type in the charge dialog", CostCashKind::Charge, "JCCZ", "CZCZPass", CashBox::Cash, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Balance and points both exceed the 10000 due, so whichever of the two is ticked can
        // cover it in full.
        CostCashSetup s = consumption(10000, 50000, 50000);
        s.kind = c.kind;
        s.callType = QString::fromLatin1(c.callType);
        const QString option = QString::fromLatin1(c.option);
        // Exactly one option is on in each case, so a panel that appears can be put down to that
        // option alone.
        s.fastCostPass = option == QLatin1String("FastCostPass");
        s.goodsCostPass = option == QLatin1String("GoodsCostPass");
        s.jfdxPass = option == QLatin1String("JFDXPass");
        s.jcczPass = option == QLatin1String("JCCZPass");
        s.czczPass = option == QLatin1String("CZCZPass");
        CostCashModel m(s);
        m.setChecked(c.ticked, true);
        EXPECT_EQ(m.passwordShown(), c.shown);
    }
}

TEST(CostCashModelTest, AmountDueAndDefaultTender)
{
    CostCashSetup s = consumption(12850);
    s.costDecimal = QStringLiteral("四舍五入到元");
    s.payWay = QStringLiteral("余额");
    s.balance = 20000;
    CostCashModel rounded(s);
    // 128.50 yuan lies midway between 128 and 129. Rounding halves up would give 12900, so this
    // amount tells the two rules apart.
    EXPECT_EQ(rounded.due(), 12800) << "halves to the even yuan";
    EXPECT_TRUE(rounded.dueRounded());
    rounded.applyPayWay();
    // The default tender is filled from the rounded amount, not from the 12850 passed in, and the
    // balance of 20000 covers it.
    EXPECT_EQ(rounded.box(CashBox::Card).amount, 12800);

    // A charge takes the amount as passed and has no balance to default to.
    CostCashSetup c = charge(12850);
    c.costDecimal = QStringLiteral("四舍五入到元");
    c.payWay = QStringLiteral("余额");
    CostCashModel charged(c);
    EXPECT_EQ(charged.due(), 12850);
    charged.applyPayWay();
    for (CashBox b : {CashBox::Cash, CashBox::Bank, CashBox::Other})
        EXPECT_FALSE(charged.box(b).checked);
    EXPECT_FALSE(charged.box(CashBox::Card).offered);

    // Points without a rate would pay without spending points: the tender is off.
    CostCashSetup noRate = consumption(1000, 0, 5000);
    // The 5000 points would cover the 1000 due and the points tender is allowed by consumption(),
    // so the zero rate is the only reason left for the tick to be ignored.
    noRate.jfdxNum = 0;
    CostCashModel free(noRate);
    free.setChecked(CashBox::JF, true);
    EXPECT_FALSE(free.box(CashBox::JF).checked);
}
