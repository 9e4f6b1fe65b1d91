/*
 * Pins down the SQL text and the arithmetic behind selling goods to a member, with no window
 * involved. The first tests compare whole statements for the goods picker, the search box and a
 * single goods row, so a changed blank or quote fails them. The next ones follow a line from its
 * first pricing through later edits of rate, price or quantity, then into the texts that suspend a
 * sale or charge a room. The last group reads a member's discount rate through scripted database
 * answers, which must be in place before the call that asks for them.
 */
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "platform/MemDataSet.h"
#include "sales/CostGoods.h"
#include "sales/SaleHangup.h"
#include "sales/SaleLines.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/DirectSession.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;

namespace {

// The first flag says that the database has the goods function taking member and shop, the second
// that it has the one taking the shop alone. With neither, statements fall back to the view
// VIW_SELGOODS.
const GoodsSources AllFunctions {true, true};
const GoodsSources ShopFunctionOnly {false, true};
const GoodsSources ViewOnly {false, false};

// Goods whose SHOPPRI is 0 or null are open to every shop. Those with 1 pass only if
// T_L_GOODS_SHOP lists them for this shop with SHOW=1.
const QString ShopS1 = QStringLiteral(" and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT T_L_GOODS_ID "
                                      "FROM T_L_GOODS_SHOP WHERE T_L_SHOP_ID='S1' AND ISNULL(SHOW,0)=1))) ");

TEST(CostGoodsTest, PickerStatementFollowsSourceFilterShopAndPoints)
{
    // The quote in O'K is doubled in all four conditions. The two blanks before the last "like"
    // belong to the expected text, while the search statement in the next test has one.
    const QString filter = QStringLiteral(
        " where (CODE LIKE '%O''K%' or NAME LIKE '%O''K%' OR BARCODE LIKE '%O''K%' or (dbo.FUN_F_GETHZPY(NAME)  like "
        "'%O''K%'))");
    struct Case
    {
        const char *why;
        GoodsSources sources;
        QueryGoodsArgs args;
        QString expected;
    };
    // The arguments are the typed text, member, shop, points mode and whether goods can be limited
    // to shops. Text made of blanks alone counts as no filter, yet " a" keeps its blank inside the
    // pattern. "where 1=1" stands in for a missing filter so that the shop and points conditions
    // can still be appended with "and".
    const Case cases[] = {
        {"member prices need the member", AllFunctions, {"O'K", "C1", "S1", false, false},
            "select * from DBO.FUN_VIW_SELGOODS_ALL('C1','S1')" + filter},
        {"without a member the shop's list", AllFunctions, {"O'K", "", "S1", false, false},
            "select * from DBO.FUN_VIW_SELGOODS('S1')" + filter},
        {"no function: the view", ViewOnly, {"O'K", "C1", "S1", false, false}, "select * from VIW_SELGOODS" + filter},
        {"blanks list everything", ViewOnly, {"   ", "", "S1", false, false}, "select * from VIW_SELGOODS where 1=1"},
        {"typed text goes untrimmed", ViewOnly, {" a", "", "S1", false, false},
            "select * from VIW_SELGOODS where (CODE LIKE '% a%' or NAME LIKE '% a%' OR BARCODE LIKE '% a%' or "
            "(dbo.FUN_F_GETHZPY(NAME)  like '% a%'))"},
        {"goods of some shops", ViewOnly, {"", "", "S1", false, true}, "select * from VIW_SELGOODS where 1=1" + ShopS1},
        {"shop -1 sees all", ViewOnly, {"", "", "-1", false, true}, "select * from VIW_SELGOODS where 1=1"},
        {"points mode", ShopFunctionOnly, {"", "", "S1", true, true},
            "select * from DBO.FUN_VIW_SELGOODS('S1') where 1=1" + ShopS1 + " and ISNULL(CANJF,0)=1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QueryGoodsSQL(c.sources, c.args), c.expected) << c.why;
}

TEST(CostGoodsTest, SearchAndGoodsRowStatements)
{
    EXPECT_EQ(GoodsSearchSQL("O'K", ShopS1),
        "select ID from T_L_GOODS where ([CODE] like '%O''K%' or [NAME] like '%O''K%' or [BARCODE] like '%O''K%' or "
        "(dbo.FUN_F_GETHZPY(NAME) like '%O''K%'))"
            + ShopS1);
    // An empty clause comes back in two cases: when goods carry no shop restriction, and for shop
    // -1, which sees everything even when they do.
    EXPECT_EQ(GoodsShopClause("S1", false), "");
    EXPECT_EQ(GoodsShopClause("-1", true), "");

    EXPECT_EQ(GoodsRowSQL(AllFunctions, "C1", "S1", "G'1"),
        "select * from DBO.FUN_VIW_SELGOODS_ALL('C1','S1') where ID='G''1'");
    EXPECT_EQ(GoodsRowSQL(AllFunctions, "", "S1", "G1"), "select * from DBO.FUN_VIW_SELGOODS('S1') where ID='G1'");
    EXPECT_EQ(GoodsRowSQL(ViewOnly, "C1", "S1", "G1"), "select * from VIW_SELGOODS where ID='G1'");
    // Unlike GoodsRowSQL, this one uses the member function even without a member and passes '-1'
    // in the member's place.
    EXPECT_EQ(MemberGoodsRowSQL("", "S1", "G1"), "select * from DBO.FUN_VIW_SELGOODS_ALL('-1','S1') where ID='G1'");
}

TEST(CostGoodsTest, NewLinePricing)
{
    struct Case
    {
        const char *why;
        GoodsPrice row;
        GoodsSources sources;
        bool fromPicker;
        double clientRate;
        double scrprice, discrate, price;
    };
    // A row holds list price, rate, special price flag and special price. The special price counts
    // only while the member function is absent: 7 at rate 1 in the first case, but 10 * 0.8 = 8 in
    // the second. The member's own rate matters only for goods picked from the shop function's
    // list, where the larger rate wins: 0.9 against 0.8 gives 9, and 0.7 against 0.8 stays at 8.
    const Case cases[] = {
        {"member price without the member function", {10, 0.8, true, 7}, ShopFunctionOnly, false, 1, 7, 1, 7},
        {"the member function has priced the member", {10, 0.8, true, 7}, AllFunctions, false, 1, 10, 0.8, 8},
        {"picked from the shop's list: the larger rate", {10, 0.8, false, 0}, ShopFunctionOnly, true, 0.9, 10, 0.9, 9},
        {"picked, member rate smaller", {10, 0.8, false, 0}, ShopFunctionOnly, true, 0.7, 10, 0.8, 8},
        {"found alone keeps the goods' rate", {10, 0.8, false, 0}, ShopFunctionOnly, false, 0.9, 10, 0.8, 8},
        {"picked with the member function", {10, 0.8, false, 0}, AllFunctions, true, 0.9, 10, 0.8, 8},
        {"picked from the view", {10, 0.8, false, 0}, ViewOnly, true, 0.9, 10, 0.8, 8},
        {"nothing rounded", {2.25, 0.5, false, 0}, ViewOnly, false, 1, 2.25, 0.5, 1.125},
    };
    for (const Case &c : cases) {
        const SaleLineValues v = PriceNewLine(c.row, 3, c.sources, c.fromPicker, c.clientRate);
        EXPECT_DOUBLE_EQ(v.SCRPRICE, c.scrprice) << c.why;
        EXPECT_DOUBLE_EQ(v.DISCRATE, c.discrate) << c.why;
        EXPECT_DOUBLE_EQ(v.PRICE, c.price) << c.why;
        EXPECT_DOUBLE_EQ(v.QTY, 3) << c.why;
        // The amount comes from the unrounded price, so the last case expects 1.125 * 3 = 3.375.
        EXPECT_DOUBLE_EQ(v.AMT, c.price * 3) << c.why;
    }
}

TEST(CostGoodsTest, ExactLineRuleRoundsNothing)
{
    struct Case
    {
        const char *field;
        SaleLineValues in;
        SaleLineValues out;
    };
    // Values run list price, rate, quantity, price, amount. Editing the rate recomputes the price,
    // and editing the price recomputes the rate, as in 1 / 3. With a list price of 0 there is
    // nothing to divide by, so the typed 1.005 becomes the list price too and the rate turns to 1.
    // A quantity edit touches the amount alone.
    const Case cases[] = {
        {"DISCRATE", {2.25, 0.5, 3, 0, 0}, {2.25, 0.5, 3, 1.125, 3.375}},
        {"PRICE", {3, 1, 2, 1, 0}, {3, 1.0 / 3, 2, 1, 2}},
        {"PRICE", {0, 0.5, 2, 1.005, 0}, {1.005, 1, 2, 1.005, 2.01}},
        {"QTY", {0, 1, 1.5, 1.115, 0}, {0, 1, 1.5, 1.115, 1.5 * 1.115}},
    };
    for (const Case &c : cases) {
        SaleLineValues v = c.in;
        ASSERT_TRUE(ApplyLineEditExact(v, c.field, false)) << c.field;
        EXPECT_DOUBLE_EQ(v.SCRPRICE, c.out.SCRPRICE) << c.field;
        EXPECT_DOUBLE_EQ(v.DISCRATE, c.out.DISCRATE) << c.field;
        EXPECT_DOUBLE_EQ(v.PRICE, c.out.PRICE) << c.field;
        EXPECT_DOUBLE_EQ(v.AMT, c.out.AMT) << c.field;
    }
    // The sale's own rule still rounds the same edit.
    SaleLineValues rounded {2.25, 0.5, 3, 0, 0};
    // 2.25 * 0.5 is exactly 1.125, a tie between two cents, and this rule settles it at 1.12
    // rather than 1.13.
    ApplyLineEdit(rounded, "DISCRATE", false);
    EXPECT_DOUBLE_EQ(rounded.PRICE, 1.12);
}

// The owner passed in is the data set's parent. Values are set by position, so each row must keep
// the order of the field list.
MemDataSet *twoLines(QObject *owner)
{
    auto *lines = new MemDataSet(owner);
    lines->setFields({{"ID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String}, {"SCRPRICE", FieldType::Float},
        {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float}, {"PRICE", FieldType::Float},
        {"AMT", FieldType::Float}, {"T_L_YEWUYUAN_ID", FieldType::String},
        {"T_L_YEWUYUAN_NAME", FieldType::WideString}});
    lines->open();
    const QList<QList<platform::Value>> rows {{"L1", "G1", 10.0, 0.85, 1.5, 8.5, 12.75, "Y1", QStringLiteral("O'Neil")},
        {"L2", "G2", 3.0, 1.0, 2.0, 3.0, 6.0, "", ""}};
    for (const auto &row : rows) {
        lines->append();
        for (int i = 0; i < row.size(); ++i)
            lines->setValue(i, row[i]);
        lines->post();
    }
    return lines;
}

TEST(CostGoodsTest, SuspensionAndRoomLineTexts)
{
    QObject owner;
    MemDataSet *lines = twoLines(&owner);
    const HangupBill header {"H1", "C1", "S1", "Y2", "李四", "It's", "0001"};
    // The header carries no amount, so 18.75 is the sum of the lines, 12.75 + 6. Lines get fresh
    // IDs from NEWID() instead of L1 and L2, and point to the bill through MID. XACT_ABORT makes a
    // run-time error in one insert roll back the whole batch, so no header stays behind without
    // its lines.
    EXPECT_EQ(HangupSaveSQL(header, lines),
        "SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_HANGUP_NEW(ID, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, "
        "T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME, REMARK, CREATEUSER, CREATEDATE) "
        "values('H1','C1','S1',18.75,'Y2','李四','It''s','0001',getdate()); "
        "insert into T_L_HANGUPD_NEW(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, T_L_YEWUYUAN_ID, "
        "T_L_YEWUYUAN_NAME) values(NEWID(),'H1','G1',10,0.85,1.5,8.5,12.75,'Y1','O''Neil'); "
        "insert into T_L_HANGUPD_NEW(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, T_L_YEWUYUAN_ID, "
        "T_L_YEWUYUAN_NAME) values(NEWID(),'H1','G2',3,1,2,3,6,'',''); COMMIT");
    // Room lines carry no prices, just goods, quantity and salesperson.
    EXPECT_EQ(RoomGoodsLinesSQL(lines, "R1"),
        "insert into T_L_COSTD_HANGUP(MID, T_L_GOODS_ID, QTY, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) "
        "values('R1','G1',1.5,'Y1','O''Neil') "
        "insert into T_L_COSTD_HANGUP(MID, T_L_GOODS_ID, QTY, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) "
        "values('R1','G2',2,'','')");
}

class CostRateTest : public ::testing::Test
{
protected:
    // The answer is scripted first, because DBSQL runs the same statement at once to fill the
    // client package.
    void member(const QList<platform::Value> &row)
    {
        session.sql.on("select * from VIW_T_L_CLIENT where ID='C1'")
            .rows({{"ID", FieldType::String}, {"T_L_CLIENTLEVEL_ID", FieldType::String}}, {row});
        client.SetConn(SQLConn);
        client.DBSQL("select * from VIW_T_L_CLIENT where ID='C1'", LastErrMsg);
    }
    // One returned row means that the database object exists.
    void exists(const char *name)
    {
        session.sql.on(QStringLiteral("select 1 from [sysobjects] where name='%1'").arg(QLatin1String(name)))
            .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    }
    void level(const QList<QList<platform::Value>> &rows)
    {
        session.sql.on("select DISCRATE from T_L_CLIENTLEVEL where ID='L1'")
            .rows({{"DISCRATE", FieldType::Float}}, rows);
    }

    DirectSession session;
    DBPkg client;
};

// The -1 in value_or makes a missing result fail the comparison, since it can't pass for a rate.
// The probes are forgotten halfway so that the function, absent at first, is looked for again.
// Once found, its 0.75 wins over the member's level.
TEST_F(CostRateTest, MemberRateFromFunctionLevelOrNone)
{
    member({"C1", "L1"});
    level({{0.9}});
    EXPECT_DOUBLE_EQ(CostClientRate(&client, "S1").value_or(-1), 0.9);
    level({{platform::Value::null()}});
    EXPECT_DOUBLE_EQ(CostClientRate(&client, "S1").value_or(-1), 1) << "a level without a rate is no discount";
    // Another database, with the function.
    ForgetProbes();
    exists("FUN_GETDISCRATE");
    session.sql.on("SELECT DBO.FUN_GETDISCRATE('C1','S1')").rows({{"COLUMN1", FieldType::Float}}, {{0.75}});
    EXPECT_DOUBLE_EQ(CostClientRate(&client, "S1").value_or(-1), 0.75);
}

TEST_F(CostRateTest, MemberWithoutLevelOrRowHasRateOne)
{
    member({"C1", ""});
    // The 0.5 is there as a trap: a member with an empty level must get 1, and no lookup with an
    // empty ID may be sent.
    level({{0.5}});
    EXPECT_DOUBLE_EQ(CostClientRate(&client, "S1").value_or(-1), 1);
    EXPECT_FALSE(session.sql.plainTexts().contains("select DISCRATE from T_L_CLIENTLEVEL where ID=''"));
    DBPkg empty;
    EXPECT_DOUBLE_EQ(CostClientRate(&empty, "S1").value_or(-1), 1);
}

TEST_F(CostRateTest, ShopRestrictionNeedsTheGoodsColumn)
{
    DictionaryFixture::load(session.sql);
    DictionaryFixture::setDictionaryNames(AppInfo);
    EXPECT_FALSE(GoodsHaveShopPri());
    // The column is scripted in lower case with a trailing blank and must still be recognised. The
    // new answer counts after RefreshDDCache.
    QList<platform::FieldDef> fields {{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}};
    session.sql.on(DictionaryFixture::ColumnsSQL("T_L_GOODS"))
        .rows(fields, {{"T_L_GOODS", "CODE"}, {"T_L_GOODS", "shoppri "}});
    RefreshDDCache();
    EXPECT_TRUE(GoodsHaveShopPri());
}

} // namespace
