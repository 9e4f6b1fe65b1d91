/*
 * Tests the commission rules at two levels. The first group calls the text builders and checks
 * directly, with MemDataSet rows made by hand. The second creates the pickers and the template
 * form by class name on the SQL double, clicks their buttons and compares the statements sent, the
 * message boxes and the values left in Params. Params carries the template ID into the form and
 * the chosen IDs out of the pickers, so it has to be set before a form is created. Tests clear the
 * recorded texts before the action whose statements they compare.
 */
#include "controls/CheckBox.h"
#include "controls/DataTreeList.h"
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "dictionary/DDPackage.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormOpen.h"
#include "platform/FormRegistry.h"
#include "stock/F_SelGoods.h"
#include "stock/F_SelJCGoods.h"
#include "stock/F_SelJSGoods.h"
#include "stock/F_SetTiCheng.h"
#include "stock/TiChengRules.h"
#include "tests/stock/StockTestBase.h"
#include "tests/stock/TiChengFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// Serves both as the expected text of an unfiltered search and as the filter by which
// goodsSearches finds the picker's statements.
const QString GoodsHead
    = QStringLiteral("SELECT [ID],CODE,[NAME],SPEC,UNIT,T_L_GOODSTYPE_ID from T_L_GOODS where 1=1 ");
// The fixture's goods dictionary has no SHOPPRI column, so no per-shop condition follows.
const QString ShopClause;

// ---- texts and checks without a window -------------------------------------------

TEST(TiChengRulesTest, SettingsBatchWithAndWithoutTheChargeColumns)
{
    TiChengBillSettings settings;
    settings.flag(TiChengBillRow::Bill) = true;
    settings.value(TiChengBillRow::Bill) = 0.05;
    settings.flag(TiChengBillRow::JcBill) = true;
    settings.value(TiChengBillRow::JcBill) = 2;
    // This rate has no flag set, and it is still expected in the insert: 0.25 is written beside a
    // flag of 0.
    settings.value(TiChengBillRow::JsBill) = 0.25;
    settings.flag(TiChengBillRow::ChargeJcBill) = true;
    settings.value(TiChengBillRow::ChargeJcBill) = 0.1;
    // The template ID O'T carries a quote, which must come out doubled in the delete and in the
    // insert.
    const QString del = QStringLiteral("delete from T_L_TICHENG_BILL where T_L_TICHENG_ID='O''T'");
    const struct
    {
        const char *name;
        bool charge, chargeJC;
        const char *insert;
    } cases[] = {
        {"no charge columns", false, false,
            "insert into T_L_TICHENG_BILL(ID,T_L_TICHENG_ID,  BILLTICHENG,FASTBILLTICHENG,JCBILLTICHENG,JSBILLTICHENG,"
            "BILLRATE,FASTBILLRATE,JCBILLRATE,JSBILLRATE) values (newid(),'O''T',1,0,1,0,0.05,0,2,0.25)"},
        {"both charge columns", true, true,
            "insert into T_L_TICHENG_BILL(ID,T_L_TICHENG_ID,  CHARGEBILLTICHENG, CHARGEBILLRATE, CHARGEJCBILLTICHENG, "
            "CHARGEJCBILLRATE, BILLTICHENG,FASTBILLTICHENG,JCBILLTICHENG,JSBILLTICHENG,BILLRATE,FASTBILLRATE,"
            "JCBILLRATE,JSBILLRATE) values (newid(),'O''T',0,0,1,0.1,1,0,1,0,0.05,0,2,0.25)"},
        {"only the count charge column", false, true,
            "insert into T_L_TICHENG_BILL(ID,T_L_TICHENG_ID,  CHARGEJCBILLTICHENG, CHARGEJCBILLRATE, BILLTICHENG,"
            "FASTBILLTICHENG,JCBILLTICHENG,JSBILLTICHENG,BILLRATE,FASTBILLRATE,JCBILLRATE,JSBILLRATE) values "
            "(newid(),'O''T',1,0.1,1,0,1,0,0.05,0,2,0.25)"},
    };
    // The same settings go through each case, so the texts differ just by the charge columns.
    // Present ones come first, each flag followed by its rate; an absent one is left out even
    // though ChargeJcBill holds 1 and 0.1. The delete precedes the insert, so a template keeps a
    // single settings row.
    for (const auto &c : cases) {
        EXPECT_EQ(TiChengBillStatements(QStringLiteral("O'T"), settings, c.charge, c.chargeJC),
            QStringList({del, QString::fromUtf8(c.insert)}))
            << c.name;
    }
}

TEST(TiChengRulesTest, RatiosMustBeFromZeroToBelowOne)
{
    const struct
    {
        const char *name;
        Value amt;
        bool valid;
    } cases[] = {
        {"empty counts as 0", Value::null(), true},
        {"zero", Value(0.0), true},
        {"0.999 is below 1", Value(0.999), true},
        {"exactly 1 is not", Value(1.0), false},
        {"above 1", Value(1.5), false},
        {"negative", Value(-0.01), false},
    };
    // Row 0 holds a valid 0.5 and the tested value sits in row 1. A bad value must therefore give
    // index 1, which also shows that the check goes past the first row, and -1 means no bad row.
    for (const auto &c : cases) {
        MemDataSet rows;
        rows.setFields({{"ID", FieldType::WideString, 36}, {"AMT", FieldType::Float, 0}});
        rows.open();
        rows.appendLoaded({Value(QStringLiteral("A")), Value(0.5)});
        rows.appendLoaded({Value(QStringLiteral("B")), c.amt});
        EXPECT_EQ(FirstBadRatioRow(rows), c.valid ? -1 : 1) << c.name;
    }
}

TEST(TiChengRulesTest, AddedItemsSkipListedRepeatedAndBlankIDs)
{
    MemDataSet rows;
    rows.setFields({{"T_L_GOODS_ID", FieldType::WideString, 36}});
    rows.open();
    rows.appendLoaded({Value(QStringLiteral("P1"))});
    // P2 is new, P1 is already listed, the blank is dropped, P3 is new, the second P2 repeats the
    // first, and the trailing comma adds nothing. The order of first appearance is kept.
    EXPECT_EQ(
        NewItemIDs(QStringLiteral("P2,P1, ,P3,P2,"), rows, QStringLiteral("T_L_GOODS_ID")), QStringList({"P2", "P3"}));
}

TEST(TiChengRulesTest, PickerSelectsQuoteWhatIsTyped)
{
    // An untouched filter adds no condition, so the bare head comes back.
    SelGoodsFilter f;
    EXPECT_EQ(SelGoodsSQL(f), GoodsHead);
    // The type list arrives quoted and with a trailing comma, which must be gone inside the
    // brackets of the condition.
    f.typeIDs = QStringLiteral("'G1','G2',");
    f.code = QStringLiteral("10");
    f.name = QStringLiteral("O'k");
    f.spec = QStringLiteral("ml");
    // The shop clause is appended as it stands, including its spaces, after the other conditions.
    f.shopClause = QStringLiteral(" and X=1 ");
    EXPECT_EQ(s(SelGoodsSQL(f)),
        s(GoodsHead
            + " and T_L_GOODSTYPE_ID in ('G1','G2') and CODE like '%10%'  and ((NAME like '%O''k%') or "
              "(dbo.FUN_F_GETHZPY(NAME) like '%O''k%')) and SPEC like '%ml%'  and X=1 "));
    // A code of one space counts as empty and adds no condition.
    EXPECT_EQ(ItemListSQL("T_L_GOODS_JC", " ", ""), "select * from T_L_GOODS_JC where 1=1");
    EXPECT_EQ(ItemListSQL("T_L_GOODS_JS", "0'1", "台"),
        "select * from T_L_GOODS_JS where 1=1 and CODE LIKE '%0''1%' and NAME LIKE '%台%'");
    // A table name with more text behind it yields an empty text instead of a statement.
    EXPECT_EQ(ItemListSQL("T_L_GOODS_JS;drop", "", ""), "");
}

// ---- the pickers and the template form on the SQL double ---------------------------

class TiChengTest : public StockTestBase
{
protected:
    // The fixture registers its answers before LoadDDMod runs, and the texts are cleared last, so
    // a test sees the statements it caused itself and not those of the setup.
    void SetUp() override
    {
        StockTestBase::SetUp();
        TiChengFixture::load(sql);
        LoadDDMod();
        sql.clearTexts();
    }
    // Keeps a callback armed with RunOnNextModal, whose dialog never opened, from reaching into a
    // later test.
    void TearDown() override { CancelModalWatchers(); }

    // The ID travels through Params, so it is inserted before the form is created. The form loads
    // its data while it is being created and need not be shown. The caller owns it; the pointer is
    // null if the created form has another class.
    std::unique_ptr<TfrmF_SetTiCheng> openTemplate(const QString &id)
    {
        Params->Insert("SelID", id);
        return std::unique_ptr<TfrmF_SetTiCheng>(
            qobject_cast<TfrmF_SetTiCheng *>(platform::CreateFormByName("TfrmF_SetTiCheng", nullptr)));
    }
    // Creates a picker without running it modally, so a test can press its confirm button several
    // times and read result() itself. A class that does not match Picker gives null.
    template <class Picker> std::unique_ptr<Picker> openPicker(const char *className)
    {
        auto *form = qobject_cast<Picker *>(platform::CreateFormByName(QLatin1String(className), nullptr));
        return std::unique_ptr<Picker>(form);
    }
    QStringList goodsSearches() const { return sql.plainTexts().filter(GoodsHead); }
    // The batch change's input dialog answers with this number.
    void answerInput(double value)
    {
        // Must be armed before the click that opens the dialog, and serves one dialog, so each
        // batch change needs its own call.
        RunOnNextModal([value](QWidget *d) {
            d->findChild<controls::NumberEdit *>("edtInput1")->setValue(Value(value));
            d->findChild<QPushButton *>("btnOk")->click();
        });
    }
    // Reads by row number instead of moving the current record, so tests that also check recNo()
    // are not disturbed. The result follows the dataset's row order.
    static QStringList column(const MemDataSet *ds, const char *field)
    {
        QStringList out;
        for (int row = 0; row < ds->recordCount(); ++row)
            out << ds->valueAt(row, ds->findField(QLatin1String(field))).toString();
        return out;
    }
};

TEST_F(TiChengTest, GoodsPickerSearchesByTypeTreeAndBoxesAndReturnsTheChoiceInOrder)
{
    auto picker = openPicker<TfrmF_SelGoods>("TfrmF_SelGoods");
    ASSERT_TRUE(picker);
    EXPECT_EQ(s(picker->windowTitle()), "选择商品");
    // Creating the picker already runs one search, without conditions.
    EXPECT_EQ(goodsSearches(), QStringList {GoodsHead + ShopClause});
    EXPECT_EQ(picker->pGoods->qry->recordCount(), 5);
    EXPECT_EQ(picker->dxm1->recordCount(), 3);

    // Ticking the parent type ticks its sub-type; both are searched, the current type stays.
    sql.clearTexts();
    QTreeWidgetItem *drinks = picker->lstTree->nodeById("G1");
    ASSERT_TRUE(drinks);
    // The parent is made current first, so that the check further down can tell whether the search
    // moved the current type away.
    picker->lstTree->setCurrentItem(drinks);
    drinks->setCheckState(0, Qt::Checked);
    // Keeps the event loop running until the search has been sent, as it need not have happened
    // when setCheckState returns.
    QTRY_COMPARE(goodsSearches().size(), 1);
    EXPECT_EQ(s(goodsSearches()[0]), s(GoodsHead + " and T_L_GOODSTYPE_ID in ('G1','G2')" + ShopClause));
    EXPECT_EQ(s(picker->lstTree->nodeId(picker->lstTree->currentItem())), "G1");

    // The boxes, a quote in the name; Enter in a box searches as the button does.
    sql.clearTexts();
    picker->edtName->setText("k'l");
    picker->edtCode->setText("10");
    picker->btnFind->click();
    QTest::keyClick(picker->edtCode, Qt::Key_Return);
    ASSERT_EQ(goodsSearches().size(), 2);
    // Entry 1 is the search started by Enter; entry 0 came from the button. The ticked types still
    // apply beside the boxes, and the quote in the name is doubled in both name conditions.
    EXPECT_EQ(s(goodsSearches()[1]),
        s(GoodsHead
            + " and T_L_GOODSTYPE_ID in ('G1','G2') and CODE like '%10%'  and ((NAME like '%k''l%') or "
              "(dbo.FUN_F_GETHZPY(NAME) like '%k''l%'))"
            + ShopClause));

    // Choosing: selected rows, the same good again, a run of 5 from the third from the end.
    picker->grdGoods->selectDataRow(3, false);
    // Rows are picked as 3, then 1, yet the choice lists P2 before P4: it follows the goods list,
    // not the order of selecting. The second press of btnRight adds nothing, because both goods
    // are already chosen.
    picker->grdGoods->selectDataRow(1);
    picker->btnRight->click();
    picker->btnRight->click();
    EXPECT_EQ(column(picker->dxmSel, "ID"), QStringList({"P2", "P4"}));
    EXPECT_EQ(column(picker->dxmSel, "NAME"), QStringList({"可乐", "饼干"}));
    // Record 2 is P3. Five rows are asked for but three remain: P3 is added, P4 is skipped as
    // already chosen, P5 is added, and the list stops on its last record, 4.
    picker->pGoods->qry->setRecNo(2);
    picker->edtCount->setText("5");
    picker->btnSelSome->click();
    EXPECT_EQ(column(picker->dxmSel, "ID"), QStringList({"P2", "P4", "P3", "P5"}));
    EXPECT_EQ(picker->pGoods->qry->recNo(), 4);
    picker->edtCount->setText("x");
    picker->btnSelSome->click();
    EXPECT_EQ(picker->dxmSel->recordCount(), 4) << "a count that is no number takes nothing";

    // Removing one, confirming.
    picker->dxmSel->setRecNo(1);
    // Record 1 of the choice is P4, so P2, P3 and P5 are left to be returned, joined by commas
    // with none at the end.
    picker->mnuDelete->trigger();
    picker->btnInsert->click();
    EXPECT_EQ(s(Params->GetString("GoodsString")), "P2,P3,P5");
    EXPECT_EQ(picker->result(), int(mrOk));
}

TEST_F(TiChengTest, GoodsPickerRefusesAnEmptyChoiceAndCancelReturnsNothing)
{
    // A marker: if it is still there at the end, neither the refused confirmation nor the
    // cancelled dialog wrote the result.
    Params->Insert("GoodsString", "unchanged");
    auto picker = openPicker<TfrmF_SelGoods>("TfrmF_SelGoods");
    picker->btnAllR->click();
    EXPECT_EQ(picker->dxmSel->recordCount(), 5);
    picker->mnuDeleteAll->trigger();
    picker->btnInsert->click();
    EXPECT_EQ(s(boxes.last().text), "无待选商品！");
    EXPECT_EQ(s(boxes.last().caption), "提示");

    // Armed before ShowModalByName, which does not return until the dialog is closed. All goods
    // are chosen first, so that cancelling has a choice to throw away.
    RunOnNextModal([](QWidget *d) {
        auto *goods = static_cast<TfrmF_SelGoods *>(d);
        goods->btnAllR->click();
        goods->btnExit->click();
    });
    ASSERT_TRUE(ShowModalByName("TfrmF_SelGoods"));
    // Cancelling leaves 2 in ModalResult, where a confirmed form leaves 1.
    EXPECT_EQ(Params->GetInteger("ModalResult"), 2);
    EXPECT_EQ(s(Params->GetString("GoodsString")), "unchanged");
}

TEST_F(TiChengTest, CountAndTimedPickersListOnShowSearchAndReturnTheSelection)
{
    const struct
    {
        const char *className;
        const char *caption;
        const char *table;
        const char *empty;
        const char *first, *second;
    } pickers[] = {
        {"TfrmF_SelJCGoods", "计次商品/服务项目选择", "T_L_GOODS_JC", "无待选计次商品！", "J1", "J2"},
        {"TfrmF_SelJSGoods", "计时项目选择", "T_L_GOODS_JS", "无待选计时项目！", "S1", "S2"},
    };
    // Both pickers are handled through TfrmItemPicker; they differ in caption, table and the
    // message for an empty list.
    for (const auto &p : pickers) {
        SCOPED_TRACE(p.className);
        sql.clearTexts();
        auto picker = openPicker<TfrmItemPicker>(p.className);
        ASSERT_TRUE(picker);
        EXPECT_EQ(s(picker->windowTitle()), p.caption);
        EXPECT_TRUE(sql.plainTexts().isEmpty()) << "the list is read when the form shows";
        picker->show();
        const QString plain = QStringLiteral("select * from ") + QLatin1String(p.table) + " where 1=1";
        EXPECT_EQ(sql.plainTexts(), QStringList {plain});
        EXPECT_EQ(picker->pData->qry->recordCount(), 2) << "stopped items are listed";
        // The fixture's pattern matches the start of the statement, so this search still lists
        // both rows and the selections below have something to work on. What is tested is the
        // doubled quote.
        picker->edtNAME->setText("洗'");
        picker->btn1->click();
        EXPECT_EQ(s(sql.plainTexts().last()), s(plain + " and NAME LIKE '%洗''%'"));

        // One row (or none) selected: the current row; two: both.
        picker->pData->qry->setRecNo(1);
        picker->btnOK->click();
        EXPECT_EQ(s(Params->GetString("GoodsString")), p.second);
        picker->grdData->selectDataRow(0, false);
        picker->grdData->selectDataRow(1);
        picker->btnOK->click();
        EXPECT_EQ(s(Params->GetString("GoodsString")), s(QLatin1String(p.first) + "," + p.second));

        // Without this exact answer the fixture's pattern would return both rows for this text
        // too, and the message for an empty list could not be reached.
        sql.on(plain + " and NAME LIKE '%无%'").rows({{"ID", FieldType::WideString}});
        picker->edtNAME->setText("无");
        picker->btn1->click();
        picker->btnOK->click();
        EXPECT_EQ(s(boxes.last().text), p.empty);
    }
}

TEST_F(TiChengTest, TemplateLoadsEveryListAndItsSettings)
{
    // The form is not shown, so what follows was loaded while it was created.
    auto form = openTemplate("T1");
    ASSERT_TRUE(form);
    EXPECT_EQ(s(form->windowTitle()), "提成模版设置");
    EXPECT_TRUE(form->pnlHead->isEnabled());
    EXPECT_EQ(s(form->edtCODE->text()), "01");
    EXPECT_EQ(s(form->edtNAME->text()), "店员提成");
    // Lists 3 and 5 have no rows for T1, but their statements must be sent as well.
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(sql.plainTexts().contains(TiChengFixture::RulesSQL(n, "T1"))) << n;
    EXPECT_EQ(form->pData1->qry->recordCount(), 1);
    EXPECT_EQ(form->pData4->qry->recordCount(), 1);
    EXPECT_TRUE(form->bChargeTiCheng && form->bChargeJCTiCheng);

    // The pages in order, the profit and timed pages hidden.
    QStringList pages;
    // Hidden pages still count in the index, so a page behind one keeps its number.
    for (int i = 0; i < form->pgc1->count(); ++i)
        pages << form->pgc1->tabText(i) + (form->pgc1->isTabVisible(i) ? "" : "(hidden)");
    EXPECT_EQ(pages,
        QStringList({"按照单据金额比例", "按单件商品固定金额", "按商品金额比例", "按商品利润比例(hidden)",
            "按计次商品固定金额", "按计时项目固定金额(hidden)"}));
    EXPECT_EQ(form->pgc1->currentIndex(), 0);

    // Settings row: the ticks and values; only AMT can be typed in the lists.
    const bool ticks[] = {true, false, true, false, true, false};
    const double values[] = {0.02, 0, 1.5, 0, 0.01, 0};
    for (int row = 0; row < TiChengBillRowCount; ++row) {
        EXPECT_EQ(form->chkBill[row]->isChecked(), ticks[row]) << row;
        EXPECT_DOUBLE_EQ(form->edtRate[row]->value().toDouble(), values[row]) << row;
    }
    // The number of decimals belongs to the box: three for the first rate, two for JsBill.
    EXPECT_EQ(s(form->edtRate[0]->text()), "0.020");
    EXPECT_EQ(s(form->edtRate[int(TiChengBillRow::JsBill)]->text()), "0.00");
    controls::GridView *grid = form->grdData[0];
    // A column is expected to be read-only exactly when its field is not AMT, which covers the
    // item's code and name columns.
    for (int col = 0; col < grid->columnCount(); ++col)
        EXPECT_EQ(grid->column(col).readOnly, grid->column(col).fieldName != "AMT") << s(grid->column(col).fieldName);
}

TEST_F(TiChengTest, WithoutTheTemplateRowTheHeadStaysDisabledAndChargeRowsFollowTheProbes)
{
    // The fixture answers an empty ID with no template row, so there is nothing to edit, and OK
    // and Cancel are disabled together with the head.
    auto none = openTemplate("");
    EXPECT_FALSE(none->pnlHead->isEnabled());
    EXPECT_FALSE(none->btnOK->isEnabled());
    EXPECT_FALSE(none->btnCancel->isEnabled());

    // Without the charge columns: hidden when a settings row exists, visible when none does.
    ForgetProbes(); // another database
    // An answer with the field but no row says that the column does not exist. It replaces the
    // fixture's answer, and ForgetProbes comes first because a remembered result would be used
    // instead of asking again.
    for (const char *c : {"CHARGEBILLTICHENG", "CHARGEJCBILLTICHENG"})
        sql.on(TiChengFixture::ChargeProbeSQL(c)).rows({{"X", FieldType::Integer}});
    const int charge = int(TiChengBillRow::ChargeBill);
    auto withRow = openTemplate("T1");
    EXPECT_FALSE(withRow->bChargeTiCheng);
    EXPECT_TRUE(withRow->chkBill[charge]->isHidden());
    // ChargeJcBill directly follows ChargeBill, so charge + 1 is the count charge row.
    EXPECT_TRUE(withRow->edtRate[charge + 1]->isHidden());
    auto withoutRow = openTemplate("T2");
    EXPECT_TRUE(withoutRow->pnlHead->isEnabled());
    EXPECT_FALSE(withoutRow->chkBill[charge]->isHidden());
    // Without a settings row each box falls back to unticked and 0, the charge boxes included.
    for (int row = 0; row < TiChengBillRowCount; ++row) {
        EXPECT_FALSE(withoutRow->chkBill[row]->isChecked()) << row;
        EXPECT_EQ(withoutRow->edtRate[row]->value().toDouble(), 0.0) << row;
    }

    // A template without a settings row saves one row, without the missing columns.
    sql.clearTexts();
    // No rule was edited, so the text goes straight to the settings. The charge boxes are visible
    // here, but their columns are missing and must stay out of the insert.
    withoutRow->btnOK->click();
    EXPECT_EQ(s(sql.lastText()),
        "SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_TICHENG_BILL where T_L_TICHENG_ID='T2'; insert into "
        "T_L_TICHENG_BILL(ID,T_L_TICHENG_ID,  BILLTICHENG,FASTBILLTICHENG,JCBILLTICHENG,JSBILLTICHENG,BILLRATE,"
        "FASTBILLRATE,JCBILLRATE,JSBILLRATE) values (newid(),'T2',0,0,0,0,0,0,0,0); COMMIT");
    EXPECT_EQ(s(boxes.last().text), "保存成功！");
}

TEST_F(TiChengTest, EachPageAddsThroughItsPickerWithoutDuplicatesBatchChangesAndDeletes)
{
    auto form = openTemplate("T1");
    const struct
    {
        int list;
        const char *picker;
        // Lists 0 and 1 already hold P1, and list 3 holds J1, so these must not appear twice;
        // lists 2 and 4 start empty and take all that is picked.
        QStringList expected; // the item column after adding
    } pages[] = {
        {0, "TfrmF_SelGoods", {"P1", "P2", "P3"}},
        {1, "TfrmF_SelGoods", {"P1", "P2", "P3"}},
        {2, "TfrmF_SelGoods", {"P1", "P2", "P3"}},
        {3, "TfrmF_SelJCGoods", {"J1", "J2"}},
        {4, "TfrmF_SelJSGoods", {"S1", "S2"}},
    };
    // One form serves all rounds, so the edits of earlier lists are still pending while the later
    // ones are worked on.
    for (const auto &p : pages) {
        SCOPED_TRACE(p.list + 1);
        QString opened;
        // One callback serves each kind of picker. It records the class name first, so a wrong
        // picker shows up in the comparison below instead of just adding nothing.
        RunOnNextModal([&opened](QWidget *d) {
            opened = QLatin1String(d->metaObject()->className());
            if (auto *goods = qobject_cast<TfrmF_SelGoods *>(d)) {
                for (int row : {0, 1, 2})
                    goods->grdGoods->selectDataRow(row);
                goods->btnRight->click();
                goods->btnInsert->click();
            } else if (auto *items = qobject_cast<TfrmItemPicker *>(d)) {
                items->grdData->selectDataRow(0, false);
                items->grdData->selectDataRow(1);
                items->btnOK->click();
            }
        });
        form->btnAdd[p.list]->click();
        EXPECT_EQ(s(opened), p.picker);
        MemDataSet *rows = form->pData(p.list)->qry;
        const QString itemField = p.list == 3 ? "T_L_GOODS_JC_ID" : p.list == 4 ? "T_L_GOODS_JS_ID" : "T_L_GOODS_ID";
        QStringList items = column(rows, itemField.toLatin1().constData());
        EXPECT_EQ(items, p.expected);
        // New rows: a new time-ordered ID, the template, no AMT yet.
        rows->setRecNo(rows->recordCount() - 1);
        // The current record was moved to the last row, which is a newly added one in each list:
        // P3, J2 or S2. An ID of 36 characters is a GUID text with hyphens.
        EXPECT_EQ(rows->value("ID").toString().size(), 36);
        EXPECT_EQ(s(rows->value("T_L_TICHENG_ID").toString()), "T1");
        // The amount stays null, not 0, until someone enters it.
        EXPECT_FALSE(rows->value("AMT").hasValue());

        // Batch change of two selected rows; the ratio pages refuse 1.
        form->grdData[p.list]->selectDataRow(0, false);
        form->grdData[p.list]->selectDataRow(1);
        const bool ratio = p.list == 1 || p.list == 2;
        // The refused 1.0 comes first, so the later value also shows that the selection survived
        // the refusal. Lbl in Params holds the prompt given to the input dialog.
        if (ratio) {
            answerInput(1.0);
            form->btnBatch[p.list]->click();
            EXPECT_EQ(s(boxes.last().text), "提成比例应小于1！");
            EXPECT_EQ(s(Params->GetString("Lbl")), "请输入提成金额比例");
        } else {
            EXPECT_EQ(s(form->btnBatch[p.list]->text()), "批量修改提成金额");
        }
        answerInput(ratio ? 0.3 : 4.5);
        // The menu entry runs the same batch change as the button pressed above, on the same two
        // selected rows.
        form->mnuBatch[p.list]->trigger();
        const QStringList amts = column(rows, "AMT");
        EXPECT_EQ(amts.mid(0, 2), QStringList(2, ratio ? "0.3" : "4.5"));

        // Delete the selected rows.
        form->btnDelete[p.list]->click();
        // The two changed rows are still selected and go away, which leaves P3 in the goods lists
        // and nothing in the count and timed ones.
        EXPECT_EQ(column(rows, itemField.toLatin1().constData()), p.expected.mid(2));
    }

    // Nothing selected.
    form->grdData[0]->clearSelection();
    // No input answer is armed, because the message must come before a dialog is opened.
    form->btnBatch[0]->click();
    EXPECT_EQ(s(boxes.last().text), "请选中待处理数据！");
}

TEST_F(TiChengTest, SaveRefusesRatiosFromOneAndNegativeOnesAndSendsOneTransaction)
{
    auto form = openTemplate("T1");
    MemDataSet *ratios = form->pData2->qry;
    const struct
    {
        const char *name;
        double amt;
        bool saved;
    } cases[] = {{"exactly 1", 1.0, false}, {"negative", -0.1, false}, {"0.999", 0.999, true}};
    // The same row R2 is edited in each round, and a refused value stays until the next one
    // replaces it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ratios->first();
        ratios->edit();
        ratios->setValue("AMT", c.amt);
        ratios->post();
        // Starting from the settings page makes the jump to the offending list visible.
        form->pgc1->setCurrentIndex(0);
        sql.clearTexts();
        boxes.clear();
        form->btnOK->click();
        if (!c.saved) {
            EXPECT_EQ(s(boxes.last().text), "按金额比例提成-比例数据异常，请检查！");
            EXPECT_EQ(form->pgc1->currentWidget(), form->tabList[1]);
            EXPECT_TRUE(writes().isEmpty());
        }
    }
    // The lists in table order, then the settings row, as one text.
    EXPECT_EQ(s(writes().join("\n")),
        s("SET XACT_ABORT ON; BEGIN TRAN;  update T_L_TICHENG_2 set AMT = '0.999' where ID = 'R2'; delete from "
          "T_L_TICHENG_BILL where T_L_TICHENG_ID='T1'; insert into T_L_TICHENG_BILL(ID,T_L_TICHENG_ID,  "
          "CHARGEBILLTICHENG, CHARGEBILLRATE, CHARGEJCBILLTICHENG, CHARGEJCBILLRATE, BILLTICHENG,"
          "FASTBILLTICHENG,JCBILLTICHENG,JSBILLTICHENG,BILLRATE,FASTBILLRATE,JCBILLRATE,JSBILLRATE) values "
          "(newid(),'T1',1,0.01,0,0,1,0,1,0,0.02,0,1.5,0); COMMIT"));
    EXPECT_EQ(s(boxes.last().text), "保存成功！");

    // The hidden profit page is checked too.
    auto again = openTemplate("T1");
    // A row is appended to list 3, whose tab is hidden, with the ratio 1.0 that is just out of
    // range.
    again->pData3->qry->append();
    again->pData3->qry->setValue("ID", "N3");
    again->pData3->qry->setValue("AMT", 1.0);
    again->pData3->qry->post();
    again->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "按利润比例提成-比例数据异常，请检查！");
}

TEST_F(TiChengTest, AFailingSaveKeepsTheOldRulesAndTheEditsForAnotherTry)
{
    auto form = openTemplate("T1");
    form->pData1->qry->first();
    form->pData1->qry->remove();
    // A changed settings row joins the removed rule, so the text has to carry both kinds of edit.
    form->chkBill[1]->setChecked(true);
    form->edtRate[1]->setValue(Value(0.5));
    // The pattern names the delete of R1, so the failure strikes the whole text in which that
    // delete is the first statement.
    sql.onPattern("^SET XACT_ABORT ON; BEGIN TRAN; Delete T_L_TICHENG_1 ").error("违反了 FOREIGN KEY 约束");
    sql.clearTexts();
    form->btnOK->click();
    const QStringList sent = writes();
    ASSERT_EQ(sent.size(), 1) << s(sent.join("\n"))
                              << "the rules and the settings go in one text: nothing is half saved";
    EXPECT_TRUE(sent[0].startsWith("SET XACT_ABORT ON; BEGIN TRAN; Delete T_L_TICHENG_1 where ID='R1'; "
                                   "delete from T_L_TICHENG_BILL"))
        << s(sent[0]);
    // After the four charge values come the flags 1,1,1,0 and the rates 0.02,0.5,1.5,0: the second
    // of each is the box changed above.
    EXPECT_TRUE(sent[0].endsWith("values (newid(),'T1',1,0.01,0,0,1,1,1,0,0.02,0.5,1.5,0); COMMIT"));
    EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
    EXPECT_EQ(s(boxes.last().caption), "错误");
    EXPECT_EQ(s(boxes.last().text), "数据保存失败，请联系管理员！\n违反了 FOREIGN KEY 约束");
    // A result of 0 means the failed save did not close the form with OK.
    EXPECT_TRUE(form->isVisible() || form->result() == 0);

    // The edits are still pending: the next OK sends the same text and, accepted, forgets them.
    sql.onPattern("^SET XACT_ABORT ON; BEGIN TRAN; Delete T_L_TICHENG_1 ").ok();
    sql.clearTexts();
    form->btnOK->click();
    // Comparing with the first attempt shows that the failure dropped neither the removed row nor
    // the changed boxes.
    EXPECT_EQ(writes(), sent);
    EXPECT_EQ(form->result(), int(mrOk));
    QStringList statements;
    QString error;
    // Asked again for its changes, the list has none: a successful save also resets what counts as
    // changed, so R1 is not deleted a second time.
    EXPECT_TRUE(form->pData1->GetSaveSQL("T_L_TICHENG_1", "ID", statements, error));
    EXPECT_TRUE(statements.isEmpty());
}

// A settings row that could not be read, or whose charge columns could not be probed, is never
// written over, and neither are the rule lists saved with it; a template without one writes its
// boxes. Each value is kept and written as its box shows it: its decimals, halves away from zero
// on the value's decimal reading.
TEST_F(TiChengTest, UnreadSettingsAreNotWrittenOverAndValuesGoAsTheirBoxesShowThem)
{
    const struct
    {
        const char *why;
        QString failing;
    } unreadRows[] = {
        {"the settings row", "select * from T_L_TICHENG_BILL where T_L_TICHENG_ID='T1'"},
        {"the charge column's probe", TiChengFixture::ChargeProbeSQL("CHARGEBILLTICHENG")},
        {"the count charge column's probe", TiChengFixture::ChargeProbeSQL("CHARGEJCBILLTICHENG")},
    };
    for (const auto &row : unreadRows) {
        SCOPED_TRACE(row.why);
        ForgetProbes(); // as a new link would
        // The statement fails one time, while the template opens. The refusal on OK therefore
        // rests on the form remembering that failure and its text.
        sql.on(row.failing).error("连接中断").times(1);
        auto unread = openTemplate("T1");
        platform::MemDataSet *rules = unread->pData1->qry;
        // This edit gives the save a rule to write, so an empty list of writes shows that the
        // rules are held back together with the settings.
        rules->edit();
        rules->setValue("AMT", 5.0);
        rules->post();
        sql.clearTexts();
        unread->btnOK->click();
        EXPECT_TRUE(writes().isEmpty()) << s(writes().join("\n"));
        EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
        EXPECT_EQ(s(boxes.last().caption), "错误");
        EXPECT_EQ(s(boxes.last().text), "数据读取失败，请联系管理员！\n连接中断");
        EXPECT_EQ(unread->result(), 0);
    }

    auto form = openTemplate("T2");
    // Typing needs a focused box in an active window, so here the form is shown and the test waits
    // for its activation.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const struct
    {
        int box;
        const char *typed;
        double kept;
    } typed[] = {{0, "0.5005", 0.501}, {3, "0.145", 0.15}, {1, "0.0005", 0.001}, {0, "1.5", 1.0}};
    // Box 0 has three decimals, so 0.5005 becomes 0.501, and it stops at 1, so 1.5 becomes 1.0.
    // Box 3 has two: 0.145 is stored in binary slightly below that value, and just rounding its
    // decimal reading gives 0.15 rather than 0.14.
    for (const auto &t : typed) {
        SCOPED_TRACE(t.typed);
        controls::NumberEdit *box = form->edtRate[t.box];
        box->setFocus();
        box->selectAll();
        TypeText(box, QString::fromLatin1(t.typed));
        // Return makes the box take over the typed text, rounding included.
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->value().toDouble(), t.kept);
    }
    // Values put in without typing (as a read puts them) are written the same way.
    form->edtRate[0]->setValue(Value(0.5005));
    form->edtRate[3]->setValue(Value(0.145));
    // The negative half shows the direction of rounding: -0.0005 goes away from zero to -0.001.
    form->edtRate[2]->setValue(Value(-0.0005));
    sql.clearTexts();
    form->btnOK->click();
    const QStringList sent = writes();
    ASSERT_EQ(sent.size(), 1);
    // Four charge values and four flags are 0, then come the rates of boxes 0 to 3. Box 1 still
    // holds the 0.001 typed earlier, while box 0 shows 0.501 because setValue replaced the 1.0.
    EXPECT_TRUE(sent[0].endsWith("values (newid(),'T2',0,0,0,0,0,0,0,0,0.501,0.001,-0.001,0.15); COMMIT"))
        << s(sent[0]);
    EXPECT_EQ(s(boxes.last().text), "保存成功！");
}

} // namespace
