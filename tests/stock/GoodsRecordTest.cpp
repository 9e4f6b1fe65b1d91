/*
 * Checks the form that edits a good together with its settings per shop. Every statement is
 * answered from a script, and the save is judged by the exact text of the batch that rewrites the
 * shop rows. That batch deletes all rows of the good and inserts one for each shop, so it may run
 * only when the shop rows were loaded in full. The tests cover a new good, an edited one, failed
 * reads and withheld rights.
 */
#include "controls/CheckBox.h"
#include "controls/GridView.h"
#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"
#include "stock/F_T_L_GOODS.h"
#include "tests/stock/StockTestBase.h"

#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using platform::FieldDef;
using platform::FieldType;
using platform::Value;

namespace {

// Shared by the fixture, which scripts its answer, and by the test that makes this same read fail.
const QString StoredRows = QStringLiteral("select * from T_L_GOODS_SHOP where T_L_GOODS_ID='P1'");

class GoodsRecordTest : public StockTestBase
{
protected:
    void SetUp() override
    {
        StockTestBase::SetUp();
        const QList<FieldDef> fields = {{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
            {"NAME", FieldType::WideString, 50}, {"T_L_GOODSTYPE_ID", FieldType::WideString, 36},
            {"PRICE", FieldType::Float, 0}, {"QTY", FieldType::Integer, 0}, {"STOP", FieldType::Boolean, 0},
            {"WEBURL", FieldType::WideString, 200}, {"CREATEDATE", FieldType::DateTime, 0},
            {"CREATEUSER", FieldType::WideString, 20}, {"SHOPPRI", FieldType::Integer, 0}};
        QStringList names;
        for (const FieldDef &f : fields)
            names << f.name;
        sql.columns("T_L_GOODS", names);
        // This select returns columns and no rows, which gives a new good its fields without any
        // data.
        sql.on("select * from T_L_GOODS where 1=2").rows(fields);
        sql.on("select * from T_L_GOODS where ID='P1'")
            .rows(fields, {{"P1", "1001", "橙汁", "G1", 8.5, 0, false, "", Value::null(), "0001", 1}});
        sql.on("select * from T_L_SHOP")
            .rows({{"ID", FieldType::WideString}, {"CODE", FieldType::WideString}, {"NAME", FieldType::WideString}},
                {{"S1", "01", "总店"}, {"S2", "02", "分店"}});
        // S2 is one of the two scripted shops and S9 is not, while S1 has no stored row. Loading
        // therefore has to drop one row, keep one and add an empty one.
        sql.on(StoredRows)
            .rows({{"ID", FieldType::WideString}, {"T_L_GOODS_ID", FieldType::WideString},
                      {"T_L_SHOP_ID", FieldType::WideString}, {"SHOW", FieldType::Integer},
                      {"SPRICE", FieldType::Float}, {"SHOWSPRICE", FieldType::Integer}},
                {{"X1", "P1", "S2", 1, 9.5, 1}, {"X2", "P1", "S9", 1, 1.0, 1}});
        // The numbering rule for new goods. With it a new code is expected to be SP, the current
        // date as yyyyMMdd, and 001.
        sql.on("select * from T_F_BILLCODE where [MOD]='T_L_GOODS'")
            .rows({{"HEAD", FieldType::WideString}, {"DAYSEQ", FieldType::Integer}, {"SPACEBAR", FieldType::Integer},
                      {"SEQNUM", FieldType::Integer}, {"BUTTOM", FieldType::WideString}},
                {{"SP", 0, 0, 3, ""}});
    }
    // Without an id the form opens on a new good, with one it edits that good. Both parameters
    // must be in Params before the form is created and shown.
    TfrmF_T_L_GOODS *show(const QString &id = QString())
    {
        Params->Insert("ModName", "T_L_GOODS");
        Params->Insert("SelID", id);
        auto *form = qobject_cast<TfrmF_T_L_GOODS *>(platform::CreateFormByName("TfrmF_T_L_GOODS", nullptr));
        EXPECT_TRUE(form);
        form->show();
        // Loading selects from T_L_GOODS_SHOP too, and shopBatches() filters by that name. Without
        // this the load would be counted as a rewrite.
        sql.clearTexts();
        return form;
    }
    static void set(TfrmF_T_L_GOODS *form, const char *field, const Value &v)
    {
        platform::MemDataSet *ds = form->pData->qry;
        // A new good is already being inserted, so edit() is needed only from the browse state.
        // The post at the end returns to that state, and the next call then starts an edit.
        if (ds->state() == platform::DataSetState::Browse)
            ds->edit();
        ds->setValue(QLatin1String(field), v);
        ds->post();
    }
    // The statements that rewrite the shop rows.
    QStringList shopBatches() const { return sql.plainTexts().filter("T_L_GOODS_SHOP"); }
    // Builds the expected batch. Each entry of values is raw SQL for shop, SHOW, SPRICE and
    // SHOWSPRICE, such as 'S2',1,9.5,1, so texts in it must bring their own quotes.
    static QString shopRows(const QString &id, const QStringList &values)
    {
        QStringList s {"delete from T_L_GOODS_SHOP where T_L_GOODS_ID=" + QuotedStr(id)};
        for (const QString &v : values)
            s << "insert into T_L_GOODS_SHOP(ID, T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, SHOWSPRICE) values(newid(),"
                    + QuotedStr(id) + "," + v + ")";
        return TransactionBatch(s);
    }
    // Withholds a right: a row found in T_L_PRI means denied. The answer stays scripted, so later
    // calls add to earlier ones within a test.
    void deny(const char *right)
    {
        sql.on(QStringLiteral("select * from T_L_PRI where PRI=") + QuotedStr(QLatin1String(right)))
            .rows({{"PRI", FieldType::WideString}}, {{right}});
    }
};

TEST_F(GoodsRecordTest, NewGoodGetsItsCodeAndOneRowPerShop)
{
    for (int option : {1, 0}) {
        SCOPED_TRACE(option);
        AccOpt->Insert("GOODSCODE", option);
        QPointer<TfrmF_T_L_GOODS> form = show();
        EXPECT_EQ(form->pData->qry->value("CODE").toString(),
            option == 1 ? "SP" + QDate::currentDate().toString("yyyyMMdd") + "001" : QString());
        EXPECT_EQ(form->pgc1->currentWidget(), form->tabBase);
        EXPECT_TRUE(form->pgc1->isTabVisible(1));
        EXPECT_EQ(form->pgc1->tabText(1), "特殊设置");
        ASSERT_EQ(form->dxmData->recordCount(), 2);
        // The new rows hold no value for SHOW, yet the batch below writes 0 for it, so the save
        // has to turn missing values into zeros.
        EXPECT_FALSE(form->dxmData->valueAt(0, form->dxmData->findField("SHOW")).hasValue());
        EXPECT_FALSE(form->btnOK->menu()) << "no save-and-new commands";
        set(form, "CODE", "A01");
        set(form, "NAME", "雪碧");
        // The ID exists before the save, which lets the expected batch be built from it. It is
        // read here while the record is still at hand.
        const QString id = form->pData->qry->value("ID").toString();
        form->btnOK->click();
        EXPECT_EQ(boxes.last().text, "恭喜，数据保存成功");
        EXPECT_EQ(form->result(), 1);
        EXPECT_EQ(shopBatches(), QStringList {shopRows(id, {"'S1',0,0,0", "'S2',0,0,0"})});
        // The bracket in the filter keeps statements on T_L_GOODS_SHOP from matching.
        EXPECT_EQ(sql.plainTexts().filter("Insert into T_L_GOODS(").size(), 1);
        delete form.data();
    }
}

TEST_F(GoodsRecordTest, EditedGoodKeepsItsStoredShopsAndSavesAll)
{
    QPointer<TfrmF_T_L_GOODS> form = show("P1");
    platform::MemDataSet *rows = form->dxmData;
    ASSERT_EQ(rows->recordCount(), 2) << "a stored row of a shop that is gone is dropped";
    EXPECT_EQ(rows->valueAt(1, rows->findField("SPRICE")).toDouble(), 9.5);
    EXPECT_TRUE(form->chkSHOPPRI->isChecked());
    // Selecting all changes SHOW and nothing else: S1 goes to 1,0,0, and S2 keeps its price 9.5
    // and its price flag.
    form->btnSelAll->click();
    form->btnOK->click();
    EXPECT_EQ(shopBatches(), QStringList {shopRows("P1", {"'S1',1,0,0", "'S2',1,9.5,1"})});
    EXPECT_EQ(form->result(), 1);

    form = show("P1");
    form->btnUnSel->click();
    // Anchored at the start of the text, so the error hits the batch that begins by deleting shop
    // rows. The user gets a general message, the server's text goes to the error log, and the
    // result stays 0.
    sql.onPattern("^SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_GOODS_SHOP").error("死锁");
    boxes.clear();
    form->btnOK->click();
    EXPECT_EQ(boxes.last().text, "数据保存失败，请联系管理员");
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_TRUE(errorLog().contains("死锁"));
    EXPECT_EQ(form->result(), 0);
}

TEST_F(GoodsRecordTest, ShopRowsThatCouldNotBeReadAreNotRewritten)
{
    struct Case
    {
        const char *name;
        QString failing;
        QString id;
    } cases[] = {
        {"the shop list", "select * from T_L_SHOP", ""},
        {"the stored rows", StoredRows, "P1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The failure happens once. The second case therefore reads the shop list normally and
        // fails at the stored rows alone, and still ends with no rows at all.
        sql.on(c.failing).error("网络错误").times(1);
        QPointer<TfrmF_T_L_GOODS> form = show(c.id);
        EXPECT_FALSE(form->shopRowsLoaded());
        EXPECT_EQ(form->dxmData->recordCount(), 0);
        EXPECT_FALSE(form->grdData->isEnabled());
        EXPECT_FALSE(form->grpShop->isEnabled());
        set(form, "CODE", "A02");
        set(form, "NAME", "芬达");
        form->btnOK->click();
        EXPECT_EQ(form->result(), 1) << "the good itself is saved";
        EXPECT_TRUE(shopBatches().isEmpty()) << "the stored shop rows stay as they are";
        delete form.data();
    }
}

TEST_F(GoodsRecordTest, RightsHideAndLockTheShopSettings)
{
    // Hiding the tab does not stop the rows from being loaded and saved. S1, which had no stored
    // row, is written with zeros, and S2 keeps its values.
    deny("T_L_GOODS_SEESHOPPRI");
    QPointer<TfrmF_T_L_GOODS> form = show("P1");
    EXPECT_FALSE(form->pgc1->isTabVisible(1));
    EXPECT_TRUE(form->grdData->isEnabled());
    form->btnOK->click();
    EXPECT_EQ(shopBatches(), QStringList {shopRows("P1", {"'S1',0,0,0", "'S2',1,9.5,1"})}) << "rows saved as loaded";
    delete form.data();

    // The first denial is still in force here. This second right locks the grid and the group box,
    // but the rows are loaded all the same.
    deny("T_L_GOODS_CONTROLSHOPPRI");
    form = show("P1");
    EXPECT_FALSE(form->grdData->isEnabled());
    EXPECT_FALSE(form->grpShop->isEnabled());
    EXPECT_EQ(form->dxmData->recordCount(), 2);
}

} // namespace
