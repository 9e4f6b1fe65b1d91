/*
 * Checks the column style dialog at two levels: the refusal of bad entries as a plain function,
 * and the SQL that pressing OK sends. The fixture's run() builds a grid, hands its address and the
 * chosen column to the dialog through Params, edits the label and confirms. The cases then read
 * the statements recorded by the SQL double, the dialog's result and the last message box.
 */
#include "dictionary/SetStyle.h"

#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "tests/dictionary/DictionaryTestBase.h"

#include <QGroupBox>
#include <QLineEdit>

using platform::FieldType;

TEST(SetStyleEntries, RefusalsInOrder)
{
    struct Case
    {
        const char *label, *width, *seq, *refusal;
        int focus;
    };
    // The last value is the entry to go back to: 0 for the label, 1 for the width, 2 for the
    // sequence, and -1 when nothing is refused. A sequence of 0 is accepted while 00 is not, and a
    // width of 0 is refused.
    const Case cases[] = {
        {"", "80", "1", "请输入标签！", 0},
        {"编码", "", "1", "请输入宽度！", 1},
        {"编码", "0", "1", "请输入宽度！", 1},
        {"编码", "8x", "1", "请输入宽度！", 1},
        {"编码", "80", "", "请输入顺序！", 2},
        {"编码", "80", "00", "请输入顺序！", 2},
        {"编码", "80", "0", "", -1},
        {"编码", "80", "3", "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1|%2|%3").arg(c.label, c.width, c.seq).toStdString());
        int focus = -1;
        EXPECT_EQ(SetStyleRefusal(c.label, c.width, c.seq, &focus), c.refusal);
        EXPECT_EQ(focus, c.focus);
    }
}

namespace {

class SetStyleTest : public DictionaryTestBase
{
protected:
    // Opens the dialog for a column of a T_L_GOODS grid, edits it and presses OK.
    void run(const QString &field, const QString &fkField, const QString &label)
    {
        CreateGridPkg(&owner, DictionaryFixture::LookupModule, &view);
        Params->Insert("ModName", DictionaryFixture::LookupModule);
        Params->Insert("SelectedFieldName", field);
        Params->Insert("SelectedFKFieldName", fkField);
        // The address travels as a number, so the view has to outlive the form: it is a member of
        // the fixture, the form a local.
        Params->Insert("grdAddress", qulonglong(quintptr(&view)));
        TfrmSetStyle form;
        form.InitShow();
        ASSERT_TRUE(form.pnlStyle->isEnabled());
        shownWidth = form.edtWIDTH->text();
        form.edtLBL->setText(label);
        form.edtSEQ->setText("0");
        // Clears what opening sent, so that the batch is found at index 1 in the cases below.
        sql.clearTexts();
        form.btnOKClick();
        result = form.result();
    }

    QObject owner;
    controls::GridView view;
    QString shownWidth;
    int result = -1;
};

} // namespace

TEST_F(SetStyleTest, ExistingPlainColumnIsUpdatedInOneBatch)
{
    sql.on("select 1 from T_L_STYLE where mod='T_L_GOODS' and col='CODE'").rows({{"X", FieldType::Integer, 0}}, {{1}});
    run("CODE", "", "编号");
    EXPECT_EQ(shownWidth, "80");
    EXPECT_EQ(result, 1);
    // With XACT_ABORT on, a run-time error in one update rolls back all three, so the label cannot
    // end up different in the three tables.
    EXPECT_EQ(sql.plainTexts().at(1),
        "SET XACT_ABORT ON; BEGIN TRAN; "
        "update T_L_STYLE set LBL='编号',WIDTH=80,SEQ=0,HIDE=0 where mod='T_L_GOODS' and COL='CODE'; "
        "update T_DD_BASEEDIT set LBL='编号' where mod='T_L_GOODS' and col='CODE'; "
        "update T_DD_COL_TABLE set LBL='编号' where mod='T_L_GOODS' and col='CODE'; COMMIT");
    EXPECT_EQ(boxes.last().text, "样式修改成功！");
}

TEST_F(SetStyleTest, NewLookupColumnRenamesItsBoundField)
{
    // The style row is kept under the full name of the shown field, while the two dictionary
    // tables are updated under the bound field T_L_GOODSTYPE_ID.
    const QString hint = "T_L_GOODSTYPE_ID_T_L_GOODSTYPE_NAME";
    run(hint, "T_L_GOODSTYPE_ID", "类'别");
    EXPECT_EQ(sql.plainTexts().at(1),
        "SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_STYLE(MOD,COL,LBL,WIDTH,SEQ,HIDE) VALUES('T_L_GOODS','" + hint
            + "','类''别',100,0,1); "
              "update T_DD_BASEEDIT set LBL='类''别' where mod='T_L_GOODS' and col='T_L_GOODSTYPE_ID'; "
              "update T_DD_COL_TABLE set LBL='类''别' where MOD='T_L_GOODS' and COL='T_L_GOODSTYPE_ID'; COMMIT");
}

TEST_F(SetStyleTest, FailedBatchKeepsTheDialogOpen)
{
    sql.onPattern("^SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_STYLE").error("拒绝");
    run("NAME", "", "名称");
    EXPECT_NE(result, 1);
    EXPECT_TRUE(boxes.last().text.startsWith("样式修改失败，原因"));
}
