/*
 * Checks how the next document or goods code is composed from a rule row, a date and the codes
 * already used. The parts are joined as head, date, optional dash, running number and tail, for
 * example CG, 20240105, a dash, 001 and T. A test scripts the rule and the used codes before the
 * call, and passes the date in, so the result does not depend on the clock.
 */
#include "dictionary/BillCode.h"

#include "foundation/AppVar.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::Value;

namespace {

const QString RuleSQL = QStringLiteral("select * from T_F_BILLCODE where [MOD]='T_B_I_MOVE'");
const QString UsedSQL = QStringLiteral("select BILLCODE from T_B_I_MOVE");

// Both bounds are included, and 1 to 0 gives no rows. Padding does not cut: with width 3, 9
// becomes 009 and 100 stays 100.
QList<QList<Value>> numbered(const QString &prefix, int from, int to, int width, const QString &suffix = {})
{
    QList<QList<Value>> rows;
    for (int n = from; n <= to; ++n)
        rows.append({prefix + QString::number(n).rightJustified(width, QLatin1Char('0')) + suffix});
    return rows;
}

class BillCodeTest : public ::testing::Test
{
protected:
    // As the expected codes show, daySeq 0 dates by day and 1 by month, spaceBar 1 adds the dash,
    // and seqNum is the width of the running number.
    void rule(const QString &head, int daySeq, int spaceBar, int seqNum, const QString &buttom)
    {
        s.sql.on(RuleSQL).rows(
            {{"MOD", FieldType::WideString}, {"HEAD", FieldType::WideString}, {"DAYSEQ", FieldType::Integer},
                {"SPACEBAR", FieldType::Integer}, {"SEQNUM", FieldType::Integer}, {"BUTTOM", FieldType::WideString}},
            {{"T_B_I_MOVE", head, daySeq, spaceBar, seqNum, buttom}});
    }
    void used(const QList<QList<Value>> &rows) { s.sql.on(UsedSQL).rows({{"BILLCODE", FieldType::WideString}}, rows); }

    DirectSession s;
    MessageRecorder boxes;
    const QDateTime jan5 = QDateTime(QDate(2024, 1, 5), QTime(9, 30));
};

} // namespace

TEST_F(BillCodeTest, RunningNumberIsTheSmallestFreeOne)
{
    struct Case
    {
        const char *why;
        int seqNum;
        int usedTo; // 1..usedTo taken
        QString expected;
    };
    const Case cases[] = {
        {"nothing used", 3, 0, "CG20240105-001T"},
        {"1-9 used: the width carries into a second digit", 3, 9, "CG20240105-010T"},
        {"1-19 used", 3, 19, "CG20240105-020T"},
        {"1-99 used: three digits", 3, 99, "CG20240105-100T"},
        {"SEQNUM 0: the prefix alone, no suffix", 0, 5, "CG20240105-"},
    };
    for (const Case &c : cases) {
        rule("CG", 0, 1, c.seqNum, "T");
        used(numbered("CG20240105-", 1, c.usedTo, c.seqNum, "T"));
        QString code = "unchanged";
        EXPECT_TRUE(NewBillCode("T_B_I_MOVE", code, jan5)) << c.why;
        EXPECT_EQ(code, c.expected) << c.why;
    }
}

// CG2024010501 must block number 01 although the head is written cg; 03 is taken too, so the gap
// 02 is filled. The new code takes its case from the rule.
TEST_F(BillCodeTest, TakenNumbersCountWithoutRegardToCaseAndFreedOnesAreReused)
{
    rule("cg", 0, 0, 2, "");
    used({{"CG2024010501"}, {"cg2024010503"}});
    QString code;
    NewBillCode("T_B_I_MOVE", code, jan5);
    EXPECT_EQ(code, "cg2024010502");
}

TEST_F(BillCodeTest, WithoutRuleTheCodeIsTheDateAlone)
{
    // Columns without rows mean that no rule exists, which still succeeds, unlike a query that
    // fails.
    s.sql.on(RuleSQL).rows({{"HEAD", FieldType::WideString}});
    QString code;
    EXPECT_TRUE(NewBillCode("T_B_I_MOVE", code, jan5));
    EXPECT_EQ(code, "20240105");
}

// The used codes 001 to 004 share the January prefix, so January goes on at 005. Nothing starts
// with DB202402-, so February begins at 001.
TEST_F(BillCodeTest, MonthlySeriesStartsAgainInANewMonth)
{
    rule("DB", 1, 1, 3, "");
    used(numbered("DB202401-", 1, 4, 3));
    QString january, february;
    NewBillCode("T_B_I_MOVE", january, QDateTime(QDate(2024, 1, 31), QTime(23, 0)));
    NewBillCode("T_B_I_MOVE", february, QDateTime(QDate(2024, 2, 1), QTime(0, 5)));
    EXPECT_EQ(january, "DB202401-005");
    EXPECT_EQ(february, "DB202402-001");
}

TEST_F(BillCodeTest, GoodsCodesReadTheCodeColumn)
{
    // This rule has no SPACEBAR or BUTTOM column, and the code gets neither dash nor tail: SP,
    // 202401, 02.
    s.sql.on("select * from T_F_BILLCODE where [MOD]='T_L_GOODS'")
        .rows({{"HEAD", FieldType::WideString}, {"DAYSEQ", FieldType::Integer}, {"SEQNUM", FieldType::Integer}},
            {{"SP", 1, 2}});
    s.sql.on("select CODE from T_L_GOODS").rows({{"CODE", FieldType::WideString}}, {{"SP20240101"}});
    QString code;
    NewGoodsCode("T_L_GOODS", code, jan5);
    EXPECT_EQ(code, "SP20240102");
}

TEST_F(BillCodeTest, RefusalsLeaveTheCodeUnchanged)
{
    QString code = "keep";
    s.sql.on(RuleSQL).error("Invalid object name 'T_F_BILLCODE'.");
    EXPECT_FALSE(NewBillCode("T_B_I_MOVE", code, jan5));
    EXPECT_EQ(code, "keep") << "the rule cannot be read";
    // An unreadable rule is refused without a box, while a used-up series below shows one naming
    // the prefix.
    EXPECT_EQ(boxes.count(), 0);

    // Width 1 allows only 1 to 9, and all nine are taken.
    rule("CG", 0, 1, 1, "");
    used(numbered("CG20240105-", 1, 9, 1));
    EXPECT_FALSE(NewBillCode("T_B_I_MOVE", code, jan5));
    EXPECT_EQ(code, "keep") << "every number of the prefix is taken: no used number is proposed";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("CG20240105-"));
}
