/*
 * Drives CheckoutModel directly, with no window, database or gateway, and checks how a sale's
 * amount is shared among the tenders. A CheckoutSetup fixes the opening state, clicks and typed
 * amounts change it in order, and the tender states, the refusal from checkAmounts and the
 * CheckoutResult are then read back. Order matters in the steps, because a click fills in what the
 * other tenders leave uncovered at that moment. Amounts are whole fen, so 10000 is 100 yuan, while
 * points are plain counts. The last test builds the setup from the two Pkg bags instead and checks
 * the conversion and the password rule.
 */
#include "foundation/Pkg.h"
#include "payments/CheckoutModel.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using T = Tender;

// The base opening for the tables: a goods sale to a member with points enabled and both wallets
// in scan mode. Rows change single fields of the returned copy, so a new default here shifts the
// expectations of many rows.
CheckoutSetup memberSetup(Fen due, Fen balance, qint64 points = 0)
{
    CheckoutSetup s;
    s.callType = QStringLiteral("SPXF");
    s.costAmt = due;
    s.member = true;
    s.balance = balance;
    s.points = points;
    s.canJfdx = true;
    // At 100 points to the yuan one point is worth one fen, which is why points and fen show the
    // same number in most rows. The row with a rate of 3 tells the two units apart.
    s.jfdxNum = 100;
    s.alipayOwnAccount = false;
    s.weixinOwnAccount = false;
    return s;
}

// Balance and points are zero here as well as the member flag being off, so the rows using it open
// with cash holding the amount due.
CheckoutSetup walkInSetup(Fen due)
{
    CheckoutSetup s = memberSetup(due, 0);
    s.member = false;
    return s;
}

} // namespace

// Each row: the opening, what the operator does, and what the model must hold.
TEST(CheckoutModel, TenderRules)
{
    // The setup is taken as the row gives it, act may change the model, and check gets it const so
    // that reading the outcome cannot alter it.
    struct Case
    {
        const char *why;
        CheckoutSetup setup;
        std::function<void(CheckoutModel &)> act;
        std::function<void(const CheckoutModel &)> check;
    };
    const Case cases[] = {
        {"balance 30 against 100: the balance opens at 30, cash then fills 70", memberSetup(10000, 3000),
            [](CheckoutModel &m) { m.click(T::Cash); },
            [](const CheckoutModel &m) {
                EXPECT_TRUE(m.state(T::Card).selected);
                EXPECT_EQ(m.state(T::Card).amount, 3000);
                EXPECT_EQ(m.state(T::Cash).amount, 7000);
                // checkAmounts gives back a refusal, so false here means the amounts were
                // accepted: 30 + 70 covers the 100.
                EXPECT_FALSE(m.checkAmounts(false));
            }},
        {"a negative balance is never preselected", memberSetup(10000, -2000), [](CheckoutModel &) {},
            [](const CheckoutModel &m) {
                // The balance tender is still selected; what the negative balance must not do is
                // enter the sum, so its amount is 0 and not -20.
                EXPECT_TRUE(m.state(T::Card).selected);
                EXPECT_EQ(m.state(T::Card).amount, 0);
            }},
        {"an order the gateway found paid stays: no click, zero rule or personal box moves it, and it is "
         "the only scan",
            walkInSetup(10000),
            [](CheckoutModel &m) {
                m.click(T::WeiXin); // waiting for a scan when the Alipay order turned out paid
                // The collected order pushes out the WeChat Pay scan that was holding the 100. The
                // three steps after it each try to dislodge money already received.
                m.collect(T::Alipay, 10000);
                m.click(T::Alipay);
                m.setPersonal(T::Alipay, true);
                m.click(T::Bank); // nothing remains: the zero rule would unselect the other tenders
            },
            [](const CheckoutModel &m) {
                EXPECT_TRUE(m.state(T::Alipay).selected);
                EXPECT_EQ(m.state(T::Alipay).amount, 10000);
                EXPECT_FALSE(m.state(T::Alipay).amountEnabled);
                EXPECT_FALSE(m.state(T::WeiXin).selected);
                // Once one order is collected the three scan tenders are all locked, so a second
                // payment cannot be started for the same sale.
                for (T t : {T::Alipay, T::WeiXin, T::Oskel})
                    EXPECT_FALSE(m.state(t).enabled);
                // With the money collected and the other scan gone, nothing is left waiting, so OK
                // is available again.
                EXPECT_TRUE(m.okEnabled());
                EXPECT_EQ(m.result().ALIPAYCOST, 10000);
                EXPECT_EQ(m.result().WXPAYCOST, 0);
            }},
        {"the zero rule: cash covers 100, bank card takes its place", walkInSetup(10000),
            [](CheckoutModel &m) { m.click(T::Bank); },
            [](const CheckoutModel &m) {
                // Cash opened at 100, so the bank click finds 100 - 100 = 0 left. Rather than
                // adding a tender of 0, the model clears cash and gives the bank card the full
                // 100.
                EXPECT_FALSE(m.state(T::Cash).selected);
                EXPECT_EQ(m.state(T::Cash).amount, 0);
                EXPECT_EQ(m.state(T::Bank).amount, 10000);
            }},
        {"the zero rule keeps coupon and points", memberSetup(10000, 0, 100000),
            [](CheckoutModel &m) {
                // The balance tender opens selected at 0, leaving the whole 100 for points: 10000
                // of the 100000 are enough. Cash then finds nothing left, yet points keep their
                // amount while the empty balance tender is dropped.
                m.click(T::JF); // the balance paid nothing: points pay all
                m.click(T::Cash);
            },
            [](const CheckoutModel &m) {
                EXPECT_TRUE(m.state(T::JF).selected);
                EXPECT_EQ(m.state(T::JF).amount, 10000);
                EXPECT_EQ(m.state(T::Cash).amount, 0);
                EXPECT_FALSE(m.state(T::Card).selected);
            }},
        {"a walk-in customer: cash preselected, no balance or points", walkInSetup(5000),
            [](CheckoutModel &m) {
                // Clicks on disabled tenders must have no effect, so the model itself holds the
                // rule and does not rely on the window greying out the row.
                m.click(T::Card);
                m.click(T::JF);
            },
            [](const CheckoutModel &m) {
                EXPECT_EQ(m.state(T::Cash).amount, 5000);
                EXPECT_FALSE(m.state(T::Card).enabled);
                EXPECT_FALSE(m.state(T::Card).selected);
                EXPECT_FALSE(m.state(T::JF).enabled);
                EXPECT_FALSE(m.state(T::JF).selected);
            }},
        {"500 points with JFDXNUM 100 pay 5 of the 8 left", memberSetup(10000, 0, 500),
            [](CheckoutModel &m) {
                // The balance tender opens selected for a member, so this click takes it off. Cash
                // then fills 100 and is cut to 92, leaving 8; the 500 points are worth 500 / 100 =
                // 5 yuan and cannot cover it.
                m.click(T::Card);
                m.click(T::Cash);
                m.setAmount(T::Cash, 9200);
                m.click(T::JF);
            },
            [](const CheckoutModel &m) {
                EXPECT_EQ(m.state(T::JF).amount, 500);
                EXPECT_EQ(m.costJF(), 500);
            }},
        {"1000 points pay the whole 8", memberSetup(10000, 0, 1000),
            [](CheckoutModel &m) {
                m.click(T::Card);
                m.click(T::Cash);
                m.setAmount(T::Cash, 9200);
                m.click(T::JF);
            },
            [](const CheckoutModel &m) {
                // The 1000 points are worth 10 yuan but only 8 is left, so the fill is the smaller
                // of the two and 200 points stay unspent.
                EXPECT_EQ(m.state(T::JF).amount, 800);
                EXPECT_EQ(m.costJF(), 800);
            }},
        {"points when the others cover everything put 0", memberSetup(10000, 20000, 1000),
            [](CheckoutModel &m) { m.click(T::JF); },
            [](const CheckoutModel &m) {
                EXPECT_TRUE(m.state(T::JF).selected);
                // The balance of 200 already covers the 100. Unlike a bank card in the same
                // position, points stay at 0 here instead of taking the amount over.
                EXPECT_EQ(m.state(T::JF).amount, 0);
            }},
        {"0.29 yuan of points spend 29 points", memberSetup(29, 0, 1000),
            [](CheckoutModel &m) {
                m.click(T::Card);
                m.click(T::JF);
            },
            [](const CheckoutModel &m) {
                EXPECT_EQ(m.state(T::JF).amount, 29);
                // In floating point 0.29 * 100 comes out just under 29, and cutting it off would
                // spend 28 points. Any change to the points arithmetic has to keep this exact.
                EXPECT_EQ(m.costJF(), 29);
                EXPECT_EQ(m.result().COSTJF, 29);
            }},
        {"points cut to the fen never fill more than they cover",
            [] {
                CheckoutSetup s = memberSetup(10000, 0, 10);
                s.jfdxNum = 3; // 10 points pay 3.333... yuan
                return s;
            }(),
            [](CheckoutModel &m) {
                m.click(T::Card);
                m.click(T::JF);
                m.click(T::Cash);
            },
            [](const CheckoutModel &m) {
                // 10 / 3 is cut to 3.33, and 3.33 * 3 = 9.99 is cut to 9 points. Rounding the
                // amount up to 3.34 would need 10.02 points, more than the member has, and the
                // model would refuse its own fill.
                EXPECT_EQ(m.state(T::JF).amount, 333);
                EXPECT_EQ(m.costJF(), 9);
                EXPECT_FALSE(m.checkAmounts(false)) << "its own fill must pass the points check";
                EXPECT_EQ(m.pointsLabel(), QStringLiteral("（会员积分：10，可抵3.33元）"));
            }},
        {"JFDXNUM 0 turns the points tender off",
            [] {
                CheckoutSetup s = memberSetup(10000, 0, 1000);
                // A rate of zero gives points no value to compute, so the tender is disabled and
                // the label is empty, although the member has 1000 points and the option is on.
                s.jfdxNum = 0;
                return s;
            }(),
            [](CheckoutModel &m) { m.click(T::JF); },
            [](const CheckoutModel &m) {
                EXPECT_FALSE(m.state(T::JF).enabled);
                EXPECT_FALSE(m.state(T::JF).selected);
                EXPECT_EQ(m.pointsLabel(), QString());
            }},
        {"points with the option off",
            [] {
                CheckoutSetup s = memberSetup(10000, 0, 1000);
                s.canJfdx = false;
                return s;
            }(),
            [](CheckoutModel &) {},
            [](const CheckoutModel &m) {
                EXPECT_FALSE(m.state(T::JF).enabled);
                // Unlike a zero rate, a switched-off option still shows the member's points, with
                // a note that they cannot be used.
                EXPECT_EQ(m.pointsLabel(), QStringLiteral("会员积分：1000，抵现功能未开"));
            }},
        {"CZCZ: no balance, points or coupon; cash preselected",
            [] {
                CheckoutSetup s = memberSetup(10000, 50000, 1000);
                // The member has balance and points enough to pay, so it is the call type alone
                // that shuts these tenders.
                s.callType = QStringLiteral("CZCZ");
                return s;
            }(),
            [](CheckoutModel &m) {
                m.click(T::Card);
                m.click(T::JF);
                m.click(T::Coupon);
            },
            [](const CheckoutModel &m) {
                for (T t : {T::Card, T::JF, T::Coupon}) {
                    EXPECT_FALSE(m.state(t).enabled);
                    EXPECT_FALSE(m.state(t).selected);
                }
                EXPECT_EQ(m.state(T::Cash).amount, 10000);
            }},
        {"JCCZ: cash preselected, no coupon, points allowed",
            [] {
                CheckoutSetup s = memberSetup(10000, 50000, 1000);
                s.callType = QStringLiteral("JCCZ");
                return s;
            }(),
            [](CheckoutModel &m) { m.click(T::Coupon); },
            [](const CheckoutModel &m) {
                EXPECT_FALSE(m.state(T::Coupon).enabled);
                EXPECT_FALSE(m.state(T::Coupon).selected);
                EXPECT_TRUE(m.state(T::Card).enabled);
                EXPECT_TRUE(m.state(T::JF).enabled);
                // The balance of 500 could cover the sale and its tender is enabled, but this call
                // type still opens with cash holding the full 100.
                EXPECT_EQ(m.state(T::Cash).amount, 10000);
            }},
        {"editing the coupon code drops the looked-up amount", memberSetup(10000, 0),
            [](CheckoutModel &m) {
                m.click(T::Coupon);
                m.setSecond(T::Coupon, QStringLiteral("Q1"));
                m.setCouponAmount(2000);
                // The 20 yuan was found for Q1. Keeping it after the code changes would credit
                // that amount under Q12, so the new code starts at 0 until it is looked up itself.
                m.setSecond(T::Coupon, QStringLiteral("Q12"));
            },
            [](const CheckoutModel &m) {
                EXPECT_EQ(m.state(T::Coupon).amount, 0);
                EXPECT_EQ(m.result().COUPONCODE, QStringLiteral("Q12"));
            }},
        {"Alipay in scan mode holds OK back; unselecting it frees OK", walkInSetup(10000),
            [](CheckoutModel &m) {
                m.click(T::Alipay);
                // The 100 shown for Alipay is only expected at this point. OK stays off until the
                // scan is settled, or the sale could be closed on money never received.
                EXPECT_FALSE(m.okEnabled());
                EXPECT_FALSE(m.state(T::Alipay).amountEnabled);
                EXPECT_TRUE(m.state(T::Alipay).secondEnabled);
                EXPECT_EQ(m.state(T::Alipay).amount, 10000);
                EXPECT_FALSE(m.state(T::Cash).selected) << "cash covered all: the zero rule";
                m.click(T::Alipay);
            },
            [](const CheckoutModel &m) {
                EXPECT_TRUE(m.okEnabled());
                EXPECT_TRUE(m.state(T::Alipay).blank);
            }},
        {"Alipay on the shop's own account is typed, not scanned",
            [] {
                CheckoutSetup s = walkInSetup(10000);
                s.alipayOwnAccount = true;
                return s;
            }(),
            [](CheckoutModel &m) { m.click(T::Alipay); },
            [](const CheckoutModel &m) {
                // With no scan to wait for, the operator enters the amount, the code box is closed
                // and OK is not held back.
                EXPECT_TRUE(m.state(T::Alipay).personal);
                EXPECT_TRUE(m.state(T::Alipay).amountEnabled);
                EXPECT_FALSE(m.state(T::Alipay).secondEnabled);
                EXPECT_TRUE(m.okEnabled());
            }},
        {"the two wallets exclude each other", walkInSetup(10000),
            [](CheckoutModel &m) {
                m.setAmount(T::Cash, 4000);
                m.click(T::WeiXin); // 60
                m.setAmount(T::Cash, 2000);
                // 100 - 20 - 60 leaves 20, so the zero rule does not apply and WeChat Pay goes
                // only because the wallets exclude each other. The fill is worked out after it has
                // gone: 100 - 20 = 80.
                m.click(T::Alipay); // 20 left: no zero rule, yet WeChat Pay goes
            },
            [](const CheckoutModel &m) {
                EXPECT_FALSE(m.state(T::WeiXin).selected);
                EXPECT_EQ(m.state(T::Alipay).amount, 8000);
                EXPECT_EQ(m.state(T::Cash).amount, 2000);
            }},
        {"two scans waiting: a scan clears the other, so nothing uncollected is handed back", walkInSetup(10000),
            [](CheckoutModel &m) {
                m.setAmount(T::Cash, 4000);
                m.click(T::Alipay); // 60 waiting for a scan
                m.setAmount(T::Cash, 0);
                m.click(T::Oskel); // 40 more: the relay does not exclude Alipay
                EXPECT_TRUE(m.state(T::Alipay).selected);
                // Alipay's 60 was never collected, so it must leave the sum before the relay
                // payment goes ahead. Only the relay's 40 remains against 100, and the check
                // refuses it as short.
                m.clearOtherScans(T::Oskel);
            },
            [](const CheckoutModel &m) {
                EXPECT_FALSE(m.state(T::Alipay).selected);
                EXPECT_EQ(m.result().ALIPAYCOST, 0);
                // Guards the dereference on the next line, which would be invalid if the amounts
                // were accepted.
                ASSERT_TRUE(m.checkAmounts(true));
                EXPECT_EQ(m.checkAmounts(true)->text, QStringLiteral("支付金额不能小于应付金额！"));
            }},
        {"a personal-account receipt is collected and stays beside a scan",
            [] {
                CheckoutSetup s = walkInSetup(10000);
                s.alipayOwnAccount = true;
                return s;
            }(),
            [](CheckoutModel &m) {
                m.setAmount(T::Cash, 0);
                m.click(T::Alipay);
                m.setAmount(T::Alipay, 3000);
                m.click(T::Oskel);
                // Alipay is selected here too, but as a typed receipt and not a pending scan, so
                // clearing must leave its 30 in place for 30 + 70 to cover the sale.
                m.clearOtherScans(T::Oskel);
            },
            [](const CheckoutModel &m) {
                EXPECT_EQ(m.state(T::Alipay).amount, 3000);
                EXPECT_EQ(m.state(T::Oskel).amount, 7000);
                EXPECT_FALSE(m.checkAmounts(true));
            }},
    };
    // Each row gets a fresh model, so no state carries over, and the trace names the row when a
    // check inside a lambda fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        CheckoutModel m(c.setup);
        c.act(m);
        c.check(m);
    }
}

TEST(CheckoutModel, AmountDueRounding)
{
    struct Case
    {
        const char *callType;
        const char *option;
        Fen passed;
        Fen due;
        bool handedBack;
    };
    // Rounding to the yuan sends an exact half to the even yuan: 12.50 becomes 12 and 13.50
    // becomes 14, while 12.51 goes up to 13. The other option drops the fen, so 12.90 becomes 12.
    // JSXF and CZCZ keep the exact amount even with an option set.
    const Case cases[] = {
        {"KSXF", "四舍五入到元", 1250, 1200, true},
        {"SPXF", "四舍五入到元", 1350, 1400, true},
        {"SPXF", "抹零到元", 1290, 1200, true},
        {"KSXF", "四舍五入到元", 1251, 1300, true},
        {"JSXF", "抹零到元", 1290, 1290, false},
        {"CZCZ", "四舍五入到元", 1250, 1250, false},
        {"SPXF", "", 1290, 1290, false},
    };
    for (const Case &c : cases) {
        CheckoutSetup s = walkInSetup(c.passed);
        s.callType = QString::fromLatin1(c.callType);
        // The option texts are Chinese, so they need UTF-8 decoding to match; the call types are
        // plain ASCII.
        s.costDecimal = QString::fromUtf8(c.option);
        CheckoutModel m(s);
        EXPECT_EQ(m.due(), c.due) << c.callType << " " << c.option << " " << c.passed;
        EXPECT_EQ(m.dueRounded(), c.handedBack) << c.callType << " " << c.option;
        // Cash must open at the rounded amount, not the one passed in, or the sale would start
        // with change owed or money short.
        EXPECT_EQ(m.state(T::Cash).amount, c.due);
    }
}

TEST(CheckoutModel, ChecksChangeAndResult)
{
    struct Case
    {
        const char *why;
        CheckoutSetup setup;
        std::function<void(CheckoutModel &)> act;
        const char *refusal; // "" = accepted
    };
    // Works on a copy and takes the flag as a member pointer, so a row can switch on one option
    // and leave the shared setup as it was for the next row.
    const auto withOption = [](CheckoutSetup s, bool CheckoutSetup::*option) {
        s.*option = true;
        return s;
    };
    CheckoutSetup czcz = walkInSetup(10000);
    czcz.callType = QStringLiteral("CZCZ");
    // The bank click displaces cash through the zero rule, so typing 120 leaves 20 of change with
    // no cash to give it from.
    const auto bank120 = [](CheckoutModel &m) {
        m.click(T::Bank);
        m.setAmount(T::Bank, 12000);
    };
    const Case cases[] = {
        {"short of the amount due", walkInSetup(10000), [](CheckoutModel &m) { m.setAmount(T::Cash, 9999); },
            "支付金额不能小于应付金额！"},
        {"bank card 120 without cash", walkInSetup(10000), bank120, "找零金额不能大于现金金额！"},
        {"GOODSCOSTMINUS lets the change exceed cash", withOption(walkInSetup(10000), &CheckoutSetup::goodsCostMinus),
            bank120, ""},
        {"CZCZ with CHARGEFUZHI lets it too", withOption(czcz, &CheckoutSetup::chargeFuZhi), bank120, ""},
        {"CZCZ without CHARGEFUZHI does not", czcz, bank120, "找零金额不能大于现金金额！"},
        {"balance typed above what the member has", memberSetup(10000, 3000),
            [](CheckoutModel &m) { m.setAmount(T::Card, 10000); }, "会员余额不足，不能结账！"},
        {"CanTouZhi lets the balance go below zero", withOption(memberSetup(10000, 3000), &CheckoutSetup::canTouZhi),
            [](CheckoutModel &m) { m.setAmount(T::Card, 10000); }, ""},
        {"points typed above what the member has", memberSetup(10000, 0, 500),
            [](CheckoutModel &m) {
                // The click fills 500 fen from the 500 points, and 501 then costs one point too
                // many. Cash tops up the remaining 94.99 so that the sale is not refused for being
                // short instead.
                m.click(T::JF);
                m.setAmount(T::JF, 501);
                m.click(T::Cash);
            },
            "会员积分不足，不能结账！"},
    };
    for (const Case &c : cases) {
        CheckoutModel m(c.setup);
        c.act(m);
        const auto refusal = m.checkAmounts(false);
        // An accepted row yields a null QString, which Qt compares equal to the empty text from
        // the table.
        EXPECT_EQ(refusal ? refusal->text : QString(), QString::fromUtf8(c.refusal)) << c.why;
    }

    CheckoutModel cash(walkInSetup(10000));
    cash.setAmount(T::Cash, 12000);
    EXPECT_EQ(cash.changeText(), QStringLiteral("20元（合计支付金额120元）"));
    EXPECT_EQ(cash.changeHint(), QStringLiteral("20"));
    EXPECT_FALSE(cash.checkAmounts(false));
    const CheckoutResult r = cash.result();
    EXPECT_EQ(r.ZHAOLING, 2000);
    // The cash figure is what the customer handed over, change included: 120 received less 20
    // returned gives the 100 in ACTUALAMT.
    EXPECT_EQ(r.CASHCOST, 12000);
    EXPECT_EQ(r.ACTUALAMT, 10000);
    EXPECT_EQ(r.CARDCOST + r.JFCOST + r.COSTJF, 0) << "a walk-in result spends no balance or points";
    cash.setAmount(T::Cash, 10000);
    // Zero change is written 0.00 in the text but 0 in the hint, while 20 has no decimals in
    // either.
    EXPECT_EQ(cash.changeText(), QStringLiteral("0.00元（合计支付金额100元）"));
    EXPECT_EQ(cash.changeHint(), QStringLiteral("0"));
}

TEST(CheckoutModel, PasswordAndOptionsFromTheBags)
{
    Pkg params;
    Pkg options;
    params.Insert(QStringLiteral("CallType"), QStringLiteral("KSXF"));
    // The bags carry money as yuan in floating point and the setup holds whole fen, so 12.5 must
    // become 1250. The balance of 0.29 catches a conversion that cuts off instead of rounding,
    // which would give 28.
    params.Insert(QStringLiteral("CostAmt"), 12.5);
    params.Insert(QStringLiteral("ClientID"), QStringLiteral("C1"));
    params.Insert(QStringLiteral("JF"), 1000);
    params.Insert(QStringLiteral("AMT"), 0.29);
    options.Insert(QStringLiteral("CANJFDX"), QStringLiteral("1"));
    options.Insert(QStringLiteral("JFDXNUM"), QStringLiteral("100"));
    options.Insert(QStringLiteral("FastCostPass"), QStringLiteral("1"));
    options.Insert(QStringLiteral("WXSubShop"), QStringLiteral("S"));
    const CheckoutSetup s = CheckoutSetup::fromBags(params, options);
    EXPECT_EQ(s.costAmt, 1250);
    EXPECT_EQ(s.balance, 29);
    EXPECT_EQ(s.points, 1000);
    EXPECT_TRUE(s.member);
    // Nothing in the bags concerns Alipay and it comes out as the shop's own account; WeChat Pay,
    // with WXSubShop filled in, does not.
    EXPECT_TRUE(s.alipayOwnAccount);
    EXPECT_FALSE(s.weixinOwnAccount);
    EXPECT_TRUE(CheckoutModel(s).needsPassword());

    CheckoutSetup walkIn = s;
    walkIn.member = false;
    EXPECT_FALSE(CheckoutModel(walkIn).needsPassword()) << "only members are asked";
    CheckoutSetup points = s;
    // For this call type the FastCostPass option no longer asks for a password, which leaves the
    // points password as the one rule under test.
    points.callType = QStringLiteral("JSXF");
    points.jfdxPass = true;
    CheckoutModel m(points);
    EXPECT_FALSE(m.needsPassword());
    // The 1000 points are worth 10 yuan against 12.50 due, so the click puts in a non-zero amount.
    // The answer changes with the tenders, so it has to be asked for after they are settled.
    m.click(T::JF);
    EXPECT_TRUE(m.needsPassword()) << "points pay a non-zero amount";
}
