/*
 * Drives the generic list form through its buttons, menus, tree and keys, and checks the SQL it
 * sends, the boxes it shows and the forms it opens by name. The fixture registers canned answers,
 * connects to the SQL double and runs LoadDDMod; open then shows the form and clears the recorded
 * texts, so that later counts cover the user's actions and not the first load. Recorders stand in
 * for dialogs and message boxes, with replies set before the action that needs them. The two tests
 * at the end close or replace the double's connection and run the same list over network routes,
 * direct and through the application server.
 */
#include "controls/ButtonEdit.h"
#include "controls/DataTreeList.h"
#include "controls/DateEdit.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "dictionary/BaseList.h"
#include "dictionary/DDPackage.h"
#include "dictionary/DictionaryForms.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "platform/FormRegistry.h"
#include "platform/GbkCodec.h"
#include "platform/MssqlDriver.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ListFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TdsPeer.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// One string compares number, order and wording at once; an unexpected extra statement shows up as
// another line.
std::string joined(const QStringList &texts)
{
    return texts.join(QStringLiteral("\n")).toStdString();
}

class BaseListTest : public ::testing::Test
{
protected:
    // The answers have to be registered before LoadDDMod sends its selects. A failed connection
    // ends the set-up with a fatal failure, and the test body is then not run.
    void SetUp() override
    {
        InitGlobalObjects();
        DictionaryFixture::setDictionaryNames(AppInfo);
        ListFixture::load(sql);
        ListFixture::answerRows(sql, 3);
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        LoadDDMod();
        // This id comes back in the list's select as CREATEUSER='0007'.
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0007"));
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
    }
    // Runs before the members are destroyed, so the form goes while the SQL double and the
    // recorders still exist. The pointer is null in tests that never call open, and deleting null
    // does nothing.
    void TearDown() override { delete form.data(); }

    // ModName must be in Params before the form is constructed. The form is marked as released by
    // its caller because TearDown deletes it. Call this once per test: a second call would
    // overwrite the pointer, and the first form would not be deleted.
    void open(const QString &module = ListFixture::Module)
    {
        Params->Insert(QStringLiteral("ModName"), module);
        form = new TfrmBaseList;
        form->setReleasedByCaller(true);
        form->resize(1000, 600);
        form->show();
        // Showing runs the first select already; without this the counts in the tests would start
        // at one.
        sql.clearTexts();
    }
    // The selects of the list's view sent since the last clearTexts().
    QStringList listSelects() const
    {
        return sql.plainTexts().filter(QRegularExpression("^select \\* from VIW_T_L_EMPLOY "));
    }
    // Takes bare deletes and whole transaction batches, each batch as one text. The match is
    // case-sensitive and tied to the start.
    QStringList statements() const { return sql.plainTexts().filter(QRegularExpression("^(delete|SET XACT)")); }
    // A command is refused once T_L_PRI answers with a row for its right, and goes through while
    // there is none. This works after open too, since the form asks again at each command.
    void refuse(const QString &right)
    {
        sql.on(QStringLiteral("select * from T_L_PRI where PRI='%1'").arg(right))
            .rows({{"PRI", FieldType::String}}, {{right}});
    }
    // A row from the procedure marks the record as in use; ids without such an answer can be
    // deleted.
    void inUse(const QString &id)
    {
        sql.on(QStringLiteral("EXEC PRO_CHECK_DEL 'T_L_EMPLOY','%1'").arg(id)).rows({{"X", FieldType::Integer}}, {{1}});
    }
    // Looks up by object name, such as edtNAME for the column NAME. Gives null if the name is
    // absent or the widget is of another class.
    template <typename T> T *find(const char *name) const { return form->findChild<T *>(QLatin1String(name)); }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
    QPointer<TfrmBaseList> form;
};

TEST_F(BaseListTest, CreationReadsTheModuleRowTreeAndOperationButtons)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // QImage::save makes no folders, so the file is first written empty through home and then
    // overwritten with the picture. Both steps come before open, as the button gets its icon while
    // the form is set up.
    ASSERT_TRUE(home.writeFile(QStringLiteral("Ico/move.png"), {}));
    ASSERT_TRUE(icon.save(home.filePath(QStringLiteral("Ico/move.png"))));
    open();
    EXPECT_EQ(s(form->windowTitle()), "员工档案");
    EXPECT_EQ(s(form->View), "VIW_T_L_EMPLOY");
    EXPECT_EQ(s(form->EditForm), "") << "a blank EDITFORM opens the generic edit form";
    EXPECT_EQ(s(form->ParamSelf.GetString("ModName")), "T_L_EMPLOY");
    EXPECT_TRUE(form->pnlTree->isVisible());
    EXPECT_EQ(s(form->lstTree->headerItem()->text(1)), "编号");
    ASSERT_TRUE(find<QLineEdit>("edtNAME"));
    EXPECT_TRUE(find<QLineEdit>("edtNAME")->isVisible()) << "editors made after showing are shown too";
    ASSERT_EQ(form->lstTree->topLevelItemCount(), 2);
    EXPECT_TRUE(form->lstTree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(s(form->lstTree->topLevelItem(0)->child(0)->text(2)), "前台");

    EXPECT_TRUE(form->btnOpe->isVisible());
    EXPECT_EQ(s(form->btnOpe->text()), "调动");
    EXPECT_EQ(s(form->btnOpe->toolTip()), "TfrmF_EmployMove");
    EXPECT_FALSE(form->btnOpe->icon().isNull());
    EXPECT_TRUE(form->btnOpe2->isVisible());
    EXPECT_TRUE(form->btnOpe2->icon().isNull()) << "no Image, no picture";
    EXPECT_TRUE(form->mnuCopy->isVisible());
    EXPECT_EQ(s(form->btnExport->toolTip()), "导出[D]") << "hint is the caption without the ampersand";

    // The first select ran at showing; the shop filter is set on the result set.
    EXPECT_EQ(form->pData->qry->recordCount(), 3);
    EXPECT_EQ(form->grdData->footerText(form->grdData->findColumn("AMT")).isEmpty(), false);
}

TEST_F(BaseListTest, AModuleWithoutARowListsItsOwnTable)
{
    open(QStringLiteral("T_L_NOMOD"));
    EXPECT_EQ(s(form->windowTitle()), "资料列表") << "its kind's own name, never the component name";
    EXPECT_FALSE(form->pnlTree->isVisible());
    EXPECT_FALSE(form->btnOpe->isVisible());
    EXPECT_FALSE(form->btnOpe2->isVisible());
    EXPECT_FALSE(form->mnuCopy->isVisible());
    // With no dictionary row the module name serves as the view, and no condition or order is
    // added after 1=1. The whole record is compared, so any further statement would fail the test.
    form->btnFind->click();
    EXPECT_EQ(joined(sql.plainTexts()), "select * from T_L_NOMOD where 1=1 ");
}

TEST_F(BaseListTest, TreeTicksCascadeOrStayOnTheirNode)
{
    open();
    auto tick = [this](int top, bool on) {
        form->lstTree->topLevelItem(top)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    };
    // Ticking D1 also ticks its child D11, yet one select is expected for both. It may arrive
    // after the call returns, hence the polling comparison.
    tick(0, true);
    QTRY_COMPARE(listSelects().size(), 1);
    // The range starts on today and the single date holds today until the user changes them.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Today fills both places of %1: as the lower bound of the CREATEDATE range, which has no
    // upper bound here, and as the exact BIRTHDAY.
    EXPECT_EQ(s(listSelects().last()),
        s(QStringLiteral("select * from VIW_T_L_EMPLOY where 1=1  and T_L_DEPT_ID in ('D1','D11') and CREATEDATE>='%1' "
                         "and BIRTHDAY='%1' and CREATEUSER='0007' order by CODE")
                .arg(today)));
    EXPECT_EQ(form->lstTree->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);

    // Clearing the tick queries as well. The texts are not cleared in between, so the counts run
    // on from 1 to 3.
    tick(0, false);
    QTRY_COMPARE(listSelects().size(), 2);
    // In this mode a tick stays on its node, so the same click now gives 'D1' without 'D11'.
    form->rbSelOne->setChecked(true);
    tick(0, true);
    QTRY_COMPARE(listSelects().size(), 3);
    EXPECT_TRUE(listSelects().last().contains(" and T_L_DEPT_ID in ('D1') and")) << s(listSelects().last());
}

TEST_F(BaseListTest, FindKeysEnterF2AndDelete)
{
    // Both pickers are recorded, so opening the list picker by mistake would show in opened().
    FormRecorder forms({"TfrmBEFindList", "TfrmBEFindTree"});
    // Plays the part of the user's choice: the values are put in Params while the picker is open,
    // where the editor looks for them once it closes.
    forms.whileOpen("TfrmBEFindTree", [] {
        Params->Insert(QStringLiteral("bClear"), false);
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("D2"));
        Params->Insert(QStringLiteral("SelName"), QStringLiteral("财务部"));
    });
    open();
    auto *name = find<QLineEdit>("edtNAME");
    auto *dept = find<controls::ButtonEdit>("edtT_L_DEPT_ID");
    ASSERT_TRUE(name && dept);
    QTest::keyClick(dept, Qt::Key_F2);
    EXPECT_EQ(forms.opened(), QStringList {"TfrmBEFindTree"}) << "the department module is a tree";
    EXPECT_EQ(s(dept->text()), "财务部");
    // The count of one also shows that picking a department did not query by itself.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(listSelects().size(), 1);
    QTest::keyClick(find<controls::DateEdit>("edtBIRTHDAY"), Qt::Key_Enter);
    ASSERT_EQ(listSelects().size(), 2) << "Enter in a date editor finds too";
    // The select carries the key D2 while the editor shows the name, so the two are held apart.
    // Delete therefore has to empty both.
    EXPECT_TRUE(listSelects().last().contains(" and T_L_DEPT_ID='D2'"));
    QTest::keyClick(dept, Qt::Key_Delete);
    EXPECT_TRUE(dept->text().isEmpty());
    EXPECT_FALSE(dept->keyValue().isValid());
}

TEST_F(BaseListTest, DeletingSelectedRowsTakesOnlyThoseNotInUseWithTheirDetailRows)
{
    open();
    inUse(QStringLiteral("E2"));
    // Rows 0, 1 and 2 hold E1, E2 and E3. Selecting them out of order shows that the ids in the
    // delete follow the order of selection: E3, then E1, with E2 left out as in use.
    for (int row : {2, 0, 1})
        form->grdData->selectDataRow(row);
    boxes.script({MessageButton::Yes});
    form->btnDelete->click();
    // Guards the index below, and expects at least the question and the result.
    ASSERT_GE(boxes.count(), 2);
    EXPECT_EQ(
        s(boxes.messages()[0].text), "经系统分析发现其中2条可以删除，其余选中数据有引用，不能删除，确定执行删除操作？");
    EXPECT_EQ(boxes.messages()[0].defaultButton, MessageButton::Yes);
    // Main and detail rows go in one transaction. XACT_ABORT makes the server roll back the whole
    // batch on a run-time error, so neither table loses its rows alone.
    EXPECT_EQ(joined(statements()),
        "SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_EMPLOY where ID in ('E3','E1'); delete from T_L_EMPLOY_D "
        "where MID in ('E3','E1'); COMMIT");
    EXPECT_EQ(s(boxes.last().text), "数据删除成功！");
    EXPECT_EQ(listSelects().size(), 1) << "the list runs its query again";
}

TEST_F(BaseListTest, DeletingOneRowAsksWithNoPreselectedAndReportsFailures)
{
    open();
    // With false the row replaces the selection instead of joining it: after row 1 and then row 0,
    // the delete further down names E1 alone.
    form->grdData->selectDataRow(1, false);
    inUse(QStringLiteral("E2"));
    form->btnDelete->click();
    EXPECT_EQ(s(boxes.last().text), "数据有已被使用，不能删除！");

    form->grdData->selectDataRow(0, false);
    boxes.clear();
    // No reply is scripted, so the box answers with its default button. That has to be No for a
    // single row, where the question for several rows has Yes.
    form->btnDelete->click(); // the question's default No
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(s(boxes.last().text), "确定要删除此条数据？");
    EXPECT_EQ(boxes.last().defaultButton, MessageButton::No);
    EXPECT_TRUE(statements().isEmpty());

    // Makes the whole batch fail, whatever statements it holds.
    sql.onPattern("^SET XACT_ABORT ON").error(QStringLiteral("DELETE statement conflicted"));
    boxes.script({MessageButton::Yes});
    form->btnDelete->click();
    EXPECT_EQ(joined(statements()),
        "SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_EMPLOY where ID='E1'; delete from "
        "T_L_EMPLOY_D where MID='E1'; COMMIT");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(s(boxes.last().text), "数据删除失败，请联系管理员！");
    // The list is queried again after a successful delete, not after a failed one.
    EXPECT_TRUE(listSelects().isEmpty());
}

TEST_F(BaseListTest, NewEditAndOperationButtonsThroughFormsByName)
{
    FormRecorder forms({"TfrmBaseEdit", "TfrmF_EmployMove", "TfrmF_EmployView"});
    QStringList selIds;
    // Params is shared and changes with the next command, so the values are noted at the moment
    // the form is created.
    forms.onCreate("TfrmBaseEdit", [&] { selIds << Params->GetString("ModName") + ":" + Params->GetString("SelID"); });
    open();
    form->btnNew->click();
    form->btnEdit->click();
    QTableView *table = form->grdData->table();
    const QRect cell = table->visualRect(form->grdData->model()->index(0, form->grdData->findColumn("NAME")));
    // The rectangle is invalid if the row or column is missing or hidden, and the clicks would
    // then land elsewhere. It is in viewport coordinates, so the mouse events go to the viewport
    // and not to the table.
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(selIds, QStringList({"T_L_EMPLOY:", "T_L_EMPLOY:E1", "T_L_EMPLOY:E1"})) << "Edit, then a double click";
    EXPECT_EQ(listSelects().size(), 3) << "a confirmed edit form refreshes the list";

    // From here the count stays at 1 over both operation buttons: the first refreshes the list,
    // the second adds nothing.
    sql.clearTexts();
    form->btnOpe->click();
    EXPECT_EQ(listSelects().size(), 1) << "NeedRefresh 1";
    EXPECT_EQ(s(Params->GetString("SelName")), "员工1");
    form->btnOpe2->click();
    EXPECT_EQ(listSelects().size(), 1) << "NeedRefresh 0";
    EXPECT_EQ(forms.opened(),
        QStringList({"TfrmBaseEdit", "TfrmBaseEdit", "TfrmBaseEdit", "TfrmF_EmployMove", "TfrmF_EmployView"}));

    // A right is named after the module plus a suffix for the command. Both buttons worked above,
    // so the two boxes below come from these rows.
    refuse("T_L_EMPLOY_MOVE");
    refuse("T_L_EMPLOY_NEW");
    forms.clear();
    form->btnOpe->click();
    form->btnNew->click();
    EXPECT_TRUE(forms.opened().isEmpty());
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(s(boxes.last().text), "您无权限执行此操作！");
    EXPECT_EQ(s(boxes.last().caption), "提示");
}

TEST_F(BaseListTest, StyleAndImportCommandsPassTheModuleAndReapplyOnConfirm)
{
    FormRecorder forms({"TfrmSetStyle", "TfrmF_SetStyle", "TfrmF_ExcelImport"});
    QStringList seen;
    forms.onCreate("TfrmSetStyle", [&] {
        seen << Params->GetString("ModName") + ":" + Params->GetString("SelectedFieldName") + ":"
                + Params->GetString("SelectedFKFieldName");
        // The grid travels as a number holding its address, which has to be that of this form's
        // own grid.
        seen << (Params->GetValue("grdAddress").toULongLong() == qulonglong(quintptr(form->grdData)) ? "grid" : "?");
    });
    forms.onCreate("TfrmF_ExcelImport", [&] { seen << "import:" + Params->GetString("ModName"); });
    open();
    const int name = form->grdData->findColumn("NAME");
    // The column command takes its field from the current cell, so one in NAME is made current
    // first.
    form->grdData->table()->setCurrentIndex(form->grdData->model()->index(0, name));
    form->btnSetNowColStyle->trigger();
    form->btnSetStyleAll->trigger();
    form->btnImport->click();
    // The dialog for all columns, TfrmF_SetStyle, has no hook and leaves no entry here. That it
    // was opened and confirmed shows in the second style reload below.
    EXPECT_EQ(seen, QStringList({"T_L_EMPLOY:NAME:", "grid", "import:T_L_EMPLOY"}));
    EXPECT_EQ(sql.plainTexts().filter(DictionaryFixture::StyleSQL(ListFixture::Module)).size(), 2)
        << "each confirmed style dialog reloads the module's styles";
    EXPECT_EQ(listSelects().size(), 1) << "a confirmed import refreshes the list";

    sql.clearTexts();
    form->btnSaveStyle->trigger();
    const QStringList saved = sql.plainTexts().filter("delete from T_L_STYLE where mod='T_L_EMPLOY'");
    // The old styles are deleted and the new ones inserted in a single text, so the text found by
    // its delete also holds the values for NAME.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].contains("'T_L_EMPLOY','NAME','姓名',")) << s(saved[0]);

    refuse("T_L_EMPLOY_STYLE");
    forms.clear();
    form->btnSetStyleAll->trigger();
    EXPECT_TRUE(forms.opened().isEmpty());
    EXPECT_EQ(s(boxes.last().text), "您无权限执行此操作！");
}

TEST_F(BaseListTest, AnEditFormNotYetRegisteredIsLoggedAndTheListGoesOn)
{
    // This module's dictionary row names an edit form of its own that no recorder or registration
    // provides.
    open(QStringLiteral("T_L_GOODS"));
    EXPECT_EQ(s(form->EditForm), "TfrmF_T_L_GOODS");
    sql.clearTexts();
    form->btnNew->click();
    EXPECT_TRUE(QString::fromLocal8Bit(home.readFile(QStringLiteral("ErrorLog.txt"))).contains("TfrmF_T_L_GOODS"));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(sql.plainTexts().filter("VIW_T_L_GOODS").isEmpty()) << "nothing confirmed, nothing refreshed";
    EXPECT_TRUE(form->isVisible());
}

TEST_F(BaseListTest, EditOnAnEmptyListOpensANewRow)
{
    // Takes the place of the three rows from SetUp, and must come before open, which runs the
    // first select.
    ListFixture::answerRows(sql, 0);
    FormRecorder forms({"TfrmBaseEdit"});
    // Starts with a value that is not empty, so the check at the end also proves that the form was
    // created.
    QString selId = "unset";
    forms.onCreate("TfrmBaseEdit", [&] { selId = Params->GetString("SelID"); });
    open();
    form->btnEdit->click();
    EXPECT_EQ(s(selId), "");
}

TEST_F(BaseListTest, RightsCopyAndPasteNeedTheEditRightAndRunAsOneTransaction)
{
    open();
    form->mnuCopy->trigger();
    EXPECT_EQ(s(Params->GetString("CopyUserID")), "E1");
    EXPECT_EQ(s(boxes.last().text), "权限复制成功！");
    form->mnuPaste->trigger();
    EXPECT_TRUE(statements().isEmpty()) << "not onto the same employee";

    // Record numbers count from 0: 2 is the third row, E3.
    form->pData->qry->setRecNo(2);
    boxes.script({MessageButton::Yes});
    form->mnuPaste->trigger();
    // Box 0 is the message after copying. The question being box 1 shows that pasting onto the
    // same employee put up no box. Reading with value(1) gives an empty entry instead of going out
    // of range if the question never came.
    EXPECT_EQ(s(boxes.messages().value(1).text), "确定要将粘贴来自【员工1】的权限？");
    // The old rights are removed and the new ones inserted in one transaction, so that a failing
    // insert does not leave E3 without rights.
    EXPECT_EQ(joined(statements()),
        "SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_USERPRI where USERID='E3'; insert "
        "into T_L_USERPRI(ID,USERID,PRI) select NewID(),'E3',PRI from T_L_USERPRI where "
        "USERID='E1'; COMMIT");
    EXPECT_EQ(s(boxes.last().text), "权限粘贴成功！");

    sql.onPattern("^SET XACT_ABORT ON").error(QStringLiteral("timeout"));
    boxes.script({MessageButton::Yes});
    form->mnuPaste->trigger();
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);

    refuse("T_L_EMPLOY_EDIT");
    sql.clearTexts();
    boxes.clear();
    form->mnuPaste->trigger();
    EXPECT_EQ(s(boxes.last().text), "您无权限执行此操作！");
    EXPECT_TRUE(statements().isEmpty());
}

TEST_F(BaseListTest, ShopListAndSensitiveColumnsApplyAtShowing)
{
    // All three settings have to precede open, as they take effect while the form is shown.
    // ShopPri is a ready SQL list with its brackets, SENSITIVE a plain list of columns, which are
    // hidden when the right of the same name is refused.
    AppInfo->Insert(QStringLiteral("ShopPri"), QStringLiteral("('S2')"));
    AppInfo->Insert(QStringLiteral("SENSITIVE"), QStringLiteral("AMT,BIRTHDAY"));
    refuse("SENSITIVE");
    open();
    EXPECT_EQ(form->pData->qry->recordCount(), 0) << "every row is of shop S1";
    EXPECT_EQ(form->grdData->findColumn("AMT"), -1);
    EXPECT_EQ(form->grdData->findColumn("BIRTHDAY"), -1);
    EXPECT_GE(form->grdData->findColumn("NAME"), 0);
    form->btnFind->click();
    EXPECT_EQ(form->pData->qry->recordCount(), 0) << "the filter stays for later queries";
}

} // namespace

// The employee list whose view fails after 300 rows (a divide by zero in a later row) lists
// nothing, shows no box and leaves the server's text in ErrorLog.txt: through the real driver
// against the TDS peer as through the application server.
TEST_F(BaseListTest, AViewFailingAfterItsRowsListsNothingOnEitherRoute)
{
    // The direct route needs this driver; without it the whole test is skipped, the application
    // server pass included.
    if (platform::MssqlDriver::findFreeTdsDriver().isEmpty())
        GTEST_SKIP() << "tdsodbc is not installed";
    // Needed because the list is created by its class name below, unlike in open.
    RegisterDictionaryForms();
    const QString divide = QStringLiteral("遇到以零作除数错误。");
    // The rows come first and the error after them, so the client has already received data when
    // the query fails.
    ListFixture::answerRows(sql, 300).error(divide);
    const auto logged
        = [this, &divide] { return platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt"))).count(divide); };
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "application server");
        TdsPeer tds;
        AppServerPeer server;
        // Leaves the double's own connection from SetUp, or whatever the last pass used, before
        // the driver and parameters change.
        SQLConn->close();
        if (direct) {
            tds.answerFrom(sql);
            SQLConn->setDriverName(QStringLiteral("MSSQL"));
            SQLConn->params().setValue(QStringLiteral("HostName"), tds.hostName());
            SQLConn->params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
            SQLConn->params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
            SQLConn->params().setValue(QStringLiteral("LoginTimeout"), QStringLiteral("3"));
            // The tag goes with the route: 1 for the direct connection, 0 for the application
            // server.
            SQLConn->setTag(1);
        } else {
            server.answerFrom(sql);
            SQLConn->setDriverName(QStringLiteral("DataSnap"));
            SQLConn->params().setValue(QStringLiteral("HostName"), server.host());
            SQLConn->params().setValue(QStringLiteral("Port"), QString::number(server.port()));
            SQLConn->params().setValue(QStringLiteral("Database"), QStringLiteral("ACC01"));
            SQLConn->params().setValue(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
            SQLConn->setTag(0);
        }
        QString error;
        ASSERT_TRUE(SQLConn->open(&error)) << s(error);
        // The log carries over from the first pass to the second, so the check is for one more
        // entry than before.
        const qsizetype before = logged();
        Params->Insert(QStringLiteral("ModName"), ListFixture::Module);
        std::unique_ptr<QWidget> window(platform::CreateFormByName(QStringLiteral("TfrmBaseList"), nullptr));
        auto *list = qobject_cast<TfrmBaseList *>(window.get());
        ASSERT_TRUE(list);
        list->show();
        EXPECT_EQ(list->pData->qry->recordCount(), 0);
        EXPECT_EQ(list->grdData->model()->rowCount(), 0);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(logged(), before + 1);
        EXPECT_TRUE(tds.protocolErrors().isEmpty()) << s(tds.protocolErrors().join(u'\n'));
        // The window goes before the connection it works on is closed.
        window.reset();
        SQLConn->close();
        // The proxy belongs to the route just closed. It is deleted and set to null, so the next
        // pass neither reuses it nor follows a dangling pointer.
        delete ServerProxy;
        ServerProxy = nullptr;
    }
}

namespace {

// The employee list whose select outlasts the command time-out (2 s from Config.ini): on the
// direct route a server that holds the select until the driver's cancel, and a host gone quiet
// after the select reached it; on the application server the quiet host. The list says so once,
// in place of the lost-link box, and lists nothing.
TEST_F(BaseListTest, ASelectCutOffAtItsTimeOutSaysSoOnceOnEitherRoute)
{
    RegisterDictionaryForms();
    const struct
    {
        const char *why;
        Route route;
        bool quietHost; // else the server holds the select until the cancel
    } cases[] = {
        {"direct, held until the cancel", Route::Tds, false},
        {"direct, quiet host", Route::Tds, true},
        {"application server, quiet host", Route::AppServer, true},
    };
    for (const auto &c : cases) {
        // A route that can't be run here is passed over, and the other cases still count.
        if (RelayedConnection::unavailable(c.route))
            continue;
        SCOPED_TRACE(c.why);
        // Written before the link is opened, so the limit is in place for it. The 2 returns in the
        // expected message as 超过2秒.
        ASSERT_TRUE(home.writeFile(QStringLiteral("Config.ini"), "[DBLogin]\r\nCommandTimeout=2\r\n"));
        RelayedConnection link;
        QString error;
        ASSERT_TRUE(link.open(c.route, sql, &error)) << s(error);
        boxes.clear();
        // The relay waits for the text of the list's own select, so the dictionary selects before
        // it are still answered. In the other case the double holds this one answer until the
        // driver cancels.
        if (c.quietHost)
            link.relay().holdAnswersAfter("from VIW_T_L_EMPLOY where 1=1");
        else
            ListFixture::answerRows(sql, 3).heldUntilCancel().times(1);
        Params->Insert(QStringLiteral("ModName"), ListFixture::Module);
        std::unique_ptr<QWidget> window(platform::CreateFormByName(QStringLiteral("TfrmBaseList"), nullptr));
        auto *list = qobject_cast<TfrmBaseList *>(window.get());
        ASSERT_TRUE(list);
        list->show();
        // Proves that the intended cause was at work: the relay is holding answers in the
        // quiet-host cases, and not when the server itself held the select.
        EXPECT_EQ(link.relay().holding(), c.quietHost);
        // Exactly one box: a second one, such as the message for a lost link, would fail here.
        ASSERT_EQ(boxes.count(), 1) << s(boxes.last().text);
        EXPECT_EQ(boxes.last().kind, MessageKind::Information);
        EXPECT_EQ(s(boxes.last().caption), "提示");
        EXPECT_EQ(s(boxes.last().text),
            "查询超时（超过2秒），请缩小查询条件后重试，或在 Config.ini 的 [DBLogin] CommandTimeout 中调整等待时间。");
        EXPECT_EQ(list->pData->qry->recordCount(), 0);
        EXPECT_EQ(list->grdData->model()->rowCount(), 0);
        // Lets traffic through again before the window and the connection are closed, so that
        // nothing they still send is left waiting.
        link.relay().answerAgain();
        window.reset();
        SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
    }
}

} // namespace
