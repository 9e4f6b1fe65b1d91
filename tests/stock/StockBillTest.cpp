/*
 * Drives the four kinds of stock document form against a scripted SQL double and checks the
 * statements sent, the boxes shown and the data sets left behind. A test opens a form by class
 * name, fills its lines by picking goods or by writing the line data set, presses save and reads
 * the outcome from the fixture's recorders. Answers have to be scripted before the call that needs
 * them. The cases of a loop share one double, one set of recorders and the global parameter
 * objects, so a loop clears or sets again whatever its next case depends on.
 */
#include "controls/ComboBox.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "platform/MemDataSet.h"
#include "stock/StockBill.h"
#include "tests/stock/StockTestBase.h"

#include <memory>

using platform::FieldType;
using platform::Value;

namespace {

class StockBillTest : public StockTestBase
{
protected:
    // Takes ownership of the opened form and forgets the SQL its opening sent, so a test counts
    // just the statements it causes itself. The check is an EXPECT because a gtest ASSERT cannot
    // stand in a function that returns a value.
    std::unique_ptr<TfrmStockBill> make(const char *className)
    {
        std::unique_ptr<TfrmStockBill> form(open(QLatin1String(className)));
        EXPECT_TRUE(form);
        sql.clearTexts();
        return form;
    }
    // Double-clicks the goods row of a good.
    static void pick(TfrmStockBill *form, const char *goodsID)
    {
        // The double-click handler takes no row, so the goods cursor has to stand on the wanted
        // good first. A failed ASSERT leaves this helper, not the calling test.
        ASSERT_TRUE(form->pGoods->qry->locate(QStringLiteral("ID"), Value(QLatin1String(goodsID))));
        form->grdGoodsDblClick();
    }
    // A line entered without the goods list (two lines of one good, say).
    static void line(TfrmStockBill *form, const char *goodsID, double qty)
    {
        platform::MemDataSet *d = form->pDetail->qry;
        d->append();
        // The running record count goes into the ID, so two lines of the same good still have
        // different keys. No price is set, as the tests using this look at quantities.
        d->setValue("ID", QStringLiteral("L%1").arg(d->recordCount()));
        d->setValue("BILLID", form->pMain->qry->value("BILLID"));
        d->setValue("T_L_GOODS_ID", QString::fromLatin1(goodsID));
        d->setValue("QTY", qty);
        d->post();
    }
    static void setMaster(TfrmStockBill *form, const QString &field, const Value &v)
    {
        // A whole edit and post for one field. The goods search after a shop change is triggered
        // by this write, with no control involved.
        platform::MemDataSet *m = form->pMain->qry;
        m->edit();
        m->setValue(field, v);
        m->post();
    }
    void stock(const char *shop, const char *goods, double qty)
    {
        // Scripts the stock read of one good in one shop with a single row. StockQtySQL builds the
        // key here and in the check of the sent texts, so both follow one wording.
        sql.on(StockQtySQL(QLatin1String(shop), QLatin1String(goods)))
            .rows({{"T_L_SHOP_ID", FieldType::WideString}, {"T_L_GOODS_ID", FieldType::WideString},
                      {"QTY", FieldType::Float}},
                {{shop, goods, qty}});
    }
    QStringList boxTexts() const
    {
        // Texts in the order the boxes appeared. Comparing the whole list with one text also
        // proves that no second box came up.
        QStringList t;
        for (const auto &m : boxes.messages())
            t << m.text;
        return t;
    }
};

TEST_F(StockBillTest, NewDocumentOfEachKind)
{
    // shopField is the field that receives the operator's own shop: for the transfer it is the
    // giving shop. salePrice tells whether the goods grid has an SPRICE column.
    struct Case
    {
        const char *className;
        const char *caption;
        const char *typeBox;
        const char *type;
        const char *shopField;
        const char *code;
        bool salePrice;
    } cases[] = {
        {"TfrmT_B_P_BILL", "商品入库单", "cbxINTYPE", "采购入库", "T_L_SHOP_ID", "RK", false},
        {"TfrmT_B_S_BILL", "商品出库单", "cbxOUTTYPE", "采购退货", "T_L_SHOP_ID", "CK", true},
        {"TfrmT_B_I_MOVE", "商品调拨单", "cbxMOVETYPE", "缺货调拨", "T_L_SHOP_ID_OUT", "DB", false},
        {"TfrmT_B_I_CHANGE", "库存调整单", "cbxCHANGETYPE", "其它调整", "T_L_SHOP_ID", "TZ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        // Cleared before the opening, unlike in make(), because the goods search sent while the
        // form opens is checked below.
        sql.clearTexts();
        std::unique_ptr<TfrmStockBill> form(open(QLatin1String(c.className)));
        ASSERT_TRUE(form);
        platform::MemDataSet *m = form->pMain->qry;
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(m->value("BILLCODE").toString(), todayCode(c.code));
        EXPECT_EQ(m->value("BILLDATE").toDate(), QDate::currentDate());
        EXPECT_EQ(m->value(QLatin1String(c.shopField)).toString(), "S1");
        EXPECT_EQ(m->value("CREATEUSER").toString(), "0001");
        EXPECT_EQ(m->value(form->design().typeField).toString(), QString::fromUtf8(c.type));
        // As long as the STR(36) that the line dictionary declares for BILLID.
        EXPECT_EQ(m->value("BILLID").toString().size(), 36);
        auto *typeBox = form->findChild<controls::ComboBox *>(QLatin1String(c.typeBox));
        ASSERT_TRUE(typeBox);
        EXPECT_EQ(typeBox->currentText(), QString::fromUtf8(c.type));
        EXPECT_EQ(form->pDetail->qry->recordCount(), 0);
        EXPECT_EQ(form->pGoods->qry->recordCount(), 2);
        // The first search runs for the operator's shop with an empty search text, and the two
        // goods counted above are its answer.
        EXPECT_TRUE(sql.plainTexts().contains("exec PRO_GET_T_B_P_BILL_GOODS 'S1',''"));
        EXPECT_EQ(form->grdGoods->findColumn("SPRICE") >= 0, c.salePrice);
        // The receiving shop's control exists on the transfer form and is null on the others, so
        // code must test it before use.
        EXPECT_EQ(bool(form->edtT_L_SHOP_ID_IN), form->design().isMove());
    }
}

TEST_F(StockBillTest, PickedGoodsBecomeLinesAtTheirPrice)
{
    // The prices come from the fixture's goods rows. P2 has PPRICE 3, SPRICE 5 and CPRICE 4, so 4
    // shows that a transfer takes CPRICE and 3 that an adjustment takes PPRICE. P1 has CPRICE 0,
    // which counts as no price and falls back to PPRICE 6.
    struct Case
    {
        const char *className;
        const char *type;
        const char *goods;
        double price;
    } cases[] = {
        {"TfrmT_B_P_BILL", "采购入库", "P1", 6},
        {"TfrmT_B_S_BILL", "采购退货", "P1", 6},
        {"TfrmT_B_S_BILL", "批发出库", "P1", 8.5},
        {"TfrmT_B_I_MOVE", "缺货调拨", "P1", 6}, // no transfer price: the purchase price
        {"TfrmT_B_I_MOVE", "缺货调拨", "P2", 4},
        {"TfrmT_B_I_CHANGE", "盘盈调整", "P2", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.type + " " + c.goods);
        auto form = make(c.className);
        // The type is chosen before the first pick because it decides the price of a stock-out
        // line: P1 goes at 6 as 采购退货 and at 8.5 as 批发出库.
        form->cbxType->setCurrentText(QString::fromUtf8(c.type));
        pick(form.get(), c.goods);
        // The second pick raises QTY from 1 to 2 and the amount has to follow: at 8.5 it becomes
        // 17.
        pick(form.get(), c.goods);
        platform::MemDataSet *d = form->pDetail->qry;
        ASSERT_EQ(d->recordCount(), 1) << "a good picked twice is one line";
        EXPECT_EQ(d->value("QTY").toDouble(), 2);
        EXPECT_EQ(d->value("PRICE").toDouble(), c.price);
        EXPECT_EQ(d->value("BILLAMT").toDouble(), 2 * c.price);
        EXPECT_EQ(d->value("BILLID"), form->pMain->qry->value("BILLID"));
    }
}

// BILLAMT is QTY x PRICE kept to the column's four decimals: the price is not rounded to
// the fen first, and the product is worked on the decimals the two values stand for.
TEST_F(StockBillTest, LineAmountIsTheProductToFourDecimals)
{
    // Rounding the price first would turn 0.125 into 0.13 and give 130 instead of 125, and 0.035
    // into 0.04 and give 400 instead of 350. 1.23456 rounds up to 1.2346 in the amount. With -2
    // the sign is kept, and the five decimals of 1.00005 still count: -2.0001.
    const struct
    {
        double qty;
        double price;
        double amount;
    } cases[] = {
        {1000, 0.125, 125},
        {10000, 0.035, 350},
        {3, 0.333, 0.999},
        {3, 0.1, 0.3},
        {1, 1.23456, 1.2346},
        {-2, 1.00005, -2.0001},
        {2.5, 4.4, 11},
    };
    auto form = make("TfrmT_B_P_BILL");
    pick(form.get(), "P1");
    controls::GridView *grid = form->grdDetail;
    controls::GridModel *model = grid->model();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.qty) + " x " + std::to_string(c.price));
        // All cases reuse the one picked line, so each must overwrite both values. The amount is
        // read after the second write, when neither factor is left over from the case before.
        ASSERT_TRUE(model->setData(model->index(0, grid->findColumn("PRICE")), c.price, Qt::EditRole));
        ASSERT_TRUE(model->setData(model->index(0, grid->findColumn("QTY")), c.qty, Qt::EditRole));
        // An exact comparison of doubles, with no tolerance: the stored amount must be the double
        // nearest to the decimal result.
        EXPECT_EQ(form->pDetail->qry->value("BILLAMT").toDouble(), c.amount);
    }
}

TEST_F(StockBillTest, OnlyQuantityAndPriceAreEditedAndTheAmountFollows)
{
    auto form = make("TfrmT_B_P_BILL");
    pick(form.get(), "P1");
    controls::GridView *grid = form->grdDetail;
    controls::GridModel *model = grid->model();
    QStringList editable;
    for (int col = 0; col < grid->columnCount(); ++col) {
        if (model->flags(model->index(0, col)) & Qt::ItemIsEditable)
            editable << grid->column(col).fieldName;
    }
    // Comparing the whole list proves that BILLAMT and the goods columns are closed to editing,
    // besides naming the two open ones.
    EXPECT_EQ(editable, QStringList({"QTY", "PRICE"}));
    // The line still has P1's purchase price, so 3 x 6 gives 18. The price edit below then keeps
    // this quantity: 3 x 0.1.
    ASSERT_TRUE(model->setData(model->index(0, grid->findColumn("QTY")), 3, Qt::EditRole));
    EXPECT_EQ(form->pDetail->qry->value("BILLAMT").toDouble(), 18);
    ASSERT_TRUE(model->setData(model->index(0, grid->findColumn("PRICE")), 0.1, Qt::EditRole));
    EXPECT_EQ(form->pDetail->qry->value("BILLAMT").toDouble(), 0.3)
        << "counted on the decimals, not 0.30000000000000004";
    // The column joins the line's T_L_GOODS_ID with a name column of the goods. The line stores
    // the ID alone, so the cell must show the name that belongs to P1.
    const int name = FindGridColumn(grid, "T_L_GOODS_ID_T_L_GOODS_NAME");
    ASSERT_GE(name, 0);
    EXPECT_TRUE(grid->isColumnVisible(name)) << "the saved style shows the good's name";
    EXPECT_EQ(model->data(model->index(0, name), Qt::DisplayRole).toString(), "橙汁");
}

TEST_F(StockBillTest, MasterAndLinesGoInOneTransaction)
{
    auto form = make("TfrmT_B_P_BILL");
    pick(form.get(), "P1");
    pick(form.get(), "P2");
    // Read before the save, so the batch is compared with the ID the form held while the lines
    // were picked.
    const QString billID = form->pMain->qry->value("BILLID").toString();
    form->btnSaveClick();
    EXPECT_EQ(boxTexts(), QStringList {"保存入库单成功！"});
    EXPECT_EQ(form->result(), 1);
    EXPECT_TRUE(sql.plainTexts().contains("select 1 from T_B_P_BILL where BILLCODE='" + todayCode("RK") + "'"));
    const QStringList sent = writes();
    // Must stop the test when it fails, because the text is indexed next.
    ASSERT_EQ(sent.size(), 1) << sent.join("\n").toStdString();
    const QString batch = sent[0];
    EXPECT_TRUE(batch.startsWith("SET XACT_ABORT ON; BEGIN TRAN;  Insert into T_B_P_BILL(BILLID,BILLCODE,"));
    EXPECT_TRUE(batch.endsWith("; COMMIT"));
    const qsizetype master = batch.indexOf("Insert into T_B_P_BILL(");
    const qsizetype first = batch.indexOf("Insert into T_B_P_BILLD(");
    // The master must precede its lines in the batch. A missing line insert gives -1 and fails
    // here too.
    EXPECT_GT(first, master);
    EXPECT_EQ(batch.count("Insert into T_B_P_BILLD("), 2);
    // Once in the master and once in each of the two lines, which proves that the lines carry
    // their master's ID.
    EXPECT_EQ(batch.count(QLatin1Char('\'') + billID + QLatin1Char('\'')), 3);
    EXPECT_TRUE(sql.transactions().isEmpty()) << "the batch holds its own transaction";
}

TEST_F(StockBillTest, FailedLineStatementSavesNothingAndTheNextSaveWorks)
{
    auto form = make("TfrmT_B_S_BILL");
    pick(form.get(), "P1");
    // The pattern matches part of the text, as the line insert sits inside a longer batch.
    // times(1) uses the error up on the first save, so the second one gets through.
    sql.onPattern("Insert into T_B_S_BILLD").error("INSERT 语句与 FOREIGN KEY 约束冲突").times(1);
    form->btnSaveClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "数据保存失败，请联系管理员！");
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_TRUE(errorLog().contains("FOREIGN KEY")) << errorLog().toStdString();
    EXPECT_EQ(form->result(), 0) << "the form stays open";
    EXPECT_EQ(writes().size(), 1) << "master and line were one text, refused whole";
    // The refused save must leave the new master and its line marked as changed. If the marks were
    // dropped, the next save would have nothing to send.
    EXPECT_EQ(form->pMain->qry->changeCount(), 1);
    EXPECT_EQ(form->pDetail->qry->changeCount(), 1);

    // Forgets the first attempt, so the box and the single write below belong to the second save.
    boxes.clear();
    sql.clearTexts();
    form->btnSaveClick();
    EXPECT_EQ(boxTexts(), QStringList {"保存出库单成功！"});
    ASSERT_EQ(writes().size(), 1);
    EXPECT_TRUE(writes()[0].contains("Insert into T_B_S_BILL(")) << "the master goes again with its lines";
}

TEST_F(StockBillTest, StockCheckSumsEachGoodOverItsLines)
{
    // The check compares the sum per good. Lines of 1 and 1.5 each fit a stock of 2, but their 2.5
    // does not. 0.1 and 0.2 must pass against 0.3, although adding them as doubles gives slightly
    // more than 0.3.
    struct Case
    {
        const char *name;
        const char *className;
        int zeroOut;
        QList<QPair<const char *, double>> lines;
        double stockP1; // < 0: no stock row; NaN: the read fails
        QString refusal; // empty: saved
    } cases[] = {
        {"equal to the stock passes", "TfrmT_B_S_BILL", 1, {{"P1", 2}}, 2, ""},
        {"one more fails", "TfrmT_B_S_BILL", 1, {{"P1", 3}}, 2, StockShortMsg},
        {"two lines of one good over the stock", "TfrmT_B_S_BILL", 1, {{"P1", 1}, {"P1", 1.5}}, 2, StockShortMsg},
        {"fractions add up exactly", "TfrmT_B_S_BILL", 1, {{"P1", 0.1}, {"P1", 0.2}}, 0.3, ""},
        {"no stock row", "TfrmT_B_S_BILL", 1, {{"P1", 1}}, -1, StockShortMsg},
        {"a failed stock read refuses", "TfrmT_B_S_BILL", 1, {{"P1", 1}}, qQNaN(), "数据读取失败，请联系管理员！"},
        {"option off: no check", "TfrmT_B_S_BILL", 0, {{"P1", 9}}, 2, ""},
        {"the transfer checks the giving shop", "TfrmT_B_I_MOVE", 1, {{"P1", 3}}, 2, StockShortMsg},
        {"stock in never checks", "TfrmT_B_P_BILL", 1, {{"P1", 9}}, -1, ""},
        {"adjustment never checks", "TfrmT_B_I_CHANGE", 1, {{"P1", 9}}, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // AccOpt is shared by all forms, so every case sets the option anew. 1 turns the check on
        // and 0 turns it off.
        AccOpt->Insert("ZEROOUT", c.zeroOut);
        const QString stockSql = StockQtySQL("S1", "P1");
        // NaN has to be tested first: NaN < 0 is false, so it would otherwise end up as an
        // ordinary stock row.
        if (std::isnan(c.stockP1))
            sql.on(stockSql).error("连接中断");
        else if (c.stockP1 < 0)
            sql.on(stockSql).rows({{"QTY", FieldType::Float}}, {});
        else
            stock("S1", "P1", c.stockP1);
        boxes.clear();
        auto form = make(c.className);
        // Without a receiving shop the transfer would be refused by the header checks, and the
        // stock would never be looked at.
        if (form->design().isMove())
            setMaster(form.get(), "T_L_SHOP_ID_IN", "S2");
        // Entered directly because pick() merges a repeated good into one line, and the summing
        // needs two.
        for (const auto &[goods, qty] : c.lines)
            line(form.get(), goods, qty);
        form->btnSaveClick();
        // make() cleared the texts of the opening, so a stock read found here was sent by the
        // save.
        const bool checked = sql.plainTexts().contains(stockSql);
        EXPECT_EQ(checked, c.zeroOut == 1 && form->design().checksStock);
        // Two lines of P1 must still lead to a single read: the lines are summed before the stock
        // is asked for.
        EXPECT_EQ(sql.plainTexts().count(stockSql), checked ? 1 : 0) << "one read per good";
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(form->result(), 1) << boxTexts().join(" ").toStdString();
        } else {
            EXPECT_EQ(boxTexts(), QStringList {c.refusal});
            EXPECT_EQ(boxes.last().caption, "提示");
            EXPECT_TRUE(writes().isEmpty());
        }
    }
}

TEST_F(StockBillTest, HeaderChecksComeFirst)
{
    // Each case breaks one rule and leaves the others satisfied. A number of blanks counts as
    // empty, and "S1 " equals S1. A new transfer has no receiving shop, so that case just writes a
    // harmless REMARK, as does the one without lines.
    struct Case
    {
        const char *name;
        const char *className;
        const char *field;
        Value value;
        bool withLine;
        const char *refusal;
    } cases[] = {
        {"no number", "TfrmT_B_P_BILL", "BILLCODE", "  ", true, "单据编号不能为空！"},
        {"no date", "TfrmT_B_P_BILL", "BILLDATE", Value::null(), true, "单据日期不能为空！"},
        {"no shop", "TfrmT_B_S_BILL", "T_L_SHOP_ID", Value::null(), true, "门店不能为空！"},
        {"no lines", "TfrmT_B_I_CHANGE", "REMARK", "x", false, "明细不能为空！"},
        {"no giving shop", "TfrmT_B_I_MOVE", "T_L_SHOP_ID_OUT", Value::null(), true, "调出门店不能为空！"},
        {"no receiving shop", "TfrmT_B_I_MOVE", "REMARK", "x", true, "调入门店不能为空！"},
        {"the same shop, blanks aside", "TfrmT_B_I_MOVE", "T_L_SHOP_ID_IN", "S1 ", true, "调入调出门店不能相同！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        auto form = make(c.className);
        // Picked before the field is changed, while the goods list still holds the answer for shop
        // S1. Blanking the shop afterwards can start another search.
        if (c.withLine)
            pick(form.get(), "P1");
        setMaster(form.get(), QLatin1String(c.field), c.value);
        form->btnSaveClick();
        EXPECT_EQ(boxTexts(), QStringList {QString::fromUtf8(c.refusal)});
        EXPECT_TRUE(writes().isEmpty());
        EXPECT_FALSE(sql.plainTexts().join(' ').contains("where BILLCODE=")) << "the number is not looked up";
    }
    boxes.clear();
    auto form = make("TfrmT_B_P_BILL");
    pick(form.get(), "P1");
    pick(form.get(), "P2");
    // Deletes one of the two lines; the call below removes what is left. The save must then refuse
    // just as for a document that never had lines.
    form->mnuDelClick();
    EXPECT_EQ(form->pDetail->qry->recordCount(), 1);
    form->mnuDelAllClick();
    form->btnSaveClick();
    EXPECT_EQ(boxTexts(), QStringList {"明细不能为空！"}) << "every line deleted";
}

TEST_F(StockBillTest, NumberTakenOrUncheckedIsNotSaved)
{
    // The exact text of the lookup for the number a new stock-in document gets.
    const QString check = "select 1 from T_B_P_BILL where BILLCODE='" + todayCode("RK") + "'";
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "check fails" : "number taken");
        // One returned row means the number is taken. A failed lookup proves nothing about it, so
        // it must stop the save as well, with its own message.
        if (fails)
            sql.on(check).error("超时已过期");
        else
            sql.on(check).rows({{"1", FieldType::Integer}}, {{1}});
        boxes.clear();
        auto form = make("TfrmT_B_P_BILL");
        pick(form.get(), "P1");
        form->btnSaveClick();
        EXPECT_EQ(boxTexts(), QStringList {fails ? QString("数据读取失败，请联系管理员！") : BillCodeTakenMsg});
        EXPECT_TRUE(writes().isEmpty());
        EXPECT_EQ(form->result(), 0);
    }
}

TEST_F(StockBillTest, OwnShopOnlyWithoutTheShopRightsFunction)
{
    // An operator of S1 may change the shop only when the database has the function. Shop -1 may
    // change it without the function.
    struct Case
    {
        const char *shop;
        bool function;
        bool enabled;
    } cases[] = {{"S1", false, false}, {"S1", true, true}, {"-1", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.shop) + (c.function ? " with" : " without"));
        AppInfo->Insert("T_L_SHOP_ID", QLatin1String(c.shop));
        // The result of a probe is remembered. Without this the second case would keep the first
        // one's "no function", and S1 would stay locked. It has to come before the form opens.
        ForgetProbes(); // another database each time
        sql.on("select 1 from [sysobjects] where name='FUN_GETSHOPPRI'")
            .rows({{"1", FieldType::Integer}}, c.function ? QList<QList<Value>> {{1}} : QList<QList<Value>> {});
        auto form = make("TfrmT_B_S_BILL");
        EXPECT_EQ(form->edtShop->isEnabled(), c.enabled);
    }
}

TEST_F(StockBillTest, ShopChangeReloadsTheGoodsAndKeepsTheLines)
{
    auto form = make("TfrmT_B_I_MOVE");
    pick(form.get(), "P1");
    // Drops what the pick sent, so the list below holds the shop change alone: exactly one search,
    // for the new shop.
    sql.clearTexts();
    setMaster(form.get(), "T_L_SHOP_ID_OUT", "S2");
    EXPECT_EQ(sql.plainTexts(), QStringList {"exec PRO_GET_T_B_P_BILL_GOODS 'S2',''"});
    setMaster(form.get(), "REMARK", "备注");
    EXPECT_EQ(sql.plainTexts().size(), 1) << "other fields search nothing";
    EXPECT_EQ(form->pDetail->qry->recordCount(), 1);
}

TEST_F(StockBillTest, ReceivingShopLookupOffersEveryShop)
{
    // The callback runs while the lookup form is open. It reads the parameters the edit passed in
    // the shared Params and leaves S2 there as the chosen row. It holds references to the two
    // strings, so they must outlive both clicks.
    forms.add("TfrmBEFindList");
    QString notFilter, module;
    forms.whileOpen("TfrmBEFindList", [&] {
        notFilter = Params->GetString("NotFilter");
        module = Params->GetString("SelModName");
        Params->Insert("SelID", "S2");
    });
    auto form = make("TfrmT_B_I_MOVE");
    form->edtT_L_SHOP_ID_IN->SelfClick();
    EXPECT_EQ(module, "T_L_SHOP");
    EXPECT_EQ(notFilter, "1");
    EXPECT_EQ(form->pMain->qry->value("T_L_SHOP_ID_IN").toString(), "S2");

    // The giving shop keeps to the operator's shops.
    AppInfo->Insert("T_L_SHOP_ID", "-1");
    // Opened after the operator's shop became -1, because the giving shop's edit is disabled for
    // an operator of S1 here.
    auto other = make("TfrmT_B_I_MOVE");
    // Params outlives the first lookup, which ran with NotFilter 1. Resetting it shows that the
    // giving shop's lookup does not ask for 1 itself.
    Params->Insert("NotFilter", 0);
    other->edtShop->SelfClick();
    EXPECT_EQ(notFilter, "0");
    EXPECT_EQ(other->pMain->qry->value("T_L_SHOP_ID_OUT").toString(), "S2");
}

} // namespace
