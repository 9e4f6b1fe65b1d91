/*
 * Checks how a checkout's result becomes the trailing arguments of a save call. A CheckoutResult
 * holds its amounts in hundredths, and the tail functions print them in whole units as positional
 * SQL text. Database probes decide which optional tails follow the fixed payment part, so the same
 * result gives different texts on different databases. Probe answers are remembered between calls,
 * so a test that changes the scripted structure within one session has to call ForgetProbes first.
 * The last test covers the other route, where the values go by name into a Pkg.
 */
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "payments/CheckoutTails.h"
#include "tests/support/DirectSession.h"

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

const QString kProc = QStringLiteral("PRO_SAVECOSTAMT");

QString paramProbe(const QString &param)
{
    // The SQL double is keyed by this text and the tests compare it with what was sent, so it has
    // to match the production probe character for character. The procedure name is written out
    // here and must stay equal to kProc.
    return QStringLiteral("select 1 from [syscolumns] where id=object_id('PRO_SAVECOSTAMT') and name='") + param
        + QLatin1Char('\'');
}
const QString kCouponProbe = QStringLiteral("select 1 from [sysobjects] where name='T_L_COUPON'");

void answerProbe(SqlDouble &sql, const QString &probe, bool present)
{
    // An absent object is a successful query with no rows. That counts as an answer and drops the
    // tail, unlike an error, which stops the whole text.
    sql.on(probe).rows(
        {{"X", FieldType::Integer}}, present ? QList<QList<platform::Value>> {{1}} : QList<QList<platform::Value>> {});
}

// The result of a cash sale of 12.5 paid with 100, remark O'Neil, Alipay 0 and a coupon.
CheckoutResult sampleResult()
{
    CheckoutResult r;
    r.ACTUALAMT = 1250;
    r.CASHCOST = 10000;
    r.ZHAOLING = 8750;
    r.OTHERREMARK = QStringLiteral("O'Neil");
    r.TRADENO = QStringLiteral("2026121508000000012");
    r.WXPAYCOST = 50;
    r.COUPONCODE = QStringLiteral("Q'1");
    r.COUPONCOST = 2000;
    r.OSKELCOST = 0;
    return r;
}

} // namespace

TEST(CheckoutTails, NumberAndTextForms)
{
    const CheckoutResult r = sampleResult();
    // The apostrophe in the remark is doubled because the value stands inside a quoted SQL
    // literal; 8750 is printed as 87.5, without trailing zeros.
    EXPECT_EQ(PaymentTail(r), QStringLiteral("12.5,0,0,0,100,0,'',0,'O''Neil',87.5"));
    EXPECT_EQ(TradeTail(r), QStringLiteral(",'2026121508000000012',0,0.5"));
    EXPECT_EQ(CouponTail(r), QStringLiteral(",'Q''1',20"));
    // A zero amount is still written, since the arguments are matched by position.
    EXPECT_EQ(RelayTail(r), QStringLiteral(",0"));

    // Through the bag as the dialog leaves it: floats in yuan, COSTJF whole.
    Pkg bag;
    // 29 is a value that shows up truncation: it goes into the bag as 0.29, and 0.29 * 100 in
    // doubles is slightly below 29. Reading it back must round, or the tail would say 0.28.
    CheckoutResult points = r;
    points.JFCOST = 29;
    points.COSTJF = 29;
    points.writeTo(bag);
    EXPECT_EQ(bag.GetValue(QStringLiteral("ACTUALAMT")).toDouble(), 12.5);
    EXPECT_EQ(bag.GetInteger(QStringLiteral("COSTJF")), 29);
    EXPECT_EQ(PaymentTail(CheckoutResult::readFrom(bag)), QStringLiteral("12.5,0,0.29,29,100,0,'',0,'O''Neil',87.5"));
    EXPECT_EQ(PaymentTail(CheckoutResult::readFrom(Pkg())), QStringLiteral("0,0,0,0,0,0,'',0,'',0"));
}

TEST(CheckoutTails, EachTailFollowsItsProbe)
{
    DirectSession session;
    const CheckoutResult r = sampleResult();
    // The three bits run through all eight combinations of present and absent; mask 5, for
    // example, expects the trade tail followed directly by the relay tail.
    for (int mask = 0; mask < 8; ++mask) {
        const bool trade = mask & 1;
        const bool coupon = mask & 2;
        const bool relay = mask & 4;
        // Another database's structure each time.
        ForgetProbes();
        answerProbe(session.sql, paramProbe(QStringLiteral("@TRADENO")), trade);
        answerProbe(session.sql, kCouponProbe, coupon);
        answerProbe(session.sql, paramProbe(QStringLiteral("@OSKELCOST")), relay);
        session.sql.clearTexts();
        TailProbes probes;
        ASSERT_TRUE(ProbeCheckoutTails(kProc, &probes, LastErrMsg));
        // All three probes are sent in this order whatever the earlier ones answered, because a
        // missing object does not end the probing.
        EXPECT_EQ(session.sql.plainTexts(),
            QStringList(
                {paramProbe(QStringLiteral("@TRADENO")), kCouponProbe, paramProbe(QStringLiteral("@OSKELCOST"))}));
        QString expected;
        if (trade)
            expected += QStringLiteral(",'2026121508000000012',0,0.5");
        if (coupon)
            expected += QStringLiteral(",'Q''1',20");
        if (relay)
            expected += QStringLiteral(",0");
        EXPECT_EQ(OptionalTails(r, probes), expected)
            << "trade " << trade << " coupon " << coupon << " relay " << relay;
    }

    // The whole text a consumption save sends: the caller's arguments, then the tails.
    ForgetProbes();
    answerProbe(session.sql, paramProbe(QStringLiteral("@TRADENO")), true);
    answerProbe(session.sql, kCouponProbe, false);
    answerProbe(session.sql, paramProbe(QStringLiteral("@OSKELCOST")), false);
    QString text;
    ASSERT_TRUE(SavingExecText(kProc, QStringLiteral("'ID1','C1'"), r, &text, LastErrMsg));
    EXPECT_EQ(text,
        QStringLiteral(
            "exec PRO_SAVECOSTAMT 'ID1','C1',12.5,0,0,0,100,0,'',0,'O''Neil',87.5,'2026121508000000012',0,0.5"));
}

// A probe that got no answer shapes no text: leaving its tail out would move the next
// tail's values into its parameters (a coupon's code as the order number). The probes
// after it are not asked; the ones answered before it are kept and not asked again.
TEST(CheckoutTails, AProbeWithoutAnswerGivesNoText)
{
    // Each case pairs the probe that fails with the texts sent up to and including it.
    const QList<std::pair<QString, QStringList>> cases {
        {paramProbe(QStringLiteral("@TRADENO")), {paramProbe(QStringLiteral("@TRADENO"))}},
        {kCouponProbe, {paramProbe(QStringLiteral("@TRADENO")), kCouponProbe}},
        {paramProbe(QStringLiteral("@OSKELCOST")),
            {paramProbe(QStringLiteral("@TRADENO")), kCouponProbe, paramProbe(QStringLiteral("@OSKELCOST"))}},
    };
    const CheckoutResult r = sampleResult();
    for (const auto &[lost, sent] : cases) {
        DirectSession session;
        answerProbe(session.sql, paramProbe(QStringLiteral("@TRADENO")), true);
        answerProbe(session.sql, kCouponProbe, true);
        answerProbe(session.sql, paramProbe(QStringLiteral("@OSKELCOST")), true);
        // The error is used up by one call, after which the rows scripted above answer the same
        // probe again.
        session.sql.on(lost).error(QStringLiteral("连接中断")).times(1);
        QString text = QStringLiteral("untouched");
        QString error;
        EXPECT_FALSE(SavingExecText(kProc, QStringLiteral("'ID1'"), r, &text, error)) << qPrintable(lost);
        EXPECT_TRUE(error.contains(QStringLiteral("连接中断"))) << qPrintable(error);
        EXPECT_EQ(text, QStringLiteral("untouched"));
        EXPECT_EQ(session.sql.plainTexts(), sent) << qPrintable(lost);

        session.sql.clearTexts();
        ASSERT_TRUE(SavingExecText(kProc, QStringLiteral("'ID1'"), r, &text, error));
        // The retry starts at the probe that failed: with the coupon probe lost, two texts were
        // sent, so mid(1) leaves the coupon and @OSKELCOST probes.
        EXPECT_EQ(session.sql.plainTexts(), cases.back().second.mid(sent.size() - 1))
            << "the answered probes are not asked again";
        EXPECT_TRUE(text.endsWith(QStringLiteral(",'2026121508000000012',0,0.5,'Q''1',20,0"))) << qPrintable(text);
    }
}

// Named arguments carry raw values, so O'Neil keeps its single apostrophe here, and keys already
// in the target bag, such as SQLCode, survive the copy.
TEST(CheckoutTails, CataloguedCallsTakeTheKeysByName)
{
    Pkg params;
    sampleResult().writeTo(params);
    Pkg args;
    args.Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_SAVEROOMCOST"));
    PutCheckoutArgs(params, args);
    EXPECT_EQ(args.GetString(QStringLiteral("SQLCode")), QStringLiteral("PRO_SAVEROOMCOST"));
    EXPECT_EQ(args.GetValue(QStringLiteral("CASHCOST")).toDouble(), 100.0);
    EXPECT_EQ(args.GetString(QStringLiteral("OTHERREMARK")), QStringLiteral("O'Neil"));
    EXPECT_EQ(args.GetString(QStringLiteral("COUPONCODE")), QStringLiteral("Q'1"));
    EXPECT_EQ(args.GetInteger(QStringLiteral("COSTJF")), 0);
}
