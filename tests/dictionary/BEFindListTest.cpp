/*
 * Tests the single-choice lookup list: where it opens, which select it builds for a module, which
 * rows it keeps and what it hands back to its caller. The form tests script database replies in
 * sql, describe the call through AppInfo, Params and callFor, and then create the form, whose
 * creation already runs the select. Results are read from the recorded statements, the widgets and
 * the shared Params, which carries both the request and the answer. Setup therefore has to come
 * before creation, and answers left in Params by one form are still there for the next form of the
 * same test.
 */
#include "dictionary/BEFindList.h"

#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "dictionary/LookupSelect.h"
#include "foundation/FormOpen.h"
#include "tests/dictionary/LookupTestBase.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using platform::FieldType;
using platform::Value;

// With the 40-pixel bar, 728 pixels of height remain. A top of 370 ends at 370 + 358 = 728 and
// stays; 371 ends at 729, so the form moves up by its height plus 20, to -7. Horizontally 700 +
// 560 = 1260 exceeds 1024, so the left becomes 1024 - 560 = 464.
TEST(LookupPlacement, BelowAboveAndInsideTheScreen)
{
    // A 1024 x 768 screen with a 40-pixel task bar; the lookup list is 560 x 358.
    const QSize screen(1024, 768);
    const QSize form(560, 358);
    struct Case
    {
        const char *why;
        // Top comes before left, as in the call below, while the expected QPoint takes x first.
        int top, left;
        QPoint expected;
    } cases[] = {
        {"room below the editor", 300, 100, {100, 300}},
        {"the bottom edge just touches the task bar", 370, 100, {100, 370}},
        {"one pixel more would cover the task bar: above the editor", 371, 100, {100, 371 - 358 - 20}},
        {"near the bottom", 600, 100, {100, 600 - 358 - 20}},
        {"past the right edge: moved left to fit", 300, 700, {1024 - 560, 300}},
        {"a negative left is 0", 300, -15, {0, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PlaceLookupForm(screen, 40, form, c.top, c.left), c.expected);
    }
    // The same form ends at 729, which fits once the full 768 pixels count.
    EXPECT_EQ(PlaceLookupForm(screen, 0, form, 371, 100), QPoint(100, 371)) << "no task bar, no move";
}

namespace {

// Gives each test three scripted employees; tests of other modules or other rows add replies of
// their own.
class BEFindListTest : public LookupTestBase
{
protected:
    void SetUp() override
    {
        // The base setup runs first, so the reply is added to a prepared environment. E1 and E2
        // belong to shop S1 and E3 to S2, so a user limited to S1 keeps two of the three rows.
        LookupTestBase::SetUp();
        answerEmployees({{"E1", "001", "员工1", "S1"}, {"E2", "002", "员工2", "S1"}, {"E3", "003", "员工3", "S2"}});
    }

    void answerEmployees(const QList<QList<Value>> &rows)
    {
        // The pattern stops after the table name, so one reply serves whatever filters follow. The
        // filters are not evaluated: the rows come back as given, and a lower row count in a test
        // therefore comes from filtering done after the select. Calling this again replaces the
        // rows for later selects.
        sql.onPattern("^select \\* from T_L_EMPLOY ")
            .rows({{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
                      {"NAME", FieldType::WideString, 50}, {"T_L_SHOP_ID", FieldType::WideString, 36}},
                rows);
    }

    // Searches by object name at any depth and yields null when there is no such widget, which the
    // tests also use to prove that an editor was not made.
    static QWidget *child(QWidget *form, const char *name) { return form->findChild<QWidget *>(name); }
};

} // namespace

TEST_F(BEFindListTest, CreationSelectAppliesTheModuleAndUserFilters)
{
    // %1 takes the user's shop list, brackets included. An empty list "()" has to become "('')",
    // because SQL does not accept IN with nothing between the brackets.
    const QString goodsShops = " and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT T_L_GOODS_ID FROM "
                               "T_L_GOODS_SHOP WHERE T_L_SHOP_ID in %1 AND ISNULL(SHOW,0)=1))) ";
    struct Case
    {
        const char *why;
        const char *module, *user, *shopPri;
        // Compared as exact text, so spacing counts: each filter brings its own leading blank
        // after "1=1 ".
        QString expected;
    } cases[] = {
        {"creator filter of a CREATEUSER module", "T_L_EMPLOY", "0001", "",
            "select * from T_L_EMPLOY where 1=1  and CREATEUSER='0001' order by CODE"},
        {"the administrator sees every creator", "T_L_EMPLOY", "-1", "",
            "select * from T_L_EMPLOY where 1=1  order by CODE"},
        {"areas of the current shop", "T_L_AREA", "0001", "",
            "select * from T_L_AREA where 1=1  and T_L_SHOP_ID='S1' order by CODE"},
        {"goods of the user's shops", "T_L_GOODS", "0001", "('S1','S2')",
            "select * from T_L_GOODS where 1=1 " + goodsShops.arg("('S1','S2')") + " order by CODE"},
        {"a user without shops sees only goods open to all", "T_L_GOODS", "0001", "()",
            "select * from T_L_GOODS where 1=1 " + goodsShops.arg("('')") + " order by CODE"},
        {"no shop list: no restriction", "T_L_GOODS", "0001", "", "select * from T_L_GOODS where 1=1  order by CODE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // User, shops and module must be in place before the form is created, since creation
        // builds and runs the select. Clearing the recorded texts last leaves only what the form
        // itself sends.
        AppInfo->Insert("UserID", c.user);
        AppInfo->Insert("ShopPri", c.shopPri);
        callFor(c.module);
        sql.clearTexts();
        TfrmBEFindList form;
        EXPECT_EQ(selectsOf(QString("select * from ") + c.module), QStringList {c.expected});
        EXPECT_EQ(form.ViwName, c.module);
    }
}

// A select given by the caller replaces the dictionary select and hides the find panel, as its
// conditions are not added to that select.
TEST_F(BEFindListTest, AddSQLReplacesTheDictionarySelectUnlessItIsZero)
{
    const QString fixed = "select ID,NAME from T_L_EMPLOY where ID<>'E1'";
    callFor("T_L_EMPLOY");
    Params->Insert("AddSQL", fixed);
    {
        TfrmBEFindList form;
        EXPECT_TRUE(sql.plainTexts().contains(fixed));
        EXPECT_TRUE(selectsOf("select * from T_L_EMPLOY").isEmpty());
        // The form is never shown here, so isVisible would be false for every widget; isHidden
        // tells whether the panel itself was switched off.
        EXPECT_TRUE(form.pnlTop->isHidden());
        sql.clearTexts();
        form.btnFindClick();
        EXPECT_EQ(sql.plainTexts(), QStringList {fixed}) << "a find runs the given select again";
    }
    // A zero counts as no select even with blanks around it, so the dictionary select and the find
    // panel come back.
    Params->Insert("AddSQL", " 0 ");
    sql.clearTexts();
    TfrmBEFindList form;
    EXPECT_EQ(selectsOf("select * from T_L_EMPLOY").size(), 1);
    EXPECT_FALSE(form.pnlTop->isHidden());
}

// The reply holds all three employees, so the count of 2 shows that E3 of shop S2 is dropped from
// the loaded rows. E2 survives the filter and can become current.
TEST_F(BEFindListTest, SelIDIsCurrentAndOtherShopsAreFilteredOutUnlessNotFilter)
{
    AppInfo->Insert("ShopPri", "('S1')");
    callFor("T_L_EMPLOY", "E2");
    {
        TfrmBEFindList form;
        EXPECT_EQ(form.pData->qry->recordCount(), 2);
        EXPECT_EQ(form.pData->qry->value("ID").toString(), "E2");
    }
    // NotFilter is read while the form is being created, so it is set before the second form.
    Params->Insert("NotFilter", 1);
    TfrmBEFindList form;
    EXPECT_EQ(form.pData->qry->recordCount(), 3);
}

TEST_F(BEFindListTest, FindUsesTheQuickFindEditorsAndEnterRunsIt)
{
    callFor("T_L_EMPLOY");
    TfrmBEFindList form;
    auto *code = qobject_cast<QLineEdit *>(child(&form, "edtCODE"));
    auto *name = qobject_cast<QLineEdit *>(child(&form, "edtNAME"));
    ASSERT_TRUE(code && name);
    EXPECT_FALSE(child(&form, "edtT_L_DEPT_ID")) << "only the quick-find rows get editors";
    // The quote in the typed text must be doubled, otherwise it would end the SQL string: 0'1
    // becomes '%0''1%'. The editor's condition stands before the creator filter.
    code->setText("0'1");
    EXPECT_EQ(form.FindSQL(),
        "select * from T_L_EMPLOY where 1=1  and CODE like '%0''1%' and CREATEUSER='0001' order by CODE");

    form.show();
    // Emptying the code editor removes its condition altogether, so only NAME is searched.
    // Comparing the whole list of texts also proves that Enter runs the select exactly once.
    code->clear();
    TypeText(name, "员工");
    sql.clearTexts();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(sql.plainTexts(),
        QStringList {"select * from T_L_EMPLOY where 1=1  and NAME like '%员工%' and CREATEUSER='0001' order by CODE"});
    EXPECT_TRUE(form.isVisible()) << "Enter in a find editor does not choose";
}

// The blocks build on each other: SelID and SelName written by one form are what the next one
// finds in Params, so their order matters.
TEST_F(BEFindListTest, OkAnswersTheCurrentRowOrTheClearRequest)
{
    Params->Insert("SelName", "旧名");
    callFor("T_L_EMPLOY", "E2");
    {
        TfrmBEFindList form;
        form.btnOKClick();
        EXPECT_EQ(form.result(), 1);
        EXPECT_FALSE(Params->GetBool("bClear"));
        EXPECT_EQ(Params->GetString("SelID"), "E2");
        EXPECT_EQ(Params->GetString("SelName"), "员工2");
    }
    // A select without NAME answers the ID only.
    sql.on("select ID from T_L_EMPLOY").rows({{"ID", FieldType::WideString, 36}}, {{"E3"}});
    // The row has no NAME to answer with, so SelName keeps 员工2 from the block above while SelID
    // moves on to E3.
    Params->Insert("AddSQL", "select ID from T_L_EMPLOY");
    {
        TfrmBEFindList form;
        form.btnOKClick();
        EXPECT_EQ(Params->GetString("SelID"), "E3");
        EXPECT_EQ(Params->GetString("SelName"), "员工2");
    }
    // Nothing to choose: a warning, the list stays; a ticked clear box still answers.
    answerEmployees({});
    // An empty AddSQL brings back the dictionary select, which now answers no rows.
    Params->Insert("AddSQL", "");
    TfrmBEFindList form;
    form.btnOKClick();
    // Result 0 means that the dialog was not accepted.
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(boxes.last().text, "没有数据可供选择！");
    // Clearing needs no row, so OK succeeds on the empty list. SelID still holds the old E3, which
    // means a caller has to look at bClear before using SelID.
    form.chkClear->setChecked(true);
    form.btnOKClick();
    EXPECT_EQ(form.result(), 1);
    EXPECT_TRUE(Params->GetBool("bClear"));
    EXPECT_EQ(Params->GetString("SelID"), "E3");
}

// Both flags must be reset by the opening that used them; otherwise the next caller, who did not
// ask for them, would get an unfiltered list without the clear box.
TEST_F(BEFindListTest, HideClearAndNotFilterLastOneOpening)
{
    AppInfo->Insert("ShopPri", "('S1')");
    callFor("T_L_EMPLOY");
    Params->Insert("HideClear", 1);
    Params->Insert("NotFilter", 1);
    // The start values differ from what the first opening should produce, so a callback that never
    // ran would fail the checks.
    int rows = -1;
    bool clearShown = true;
    // Runs while the dialog is open and has to close it, because ShowModalByName returns only
    // then.
    auto look = [&](QWidget *dialog) {
        auto *form = static_cast<TfrmBEFindList *>(dialog);
        rows = form->pData->qry->recordCount();
        clearShown = !form->chkClear->isHidden();
        form->btnCancel->click();
    };
    RunOnNextModal(look);
    ASSERT_TRUE(ShowModalByName("TfrmBEFindList"));
    // Cancel is reported as 2, not as Qt's own Rejected value 0.
    EXPECT_EQ(Params->GetInteger("ModalResult"), 2);
    EXPECT_EQ(rows, 3);
    EXPECT_FALSE(clearShown);
    EXPECT_EQ(Params->GetInteger("HideClear"), 0);
    EXPECT_EQ(Params->GetInteger("NotFilter"), 0);

    // The callback serves one dialog, so it is registered again. The count is still 3 from the
    // first opening, and 2 proves that the shop filter is back.
    RunOnNextModal(look);
    ShowModalByName("TfrmBEFindList");
    EXPECT_EQ(rows, 2) << "filtered again";
    EXPECT_TRUE(clearShown);
}

// Edit passes the current row's ID to the edit form and New passes an empty one; both read the
// parameters from Params.
TEST_F(BEFindListTest, NewAndEditOpenTheEditFormThenRefresh)
{
    sql.onPattern("^select \\* from T_L_AREA ")
        .rows({{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
                  {"NAME", FieldType::WideString, 50}},
            {{"A1", "01", "大厅"}, {"A2", "02", "包厢"}});
    callFor("T_L_AREA", "A2");
    FormRecorder forms({"TfrmBaseEdit"});
    QString seenId, seenMod;
    // The values are copied at the moment the edit form is created, as Params may change again
    // afterwards.
    forms.onCreate("TfrmBaseEdit", [&] {
        seenId = Params->GetString("SelID");
        seenMod = Params->GetString("ModName");
    });
    TfrmBEFindList form;
    ASSERT_FALSE(form.btnEdit->isHidden());
    sql.clearTexts();
    form.btnEdit->click();
    EXPECT_EQ(forms.opened(), QStringList {"TfrmBaseEdit"});
    EXPECT_EQ(seenId, "A2");
    EXPECT_EQ(seenMod, "T_L_AREA");
    EXPECT_EQ(selectsOf("select * from T_L_AREA").size(), 1) << "the list is read again";
    form.btnNew->click();
    // The ID was A2 after Edit, so the empty text shows that New resets SelID and does not hand
    // over the current row.
    EXPECT_EQ(seenId, "");

    // Refused right: the box, no form.
    sql.on("select * from T_L_PRI where PRI='T_L_AREA_NEW'")
        .rows({{"PRI", FieldType::WideString, 0}}, {{"T_L_AREA_NEW"}});
    // A T_L_PRI row named after the module plus _NEW refuses the right; without it the click above
    // went through. The recorder still lists the earlier forms and is emptied so that isEmpty
    // speaks for this click alone.
    forms.clear();
    form.btnNew->click();
    EXPECT_TRUE(forms.opened().isEmpty());
    EXPECT_EQ(boxes.last().text, "您无权限执行此操作！");
}

TEST_F(BEFindListTest, NewAndEditAreHiddenWithoutEditLayoutOrInTheHostedEdition)
{
    callFor("T_L_EMPLOY");
    {
        TfrmBEFindList form;
        EXPECT_TRUE(form.btnNew->isHidden() && form.btnEdit->isHidden()) << "no T_DD_BASEEDIT rows";
        EXPECT_FALSE(form.btnRefresh->isHidden());
    }
    // T_L_AREA does offer both buttons in the test above, so here it is the DBType value alone
    // that hides them.
    AppInfo->Insert("DBType", "QZ_TESMAR");
    callFor("T_L_AREA");
    TfrmBEFindList form;
    EXPECT_TRUE(form.btnNew->isHidden() && form.btnEdit->isHidden());
}

// F6 opens the style form for the lookup's module and F5 stores the layout. Both are tried before
// the refusing T_L_PRI row is scripted, since from then on F6 brings only the warning.
TEST_F(BEFindListTest, StyleKeysOfTheGridNeedTheStyleRight)
{
    callFor("T_L_GOODS");
    FormRecorder forms({"TfrmF_SetStyle"});
    TfrmBEFindList form;
    form.show();
    QTableView *table = form.grdData->table();
    QTest::keyClick(table, Qt::Key_F6);
    EXPECT_EQ(forms.opened(), QStringList {"TfrmF_SetStyle"});
    EXPECT_EQ(Params->GetString("ModName"), "T_L_GOODS");

    sql.clearTexts();
    QTest::keyClick(table, Qt::Key_F5);
    EXPECT_EQ(sql.plainTexts().filter("BEGIN TRAN; delete from T_L_STYLE").size(), 1) << "the layout is saved";

    sql.on("select * from T_L_PRI where PRI='T_L_GOODS_STYLE'")
        .rows({{"PRI", FieldType::WideString, 0}}, {{"T_L_GOODS_STYLE"}});
    forms.clear();
    QTest::keyClick(table, Qt::Key_F6);
    EXPECT_TRUE(forms.opened().isEmpty());
    EXPECT_EQ(boxes.last().text, "您无权限执行此操作！");
}

// The lookup shows only the module's find fields. F5 stores what it shows and leaves the
// list form's other columns (shown or hidden) as they were stored.
TEST_F(BEFindListTest, F5SavesTheShownColumnsAndKeepsTheModulesOthers)
{
    // The field order must match the order of the values in the rows below: four texts, then five
    // integers.
    QList<platform::FieldDef> fields;
    for (const char *name : {"ID", "MOD", "COL", "LBL"})
        fields.append({name, FieldType::WideString, 0});
    for (const char *name : {"WIDTH", "HIDE", "SEQ", "FIX", "FINDFIELD"})
        fields.append({name, FieldType::Integer, 0});
    sql.on(DictionaryFixture::StyleSQL("T_L_GOODS"))
        .rows(fields,
            {{"S1", "T_L_GOODS", "CODE", "编码", 80, 0, 3, 0, 1}, {"S2", "T_L_GOODS", "NAME", "名称", 160, 0, 4, 0, 0},
                {"S3", "T_L_GOODS", "PRICE", "价格", 70, 0, 7, 0, 1},
                {"S4", "T_L_GOODS", "OLDCOL", "旧列", 50, 1, 9, 0, 0}});
    // Styles are cached, so they must be read again after the reply is scripted and before the
    // form builds its grid from them.
    RefreshStylePkg("T_L_GOODS");
    callFor("T_L_GOODS");
    TfrmBEFindList form;
    form.show();
    controls::GridView *grid = form.grdData;
    const int code = FindGridColumn(grid, "CODE");
    const int price = FindGridColumn(grid, "PRICE");
    ASSERT_TRUE(grid->isColumnVisible(code) && grid->isColumnVisible(price));
    ASSERT_FALSE(grid->isColumnVisible(FindGridColumn(grid, "NAME"))) << "no find field";
    // Changes both a width and the order, so that the saved batch has to differ from the stored
    // rows in WIDTH and SEQ.
    grid->setColumnWidth(price, 95);
    grid->setColumnPosition(price, 0);

    sql.clearTexts();
    QTest::keyClick(grid->table(), Qt::Key_F5);
    const QStringList batches = sql.plainTexts().filter("T_L_STYLE");
    ASSERT_FALSE(batches.isEmpty());
    // Each inserted row gets a new ID that differs from run to run, so it is replaced by # before
    // the texts are compared.
    static const QRegularExpression id("values\\('[0-9A-F-]{36}',");
    QString batch = batches.first();
    batch.replace(id, "values(#,");
    // The shown columns share out the SEQ values they already had, in their new order. CODE had 3
    // and PRICE 7; with PRICE moved to the front it takes 3 and CODE takes 7. NAME with 4 and
    // OLDCOL with 9 appear in neither the delete nor the inserts, so their places stay valid.
    EXPECT_EQ(batch.toStdString(),
        "SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_STYLE where mod='T_L_GOODS' and COL in ('PRICE','CODE'); "
        "insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ) values(#,'T_L_GOODS','PRICE','价格',95,0,3); "
        "insert into T_L_STYLE(ID, MOD, COL, LBL, WIDTH, HIDE, SEQ) values(#,'T_L_GOODS','CODE','编码',80,0,7); "
        "COMMIT");
    EXPECT_EQ(batches.last(), DictionaryFixture::StyleSQL("T_L_GOODS")) << "the module's cached styles are read again";
    EXPECT_EQ(boxes.count(), 0);
}

// A lookup editor of a find panel: F2 opens the list under it, the user picks the
// second row with the arrow key and Enter, the editor shows the name and keeps the ID.
TEST_F(BEFindListTest, KeyboardChoiceFromAButtonEdit)
{
    sql.onPattern("^select \\* from T_L_GOODS ")
        .rows({{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
                  {"NAME", FieldType::WideString, 50}, {"PRICE", FieldType::Float, 0}},
            {{"P1", "1001", "橙汁", 8.5}, {"P2", "1002", "可乐", 5.0}});
    QGroupBox panel;
    auto *edit = new controls::ButtonEdit(&panel);
    edit->setObjectName("edtT_L_GOODS_ID");
    edit->setModule("T_L_GOODS");
    edit->setF2PressesButton(true);
    // The edit does not open the list by itself; this handler does when the button is pressed, and
    // F2 counts as a press.
    QObject::connect(edit, &controls::ButtonEdit::buttonClicked, edit, [edit] { SelectLookupValue(edit, false); });
    panel.show();
    edit->setFocus();

    QPoint shownAt;
    // Must be registered before F2 is sent, because that key press does not return until the list
    // has closed.
    RunOnNextModal([&](QWidget *dialog) {
        auto *form = static_cast<TfrmBEFindList *>(dialog);
        shownAt = form->pos();
        QTableView *table = form->grdData->table();
        table->setFocus();
        // The first row is current on opening, so one Down reaches P2. Enter in the grid chooses,
        // unlike Enter in a find editor.
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Return);
    });
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
    EXPECT_EQ(edit->text(), "可乐");
    EXPECT_EQ(edit->keyValue().toString(), "P2");
    // Only x is compared, since the top depends on whether the list fits below the editor.
    EXPECT_EQ(shownAt.x(), edit->mapToGlobal(QPoint(0, 0)).x()) << "opens at the editor's left";
}

// FINDVIEW replaces the table as the source of the select, and the empty ORDERBY of this system
// module leaves it without an order clause.
TEST_F(BEFindListTest, SystemModuleWithFindViewListsTheUsersShops)
{
    QList<platform::FieldDef> fields;
    for (const char *name : {"MOD", "LBL", "VIW", "EDITFORM", "ORDERBY", "FINDVIEW", "PROPERTY"})
        fields.append({name, FieldType::WideString, 0});
    fields.append({"ISSYS", FieldType::Integer, 0});
    sql.on("select * from T_DD_MOD_TABLE").rows(fields, {{"T_L_SHOP", "门店", "", "", "", "VIW_SHOP_FIND", "", 1}});
    // Module definitions are loaded here, after their reply is scripted and before the form asks
    // for them.
    LoadDDMod();
    sql.onPattern("^select \\* from VIW_SHOP_FIND ")
        .rows({{"ID", FieldType::WideString, 36}, {"NAME", FieldType::WideString, 50}},
            {{"S1", "总店"}, {"S2", "分店"}, {"S3", "三店"}});
    AppInfo->Insert("ShopPri", "('S1','S3')");
    callFor("T_L_SHOP");
    sql.clearTexts();
    TfrmBEFindList form;
    EXPECT_EQ(form.ViwName, "VIW_SHOP_FIND");
    EXPECT_EQ(selectsOf("select * from VIW_SHOP_FIND"), QStringList {"select * from VIW_SHOP_FIND where 1=1 "});
    // The view has no T_L_SHOP_ID column. The list ('S1','S3') is matched against ID, which drops
    // S2.
    EXPECT_EQ(form.pData->qry->recordCount(), 2) << "shops are filtered on their own ID";
    for (QPushButton *b : {form.btnNew, form.btnEdit, form.btnRefresh})
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
}
