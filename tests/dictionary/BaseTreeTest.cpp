/*
 * Drives the department tree form through its buttons and editors, then checks the form's state,
 * the rows in its data set, the recorded message boxes and the SQL sent. SetUp scripts the answers
 * for the dictionary columns and the department select, and each test then constructs a form that
 * reads them. A test that needs other rows or a failing select must therefore script them before
 * constructing the form. Captured SQL accumulates, so clearTexts goes before the action whose
 * statements are to be judged.
 */
#include "dictionary/BaseTree.h"

#include "controls/ButtonEdit.h"
#include "controls/DataTreeList.h"
#include "controls/LineEdit.h"
#include "dictionary/BEFindTree.h"
#include "tests/dictionary/LookupTestBase.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"

#include <QCheckBox>
#include <QPushButton>

using platform::FieldDef;
using platform::FieldType;
using platform::MessageButton;
using platform::Value;

namespace {

// This text serves twice: the fixture scripts the tree's rows under it, and tests look for it
// among the sent statements to prove a reload. It must stay equal to what the form sends.
const QString Select = "select * from T_L_DEPT order by CODE";
// Matches only statements that begin as an insert or update of the table, so filtering by it
// leaves out the selects, procedure calls and deletes.
const QRegularExpression saved("^\\s*(insert into|update) T_L_DEPT", QRegularExpression::CaseInsensitiveOption);

// The order is shared with answer(): a test gives ID, PID, CODE and NAME, and answer() appends the
// last two values.
QList<FieldDef> deptFields()
{
    return {{"ID", FieldType::WideString, 36}, {"PID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
        {"NAME", FieldType::WideString, 50}, {"CREATEUSER", FieldType::WideString, 36},
        {"CREATEDATE", FieldType::DateTime, 0}};
}

// Departments D1 营业部 (with D11 前台 below it, and D111 接待 below that) and D2 财务部.
// CODE is required and may not change once set; NAME is required.
class BaseTreeTest : public LookupTestBase
{
protected:
    void SetUp() override
    {
        LookupTestBase::SetUp();
        QList<FieldDef> dd;
        // Twelve text columns come first, then ten integer ones. The rows made by col() are
        // matched by position, so a column added here needs a value at the same place there.
        for (const char *name :
            {"ID", "MOD", "COL", "LBL", "TYPE", "FKMOD", "FKKEYFIELD", "KIND", "DEFVAL", "P1", "P3", "HINT"})
            dd.append({name, FieldType::WideString, 0});
        for (const char *name :
            {"SEQ", "ISSYS", "HIDE", "READONLY", "ISNOTNULL", "ISNOTREPEAT", "ISCMB", "SUMTYPE", "FINDFIELD", "ISPK"})
            dd.append({name, FieldType::Integer, 0});
        // Builds the 22 values of one dictionary row. For CODE that gives ID T_L_DEPT_CODE, P3
        // DISABLEHAVEVALUE, ISSYS 0 and ISNOTNULL 1.
        auto col = [](const char *col, const char *lbl, const char *p3, int isSys, int notNull) -> QList<Value> {
            return {QString("T_L_DEPT_") + col, "T_L_DEPT", col, lbl, "STR(50)", "", "", "", "", "", p3, "", 0, isSys,
                0, 0, notNull, 0, 0, 0, 0, 0};
        };
        sql.on(DictionaryFixture::ColumnsSQL("T_L_DEPT"))
            .rows(dd,
                {col("ID", "编号", "", 1, 0), col("PID", "上级", "", 1, 0),
                    col("CODE", "部门编码", "DISABLEHAVEVALUE", 0, 1), col("NAME", "部门名称", "", 0, 1)});
        // PID -1 marks a top-level row, so this makes four rows and two top-level nodes. Later
        // tests rely on both counts.
        answer({{"D1", "-1", "01", "营业部"}, {"D11", "D1", "0101", "前台"}, {"D111", "D11", "010101", "接待"},
            {"D2", "-1", "02", "财务部"}});
        sql.columns("T_L_DEPT", {"ID", "PID", "CODE", "NAME", "CREATEUSER", "CREATEDATE"});
        // The form takes no constructor argument, so its module name has to be in Params before a
        // test constructs it.
        Params->Insert("ModName", "T_L_DEPT");
        sql.clearTexts();
    }

    // Completes each row with creator 0001 and a fixed creation date. Calling it again before a
    // form is constructed gives that form different departments.
    void answer(QList<QList<Value>> rows)
    {
        for (QList<Value> &row : rows)
            row << "0001" << QDateTime(QDate(2024, 1, 1), QTime());
        sql.on(Select).rows(deptFields(), rows);
    }

    // ASSERT_TRUE leaves only this helper, which is why it returns void. An unknown id marks the
    // test as failed, but the calling test runs on.
    static void focus(TfrmBaseTree &form, const QString &id) { ASSERT_TRUE(form.lstTree->focusId(id)); }
};

} // namespace

// One form goes through all the steps, so each step starts from the state the one before it left;
// reordering them changes what is tested.
TEST_F(BaseTreeTest, StatesSwitchTheCommandsAndEditors)
{
    TfrmBaseTree form;
    EXPECT_EQ(form.windowTitle(), "部门");
    struct Step
    {
        const char *action;
        const char *state;
        bool viewing; // New, Edit, Delete, Refresh and the tree
        bool editing; // Save, Cancel, editors writable
    } steps[] = {
        {"open", "view", true, false},
        {"new", "new", false, true},
        {"cancel", "view", true, false},
        {"edit", "edit", false, true},
        {"cancel", "view", true, false},
        {"edit", "edit", false, true},
        {"save", "view", true, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.action);
        const QString action = s.action;
        // The first step, open, matches no branch and so checks the form just as its constructor
        // left it.
        if (action == "new")
            form.btnNew->click();
        else if (action == "edit")
            form.btnEdit->click();
        else if (action == "cancel")
            form.btnCancel->click();
        else if (action == "save")
            form.btnSave->click();
        EXPECT_EQ(form.state, s.state);
        // The casts give the list a single element type; buttons and the tree control would not
        // deduce to one.
        for (QWidget *w : {static_cast<QWidget *>(form.btnNew), static_cast<QWidget *>(form.btnEdit),
                 static_cast<QWidget *>(form.btnDelete), static_cast<QWidget *>(form.btnRefresh),
                 static_cast<QWidget *>(form.lstTree)})
            EXPECT_EQ(w->isEnabled(), s.viewing) << w->objectName().toStdString();
        EXPECT_EQ(form.btnSave->isEnabled(), s.editing);
        EXPECT_EQ(form.btnCancel->isEnabled(), s.editing);
        EXPECT_EQ(form.edtName->isReadOnly(), !s.editing);
        EXPECT_TRUE(form.edtFATHERID->isReadOnly()) << "the parent is chosen by its button";
        EXPECT_TRUE(form.btnClose->isEnabled());
    }
    // The last box belongs to the save step. Nothing was typed after Edit, so saving an unchanged
    // row also reports success.
    EXPECT_EQ(boxes.last().text, "数据保存成功！");
}

TEST_F(BaseTreeTest, FailedSelectLeavesOnlyClose)
{
    // Scripted before the form exists, because the constructor already reads the tree.
    sql.on(Select).error("连接中断");
    TfrmBaseTree form;
    for (QPushButton *b :
        {form.btnNew, form.btnEdit, form.btnSave, form.btnCancel, form.btnDelete, form.btnRefresh, form.btnExport})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(form.btnClose->isEnabled());
    // Import is kept out of the loop because it is expected to be hidden, not merely disabled.
    EXPECT_TRUE(form.btnImport->isHidden());
}

TEST_F(BaseTreeTest, ParentShownAsCodeAndNameAndEmptyWhenGone)
{
    // D11 has parent D1 with code 01, which gives the text [01]营业部. D3 names D9, which is not
    // among the rows, so no text can be built for it.
    answer({{"D1", "-1", "01", "营业部"}, {"D11", "D1", "0101", "前台"}, {"D3", "D9", "03", "已删部门下级"}});
    TfrmBaseTree form;
    focus(form, "D11");
    EXPECT_EQ(form.edtFATHERID->text(), "[01]营业部");
    // The text is for display only; the key value carries the parent's ID.
    EXPECT_EQ(form.edtFATHERID->keyValue().toString(), "D1");
    focus(form, "D3");
    EXPECT_EQ(form.edtFATHERID->text(), "");
    focus(form, "D1");
    EXPECT_EQ(form.edtFATHERID->text(), "") << "a top-level node";
}

// D1 below D111 is two levels deep, so the check has to follow the whole chain of parents and not
// just compare the direct one. After a refusal the parent is emptied and the form stays in edit,
// ready for another choice.
TEST_F(BaseTreeTest, ANodeCannotGoBelowItselfOrItsDescendants)
{
    struct Case
    {
        const char *node, *parent, *refusal;
    } cases[] = {
        {"D11", "D11", "所属类别不能为自己！"},
        {"D1", "D11", "所属类别不能为自己的下级！"},
        {"D1", "D111", "所属类别不能为自己的下级！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.node) + " below " + c.parent);
        // Each case needs its own form, since a refusal leaves the form in edit with PID cleared.
        TfrmBaseTree form;
        focus(form, c.node);
        form.btnEdit->click();
        // Writes the parent straight into the data set, bypassing the lookup, so the refusal has
        // to come from Save.
        form.pData->qry->setValue("PID", Value(c.parent));
        sql.clearTexts();
        form.btnSave->click();
        EXPECT_EQ(boxes.last().text, c.refusal);
        EXPECT_TRUE(sql.plainTexts().filter(saved).isEmpty()) << "nothing saved";
        EXPECT_TRUE(form.pData->qry->value("PID").isNull());
        EXPECT_EQ(form.edtFATHERID->text(), "");
        EXPECT_EQ(form.state, "edit");
    }
    // Another branch is a valid parent.
    TfrmBaseTree form;
    focus(form, "D11");
    form.btnEdit->click();
    form.pData->qry->setValue("PID", Value("D2"));
    form.btnSave->click();
    EXPECT_EQ(boxes.last().text, "数据保存成功！");
    // The second filter keeps only writes that mention D2, so the one statement left must carry
    // the new parent.
    EXPECT_EQ(sql.plainTexts().filter(saved).filter("D2").size(), 1) << sql.plainTexts().join('\n').toStdString();
}

// D1 already has code 01 and the column is marked DISABLEHAVEVALUE, so Edit locks the editor. A
// new row has no code yet, and the same editor must open again.
TEST_F(BaseTreeTest, CodeWithAValueIsLockedWhileEditingOnly)
{
    TfrmBaseTree form;
    focus(form, "D1");
    form.btnEdit->click();
    EXPECT_FALSE(form.edtCODE->isEnabled());
    EXPECT_TRUE(form.edtName->isEnabled());
    // New is disabled while editing, so the edit has to be cancelled first.
    form.btnCancel->click();
    form.btnNew->click();
    EXPECT_TRUE(form.edtCODE->isEnabled());
    EXPECT_FALSE(form.edtCODE->isReadOnly());
}

TEST_F(BaseTreeTest, NewRowIsStampedSavedOrDiscarded)
{
    TfrmBaseTree form;
    form.show();
    form.btnNew->click();
    TypeText(form.edtCODE, "03");
    form.btnSave->click();
    EXPECT_EQ(boxes.last().text, "“部门名称”不允许为空！");
    EXPECT_EQ(form.state, "new");

    form.btnCancel->click();
    // Four rows and two top-level nodes are the fixture's own figures, so the unsaved row has left
    // both the data set and the tree.
    EXPECT_EQ(form.pData->qry->recordCount(), 4);
    EXPECT_EQ(form.lstTree->topLevelItemCount(), 2) << "the typed row is gone";
    // Compared with the data set and not with a fixed code, so the check holds for whichever row
    // is current after Cancel.
    EXPECT_EQ(form.edtCODE->text(), form.pData->qry->value("CODE").toString()) << "the current row shows again";

    form.btnNew->click();
    TypeText(form.edtCODE, "03");
    TypeText(form.edtName, "后勤部");
    sql.clearTexts();
    form.btnSave->click();
    EXPECT_EQ(boxes.last().text, "数据保存成功！");
    const QStringList inserts = sql.plainTexts().filter(saved);
    ASSERT_EQ(inserts.size(), 1) << sql.plainTexts().join('\n').toStdString();
    // 0001 was not typed, so finding it shows that the creator was stamped. The code and name
    // stand side by side because the columns keep their order.
    EXPECT_TRUE(inserts[0].contains("'03','后勤部'") && inserts[0].contains("'0001'")) << inserts[0].toStdString();
    EXPECT_TRUE(inserts[0].contains(QDate::currentDate().toString("yyyy-MM-dd"))) << inserts[0].toStdString();
    EXPECT_TRUE(sql.plainTexts().contains(Select)) << "the tree is read again";
    EXPECT_EQ(form.state, "view");
    EXPECT_FALSE(form.IsDirty);
}

// A failed save has posted the row into the change log; Cancel must drop it and read the
// tree again, or the next save of another row writes it along.
TEST_F(BaseTreeTest, CancelAfterAFailedSaveDiscardsTheChangeAndReadsTheTreeAgain)
{
    struct Case
    {
        const char *why;
        bool newRow;
        const char *refusedWrite;
    };
    const Case cases[] = {
        {"an edited row", false, "(?i)^\\s*update T_L_DEPT"},
        {"a new row", true, "(?i)^\\s*insert into T_L_DEPT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The error is given once only, so the later save in the same case can succeed.
        sql.onPattern(c.refusedWrite).error("死锁").times(1);
        TfrmBaseTree form;
        form.show();
        // D2 is focused even when a new row follows, because Cancel must return to it in both
        // cases.
        focus(form, "D2");
        if (c.newRow) {
            form.btnNew->click();
            TypeText(form.edtCODE, "03");
        } else {
            form.btnEdit->click();
        }
        TypeText(form.edtName, "后勤部");
        form.btnSave->click();
        ASSERT_EQ(boxes.last().text, "保存数据失败，请联系管理员！");

        // The form already sent the select when it opened; clearing here means a match below can
        // only come from Cancel.
        sql.clearTexts();
        form.btnCancel->click();
        EXPECT_EQ(form.state, "view");
        EXPECT_TRUE(sql.plainTexts().contains(Select)) << "the tree is read again";
        EXPECT_EQ(form.pData->qry->changeCount(), 0);
        EXPECT_EQ(form.pData->qry->recordCount(), 4);
        EXPECT_EQ(form.lstTree->topLevelItemCount(), 2);
        EXPECT_EQ(form.pData->qry->value("ID").toString(), "D2") << "the row in focus stays";
        EXPECT_EQ(form.edtName->text(), "财务部");

        // The next save writes only what it was asked to.
        focus(form, "D1");
        form.btnEdit->click();
        TypeText(form.edtName, "营业一部");
        sql.clearTexts();
        form.btnSave->click();
        EXPECT_EQ(boxes.last().text, "数据保存成功！");
        // Had the refused change stayed pending, this save would send a second write containing
        // 后勤部. Exactly one statement, with the new name of D1, rules that out.
        const QStringList writes = sql.plainTexts().filter(saved);
        ASSERT_EQ(writes.size(), 1) << writes.join('\n').toStdString();
        EXPECT_TRUE(writes[0].contains("营业一部") && !writes[0].contains("后勤部")) << writes[0].toStdString();
    }
}

// Three deletes in turn: one not confirmed, one confirmed, and one stopped because the row is in
// use.
TEST_F(BaseTreeTest, DeleteAsksWithCancelPreselectedAndHonoursTheReferenceCheck)
{
    TfrmBaseTree form;
    focus(form, "D2");
    form.btnDelete->click();
    EXPECT_EQ(boxes.last().text, "确定要执行删除操作？");
    EXPECT_EQ(boxes.last().defaultButton, MessageButton::Cancel);
    EXPECT_TRUE(sql.plainTexts().filter("delete").isEmpty());

    // Scripts the answer to the next box; without it the first click above deleted nothing.
    boxes.script({MessageButton::Ok});
    form.btnDelete->click();
    // value(0) gives an empty string when no delete was sent, so the comparison fails cleanly
    // without indexing an empty list.
    EXPECT_EQ(sql.plainTexts().filter("delete").value(0), "delete from T_L_DEPT where ID='D2'");

    // A row returned by the procedure means D1 is still referenced. The refusal must then come
    // without a delete being sent.
    sql.onPattern("^EXEC PRO_CHECK_DEL 'T_L_DEPT','D1'").rows({{"ID", FieldType::WideString, 0}}, {{"D1"}});
    focus(form, "D1");
    sql.clearTexts();
    form.btnDelete->click();
    EXPECT_EQ(boxes.last().text, "数据有已被使用，不能删除！");
    EXPECT_TRUE(sql.plainTexts().filter("delete").isEmpty());
}

TEST_F(BaseTreeTest, ParentIsChosenInTheTreeLookup)
{
    TfrmBaseTree form;
    focus(form, "D11");
    form.edtFATHERID->pressButton();
    EXPECT_FALSE(Params->GetValue("SelModName").isValid()) << "no lookup while viewing";

    form.btnEdit->click();
    QString seenId;
    // The handler has to be registered before the button is pressed, because the modal dialog
    // holds up the test until the handler clicks OK.
    RunOnNextModal([&](QWidget *dialog) {
        auto *lookup = static_cast<TfrmBEFindTree *>(dialog);
        // Read before OK is clicked, so it is the value the form handed to the lookup.
        seenId = Params->GetString("SelID");
        lookup->lstTree->focusId("D2");
        lookup->btnOK->click();
    });
    form.edtFATHERID->pressButton();
    EXPECT_EQ(seenId, "D1") << "the current parent";
    EXPECT_EQ(Params->GetString("SelModName"), "T_L_DEPT");
    EXPECT_EQ(form.pData->qry->value("PID").toString(), "D2");
    // Directly after a choice the editor shows the name alone, unlike the [code]name text shown
    // when a row is focused.
    EXPECT_EQ(form.edtFATHERID->text(), "财务部");
    EXPECT_EQ(form.edtFATHERID->keyValue().toString(), "D2");

    RunOnNextModal([](QWidget *dialog) {
        auto *lookup = static_cast<TfrmBEFindTree *>(dialog);
        // Clear together with OK counts as a choice of no parent, so PID becomes null and does not
        // keep D2.
        lookup->chkClear->setChecked(true);
        lookup->btnOK->click();
    });
    form.edtFATHERID->pressButton();
    EXPECT_TRUE(form.pData->qry->value("PID").isNull());
    EXPECT_EQ(form.edtFATHERID->text(), "");
}
