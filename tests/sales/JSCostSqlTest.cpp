/*
 * Pins the exact SQL text that the JSCost helpers build, without a form or a database.
 * LikeContains turns typed text into a contains match, and JSCostBoardSQL uses the same escaping
 * for its filters. JSCostSaveExec and JSCostCheckInSQL write the statements that close and open a
 * visit. Whole strings are compared, because the order of the arguments and the quoting are what
 * the helpers have to keep.
 */
#include "sales/JSCostSql.h"

#include <gtest/gtest.h>

namespace {

TEST(JSCostSql, TypedTextIsAContainsMatchWithItsWildcardsTakenLiterally)
{
    struct Case
    {
        const char *why;
        const char *typed;
        const char *like;
    } const cases[] = {
        {"plain text: \"01\" also matches A01 and 010", "01", " like '%01%'"},
        {"an underscore is no single-character wildcard", "A_1", " like '%A[_]1%'"},
        {"a percent sign is no run wildcard", "50%", " like '%50[%]%'"},
        {"brackets open no character class", "[x]", " like '%[[]x[]]%'"},
        {"a quote stays inside the literal", "O'1", " like '%O''1%'"},
    };
    // Square brackets make a wildcard literal in a T-SQL pattern, and a doubled quote keeps the
    // literal closed where it should be, so O'1 becomes O''1.
    for (const Case &c : cases)
        EXPECT_EQ(LikeContains(QString::fromUtf8(c.typed)), QString::fromUtf8(c.like)) << c.why;
}

TEST(JSCostSql, BoardSelectAddsOneTermPerFilledBox)
{
    EXPECT_EQ(JSCostBoardSQL(QStringLiteral("S1"), {}),
        QStringLiteral("select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID='S1' order by BEGINDATE"));
    // The spaces around 80 are trimmed and the quote in the shop's ID is doubled. The goods ID is
    // compared for equality, while code, name and tag are contains matches.
    EXPECT_EQ(JSCostBoardSQL(QStringLiteral("S'1"),
                  {QStringLiteral(" 80 "), QStringLiteral("张"), QStringLiteral("G1"), QStringLiteral("01")}),
        QStringLiteral("select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID='S''1' and CODE like '%80%' and NAME like "
                       "'%张%' and T_L_GOODS_JS_ID ='G1' and CARDNO like '%01%' order by BEGINDATE"));
    EXPECT_EQ(JSCostBoardSQL(QStringLiteral("S1"), {QStringLiteral("  "), {}, {}, QStringLiteral("A1")}),
        QStringLiteral("select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID='S1' and CARDNO like '%A1%' order by "
                       "BEGINDATE"))
        << "blank boxes add nothing";
}

TEST(JSCostSql, SaveExecHasTheVisitTwiceAnEmptySalesmanAndOnlyTheOfferedTails)
{
    JSCostCheckOut visit {QStringLiteral("V1"), QStringLiteral("C1"), QStringLiteral("S1"), QStringLiteral("0001"),
        30.5, QDateTime(QDate(2026, 3, 1), QTime(10, 15, 30))};
    // These amounts are in hundredths, while the visit's charge is in whole units: 3050 is written
    // as 30.5, 4000 as 40 and 950 as 9.5.
    CheckoutResult paid;
    paid.ACTUALAMT = 3050;
    paid.CASHCOST = 4000;
    paid.ZHAOLING = 950;
    paid.TRADENO = QStringLiteral("T9");
    paid.COUPONCODE = QStringLiteral("Q1");
    // Given a value to show that it reaches no tail: 100 appears in none of the expected texts,
    // even with all three probes true.
    paid.OSKELCOST = 100;
    // The part common to all cases. The first 30.5 is the visit's charge and the second the amount
    // actually paid, which happen to be equal here.
    const QString head = QStringLiteral(
        "exec PRO_SAVECOSTJS 'V1','V1','C1','S1','0001','',30.5,'2026-03-01 10:15:30',30.5,0,0,0,40,0,'',0,'',9.5");
    struct Case
    {
        const char *why;
        TailProbes probes;
        QString tails;
    } const cases[] = {
        {"no tails offered", {}, {}},
        {"a trade parameter", {true, false, false}, QStringLiteral(",'T9',0,0")},
        {"a coupon table", {false, true, false}, QStringLiteral(",'Q1',0")},
        {"both; a relay parameter is never used", {true, true, true}, QStringLiteral(",'T9',0,0,'Q1',0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSCostSaveExec(visit, paid, c.probes), head + c.tails) << c.why;
}

// The charge goes to the procedure as the row holds it, not first rounded to the fen.
TEST(JSCostSql, SaveExecSendsTheChargeAsTheRowHoldsIt)
{
    // 0.005 would vanish or become 0.01 if rounded to two places, and 30 must come out without a
    // decimal point. The repeating fraction keeps its digits far beyond 3.33.
    const struct
    {
        double cost;
        const char *text;
    } cases[] = {{12.345, "12.345"}, {0.005, "0.005"}, {30, "30"}, {10.0 / 3, "3.33333333333333"}};
    for (const auto &c : cases) {
        JSCostCheckOut visit {QStringLiteral("V1"), QStringLiteral("C1"), QStringLiteral("S1"), QStringLiteral("0001"),
            c.cost, QDateTime(QDate(2026, 3, 1), QTime(10, 15, 30))};
        const QString exec = JSCostSaveExec(visit, CheckoutResult(), {});
        // The empty salesman before the charge and the date after it fence the number in, so extra
        // digits or a match on the later paid amount cannot pass.
        EXPECT_TRUE(exec.contains(QStringLiteral("'',%1,'2026-03-01").arg(QString::fromLatin1(c.text))))
            << qPrintable(exec);
    }
}

TEST(JSCostSql, CheckInInsertQuotesEveryValue)
{
    // The quotes in the ID and the tag must come out doubled, and the two null strings as ''
    // rather than NULL. Both dates are left to the server's GETDATE().
    const JSCostCheckIn visit {QStringLiteral("V'1"), QStringLiteral("0001"), QStringLiteral("C1"),
        QStringLiteral("G1"), QStringLiteral("S1"), QStringLiteral("A'7"), QString(), QString()};
    EXPECT_EQ(JSCostCheckInSQL(visit),
        QStringLiteral("insert into T_L_COST_JS(ID, CREATEUSER, CREATEDATE, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, "
                       "T_L_SHOP_ID, CARDNO, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values('V''1','0001',GETDATE(),"
                       "'C1',GETDATE(),'G1','S1','A''7','','')"));
}

} // namespace
