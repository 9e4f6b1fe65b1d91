/*
 * Checks the rules behind a count-card charge with no form or database: the due and the uses for a
 * quantity, the reading of the two typed boxes, the end date by period and the text of the save.
 * Due and uses are compared as text, so a rounding slip of one fen would show.
 */
#include "dictionary/BaseEditRules.h"
#include "members/ChargeJCRules.h"

#include <gtest/gtest.h>

using platform::Value;

TEST(ChargeJCRulesTest, DueAndUsesFollowTheRuleAndTheQuantity)
{
    struct Case
    {
        const char *why;
        qint64 quantity;
        const char *price;
        const char *uses;
        const char *due;
        const char *credited;
    };
    // 922337203685477 is the last whole amount that still fits a signed 64-bit integer when scaled
    // by 10000; one more leaves the due empty, while the uses, a plain integer product, still come
    // out. 4611686018427387904 is 2 to the 62nd, so three times it overflows both.
    const Case cases[] = {
        {"50 a unit of 10 uses, 3 units", 3, "50", "10", "150", "30"},
        {"10 a unit of 3 uses, 3 units", 3, "10", "3", "30", "9"},
        {"fen stay exact: 0.1 x 3", 3, "0.1", "1", "0.3", "3"},
        {"no rule chosen: both 0", 2, "", "", "0", "0"},
        {"a price that is no number counts 0", 2, "abc", "5", "0", "10"},
        {"the largest due is taken", 922337203685477, "1", "1", "922337203685477", "922337203685477"},
        {"a due beyond the bound leaves no due", 922337203685478, "1", "1", "", "922337203685478"},
        {"a product beyond 64 bits leaves no due nor uses", 4611686018427387904, "3", "3", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ChargeJCDueText(c.quantity, c.price), c.due) << c.why;
        EXPECT_EQ(ChargeJCUsesText(c.quantity, c.uses), c.credited) << c.why;
    }
}

TEST(ChargeJCRulesTest, BoxesMustHoldANumberAndNothingElse)
{
    EXPECT_EQ(ParseChargeJCDue("140"), std::optional<Fen>(14000));
    EXPECT_EQ(ParseChargeJCDue(" 12.5 "), std::optional<Fen>(1250));
    EXPECT_EQ(ParseChargeJCDue("-3"), std::optional<Fen>(-300));
    for (const char *bad : {"12abc", "", "1,000", "1e3", "--1", "."})
        EXPECT_FALSE(ParseChargeJCDue(bad)) << bad;
    EXPECT_EQ(ParseChargeJCUses("30"), std::optional<qint64>(30));
    for (const char *bad : {"12abc", "", "2.5", "3 0"})
        EXPECT_FALSE(ParseChargeJCUses(bad)) << bad;
}

TEST(ChargeJCRulesTest, EndDateCountsFromTodayByPeriod)
{
    const QDate jan31(2027, 1, 31);
    const auto day = [](int y, int m, int d) { return Value(QDateTime(QDate(y, m, d), QTime(0, 0))); };
    struct Case
    {
        const char *period;
        int n;
        std::optional<Value> expected;
    };
    // 永久 answers with a null value, which is not the same as an empty optional, and ignores its
    // count of 3.
    const Case cases[] = {
        {"永久", 3, Value::null()},
        {"月", 1, day(2027, 2, 28)}, // beyond February's length: its last day
        {"天", 3, day(2027, 2, 3)},
        {"周", 2, day(2027, 2, 14)},
        {"年", 1, day(2028, 1, 31)},
        {"月", 0, day(2027, 1, 31)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LevelEndDate(c.period, c.n, jan31, {}), c.expected) << c.period << c.n;
}

TEST(ChargeJCRulesTest, ExecTextHas24ArgumentsAnd25WithTheEndDate)
{
    ChargeJCArgs a;
    a.id = "N1";
    a.clientId = "C1";
    a.shopId = "S1";
    a.userId = "0001";
    a.goodsId = "G1";
    a.ruleId = "R1";
    a.due = 14000;
    a.quantity = 3;
    a.uses = 30;
    a.remark = "王's";
    a.salesmanId = "Y9";
    CheckoutResult r;
    r.ACTUALAMT = 14000;
    r.CASHCOST = 10000;
    r.JFCOST = 4000;
    r.COSTJF = 400; // points are not passed here
    r.COUPONCODE = "Q1"; // nor coupons
    r.BANKNO = "6222";
    r.TRADENO = "T9";
    r.OSKELCOST = 0;
    // Amounts held in fen leave as yuan, 14000 as 140, and the quote in the remark is doubled.
    const QString base
        = "exec PRO_SAVECHARGEJC 'N1','C1','S1','0001','G1','R1',140,3,30,'王''s',140,0,40,100,0,'6222',0,"
          "'',0,'T9',0,0,'Y9',0";
    EXPECT_EQ(ChargeJCExecText(a, r), base);
    // The search from position 5 skips the blank after exec, so only the arguments are counted: 23
    // commas make 24.
    EXPECT_EQ(base.mid(base.indexOf(' ', 5)).count(',') + 1, 24);
    // An end date never set adds no argument; a null date adds an empty one.
    a.endDate = QDate();
    EXPECT_EQ(ChargeJCExecText(a, r), base + ",''") << "永久: empty end date";
    a.endDate = QDate(2027, 2, 28);
    EXPECT_EQ(ChargeJCExecText(a, r), base + ",'2027-02-28'");
}
