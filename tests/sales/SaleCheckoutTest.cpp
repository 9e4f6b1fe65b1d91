/*
 * Checks the text and totals that checkout builds from a set of sale lines, and the check that
 * refuses a sale exceeding the stock. Each test fills an in-memory line set through the same
 * helper, calls the function under test and compares its result with literal text. Where the code
 * reads the database, the session's SQL double answers by exact query text, so those answers must
 * be registered before the call. New line IDs come from a counter instead of a random source,
 * which keeps the expected SQL fixed.
 */
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "platform/MemDataSet.h"
#include "sales/SaleCheckout.h"
#include "tests/support/DirectSession.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// Lines with or without the salesman columns; each row: goods, list price, rate, qty, price, amount, salesman.
struct Line
{
    const char *goods;
    double scrprice, rate, qty, price, amt;
    const char *ywyId = "";
    const char *ywyName = "";
};

// Builds the set with seven fixed columns plus 0, 1 or 2 salesman columns: 1 adds the ID, 2 adds
// ID and name. Each row is positional, so its values must be pushed under the same conditions and
// in the same order as the fields.
void fill(MemDataSet &set, int salesmanColumns, const QList<Line> &lines)
{
    QList<platform::FieldDef> fields {{"ID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
        {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
        {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}};
    if (salesmanColumns >= 1)
        fields << platform::FieldDef {"T_L_YEWUYUAN_ID", FieldType::String};
    if (salesmanColumns >= 2)
        fields << platform::FieldDef {"T_L_YEWUYUAN_NAME", FieldType::WideString};
    set.setFields(fields);
    for (const Line &l : lines) {
        // Every row gets the same placeholder ID. The expected inserts carry L1 and L2 instead,
        // which shows that the ID of the set is not written.
        std::vector<Value> row {
            QStringLiteral("SCREEN"), QString::fromLatin1(l.goods), l.scrprice, l.rate, l.qty, l.price, l.amt};
        if (salesmanColumns >= 1)
            row.push_back(QString::fromLatin1(l.ywyId));
        if (salesmanColumns >= 2)
            row.push_back(QString::fromUtf8(l.ywyName));
        set.appendLoaded(row);
    }
    set.open();
}

// Yields L1, L2 and so on. The count sits behind a shared pointer, so copies of the returned
// function continue one sequence instead of each restarting at L1.
std::function<QString()> counter()
{
    auto n = std::make_shared<int>(0);
    return [n] { return QStringLiteral("L%1").arg(++*n); };
}

TEST(SaleCheckout, NumbersAndTotal)
{
    // The text keeps at most 15 significant digits. That cuts 10/3 after fourteen decimals and
    // hides the binary noise of 0.1 + 0.2, while small values use a capital E and an unpadded
    // exponent.
    EXPECT_EQ(s(SqlNumberText(10)), "10");
    EXPECT_EQ(s(SqlNumberText(8.5)), "8.5");
    EXPECT_EQ(s(SqlNumberText(10.0 / 3)), "3.33333333333333");
    EXPECT_EQ(s(SqlNumberText(0.1 + 0.2)), "0.3");
    EXPECT_EQ(s(SqlNumberText(-2.75)), "-2.75");
    EXPECT_EQ(s(SqlNumberText(1e-5)), "1E-5");

    // Ten lines of 0.1 add up to 1 exactly; amounts count to four decimals.
    MemDataSet set;
    QList<Line> lines;
    for (int i = 0; i < 10; ++i)
        lines.append({"G1", 0.1, 1, 1, 0.1, 0.1});
    lines.append({"G2", 1, 1, 1, 1, 1.23456});
    fill(set, 0, lines);
    // The total is an integer in ten-thousandths: ten times 1000 plus 12346 for the rounded
    // 1.23456 gives 22346. Truncating would give 22345.
    EXPECT_EQ(LinesTotal4(&set), 22346);
    EXPECT_EQ(s(SqlNumberText(Total4ToDouble(LinesTotal4(&set)))), "2.2346");
}

TEST(SaleCheckout, LineInsertsFollowTheColumnsOfTheLineSet)
{
    struct Case
    {
        int salesmanColumns;
        const char *expected;
    };
    // The inserts are joined without a separator, so the leading blank of each is part of the
    // expected text. The second line has no salesman and must still write '' for each salesman
    // column present.
    const Case cases[] = {
        {0,
            " insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
            "values('L1','B1','G1',10,0.85,3,8.5,25.5)"
            " insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
            "values('L2','B1','G1',3,1,3.33333333333333,3,10)"},
        {1,
            " insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, T_L_YEWUYUAN_ID) "
            "values('L1','B1','G1',10,0.85,3,8.5,25.5,'Y1')"
            " insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, T_L_YEWUYUAN_ID) "
            "values('L2','B1','G1',3,1,3.33333333333333,3,10,'')"},
        {2,
            " insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, "
            "T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME) values('L1','B1','G1',10,0.85,3,8.5,25.5,'Y1','O''Neil')"
            " insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, "
            "T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME) values('L2','B1','G1',3,1,3.33333333333333,3,10,'','')"},
    };
    for (const Case &c : cases) {
        MemDataSet set;
        // Two lines of one goods get two inserts with their own new IDs.
        fill(set, c.salesmanColumns, {{"G1", 10, 0.85, 3, 8.5, 25.5, "Y1", "O'Neil"}, {"G1", 3, 1, 10.0 / 3, 3, 10}});
        EXPECT_EQ(s(MakeDetailSQL(&set, QStringLiteral("B1"), counter())), c.expected) << c.salesmanColumns;
    }
}

// Must equal the query sent by the checkout code character for character, because the double looks
// up its answer by this text.
QString paramProbe(const char *param)
{
    return QStringLiteral("select 1 from [syscolumns] where id=object_id('PRO_SAVECOSTGOODSAMT') and name='%1'")
        .arg(QLatin1String(param));
}

// Presence is told by the row count: one row means the parameter or table exists, an empty result
// means it does not.
void answerProbe(SqlDouble &sql, const QString &probe, bool present)
{
    sql.on(probe).rows({{"X", FieldType::Integer}}, present ? QList<QList<Value>> {{1}} : QList<QList<Value>> {});
}

TEST(SaleCheckout, ExecTextWithEveryTailCombination)
{
    DirectSession session;
    MemDataSet set;
    fill(set, 2, {{"G1", 10, 0.85, 3, 8.5, 25.5, "Y1", "O'Neil"}});
    SaleBill bill;
    bill.billId = QStringLiteral("B1");
    bill.clientId = QStringLiteral("-1");
    bill.shopId = QStringLiteral("S1");
    bill.userId = QStringLiteral("U1");
    bill.detailSql = MakeDetailSQL(&set, bill.billId, counter());
    bill.total = 25.5;
    bill.remark = QStringLiteral("it's paid");
    CheckoutResult r;
    // The amounts in the result are in hundredths and reach the text divided by 100: 3000 becomes
    // 30, 450 becomes 4.5 and 50 becomes 0.5. The bill's own total is already in whole units and
    // stays 25.5.
    r.ACTUALAMT = 2550;
    r.CASHCOST = 3000;
    r.ZHAOLING = 450;
    r.TRADENO = QStringLiteral("T9");
    r.COUPONCODE = QStringLiteral("Q1");
    r.COUPONCOST = 100;
    r.OSKELCOST = 50;
    // The name's quote is doubled in the insert and doubled again as part of the batch.
    const QString head = QStringLiteral(
        "exec PRO_SAVECOSTGOODSAMT 'B1','-1','S1','U1','',' insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, "
        "DISCRATE, QTY, PRICE, AMT, T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME) values(''L1'',''B1'',''G1'',10,0.85,3,8.5,25.5,"
        "''Y1'',''O''''Neil'')',25.5,'it''s paid',25.5,0,0,0,30,0,'',0,'',4.5");
    // Each bit of the mask switches one optional tail, and present tails keep their order. Mask 5,
    // for example, expects the trade number part followed directly by 0.5, with no filler for the
    // missing coupon part.
    for (int mask = 0; mask < 8; ++mask) {
        // Another database's structure each time.
        ForgetProbes();
        answerProbe(session.sql, paramProbe("@TRADENO"), mask & 1);
        answerProbe(session.sql, QStringLiteral("select 1 from [sysobjects] where name='T_L_COUPON'"), mask & 2);
        answerProbe(session.sql, paramProbe("@OSKELCOST"), mask & 4);
        QString expected = head;
        if (mask & 1)
            expected += QStringLiteral(",'T9',0,0");
        if (mask & 2)
            expected += QStringLiteral(",'Q1',1");
        if (mask & 4)
            expected += QStringLiteral(",0.5");
        QString text;
        ASSERT_TRUE(SaleExecText(bill, r, &text, LastErrMsg));
        EXPECT_EQ(s(text), s(expected)) << "probes " << mask;
    }
}

// The stock guard against the double: goods G1 has stock 3, S1 is a service without stock,
// N1 is ordinary goods without a stock row, X1 is unknown.
class SaleStockTest : public ::testing::Test
{
protected:
    // N1 gets a goods answer but no stock answer, and X1 gets neither; the cases below rely on
    // such queries finding no row.
    void SetUp() override
    {
        for (const auto &[goods, service] : {std::pair {"G1", 0}, std::pair {"S1", 1}, std::pair {"N1", 0}})
            session.sql.on(QStringLiteral("select SERVICE from T_L_GOODS where ID='%1'").arg(QLatin1String(goods)))
                .rows({{"SERVICE", FieldType::Integer}}, {{service}});
        session.sql.on(QStringLiteral("select * from VIW_JXC_SUM where T_L_SHOP_ID='S1' AND T_L_GOODS_ID='G1'"))
            .rows({{"T_L_GOODS_ID", FieldType::String}, {"QTY", FieldType::Float}}, {{"G1", 3.0}});
    }
    DirectSession session;
};

TEST_F(SaleStockTest, SummedQuantityPerGoodsAgainstTheStock)
{
    struct Case
    {
        const char *why;
        QList<Line> lines;
        const char *message; // empty: passes
        // Zero-based index of the refused line, or -1 when the set passes.
        int row;
    };
    // Quantity is the fourth value of a line. In the case with two G1 lines, each 2 fits the stock
    // of 3, but together they make 4, and the first of them is reported. Lines with zero or
    // negative quantity pass even for the unknown X1.
    const QList<Case> cases = {
        {"a service needs no stock row", {{"S1", 5, 1, 9, 5, 45}}, "", -1},
        {"equal to the stock passes", {{"G1", 1, 1, 3, 1, 3}}, "", -1},
        {"one more than the stock", {{"S1", 5, 1, 1, 5, 5}, {"G1", 1, 1, 4, 1, 4}},
            "系统设置不允许负库存出库，当前行商品库存不足！", 1},
        {"no stock row", {{"N1", 1, 1, 1, 1, 1}}, "系统设置不允许负库存出库，当前行商品库存不足！", 0},
        {"two lines of one goods over the stock together", {{"G1", 1, 1, 2, 1, 2}, {"G1", 1, 1, 2, 1, 2}},
            "系统设置不允许负库存出库，当前行商品库存不足！", 0},
        {"returned quantities are not checked", {{"X1", 1, 1, -1, 1, -1}, {"G1", 1, 1, 0, 1, 0}}, "", -1},
        {"unknown goods", {{"X1", 1, 1, 1, 1, 1}}, "商品不存在，请检查！", 0},
    };
    for (const Case &c : cases) {
        MemDataSet set;
        fill(set, 0, c.lines);
        QString message;
        int row = -1;
        // The expected return value is derived from the message: an empty message means the check
        // must return true.
        EXPECT_EQ(CheckSaleStock(&set, QStringLiteral("S1"), message, &row), QString::fromUtf8(c.message).isEmpty())
            << c.why;
        EXPECT_EQ(s(message), c.message) << c.why;
        EXPECT_EQ(row, c.row) << c.why;
    }
    // Replaces the answer given in SetUp, so it has to come after the cases that need G1 readable.
    // A failed read must refuse the sale with its own message, not pass or report unknown goods.
    session.sql.on(QStringLiteral("select SERVICE from T_L_GOODS where ID='G1'")).error(QStringLiteral("断开"));
    MemDataSet set;
    fill(set, 0, {{"G1", 1, 1, 1, 1, 1}});
    QString message;
    // The row pointer is optional; a refusal with nullptr must still fill the message.
    EXPECT_FALSE(CheckSaleStock(&set, QStringLiteral("S1"), message, nullptr));
    EXPECT_EQ(s(message), "数据读取失败，请联系管理员！");
}

} // namespace
