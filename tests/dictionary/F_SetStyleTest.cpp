/*
 * Checks the dialog that edits column styles of a master table and its detail table, through the
 * statements its OK button sends. The fixture scripts styles for T_X, which land in dxmM, and for
 * T_XD, which land in dxmD. The module name must be in Params before the form is constructed,
 * since the form loads its rows from it. Tests change dataset rows directly, press OK, and look at
 * the SQL, the box and the form's result.
 */
#include "dictionary/F_SetStyle.h"

#include "tests/dictionary/DictionaryTestBase.h"

#include <QTabWidget>

using platform::FieldType;
using platform::Value;

namespace {

class F_SetStyleTest : public DictionaryTestBase
{
protected:
    void SetUp() override
    {
        DictionaryTestBase::SetUp();
        const QList<platform::FieldDef> fields = {{"ID", FieldType::WideString, 0}, {"MOD", FieldType::WideString, 0},
            {"COL", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0}, {"WIDTH", FieldType::Integer, 0},
            {"HIDE", FieldType::Integer, 0}, {"SEQ", FieldType::Integer, 0}};
        sql.on("select * from T_L_STYLE where mod='T_X' order by seq")
            .rows(fields, {{"1", "T_X", "CODE", "编码", 80, 0, 0}, {"2", "T_X", "NAME", "名称", 120, 0, 1}});
        sql.on("select * from T_L_STYLE where mod='T_XD' order by seq")
            .rows(fields, {{"3", "T_XD", "QTY", "数量", 60, 0, 0}});
        Params->Insert("ModName", "T_X");
    }

    // Rows count from 0, so row 1 of dxmM is NAME. The change is posted, as the save looks at
    // finished rows.
    void edit(platform::MemDataSet *table, int row, const QString &field, const Value &value)
    {
        table->setRecNo(row);
        table->edit();
        table->setValue(field, value);
        table->post();
    }
};

} // namespace

TEST_F(F_SetStyleTest, OnlyChangedRowsAreWrittenInOneBatch)
{
    TfrmF_SetStyle form;
    EXPECT_TRUE(form.pgcStyle->isTabVisible(1));
    ASSERT_EQ(form.dxmM->recordCount(), 2);
    sql.clearTexts();

    form.btnOKClick();
    EXPECT_TRUE(sql.plainTexts().isEmpty()) << "no change writes nothing";
    EXPECT_NE(form.result(), 1);

    edit(form.dxmM, 1, "HIDE", 1);
    // NEWLBL is not among the scripted fields; the dialog adds it. Its value is written as LBL to
    // all three tables.
    edit(form.dxmD, 0, "NEWLBL", "件数");
    form.btnOKClick();
    ASSERT_EQ(sql.plainTexts().size(), 1);
    // Two changed rows give three updates each, and the untouched CODE row gives none. With
    // XACT_ABORT ON, SQL Server rolls back the whole transaction on a run-time error, so no
    // half-saved style remains.
    EXPECT_EQ(sql.lastText(),
        "SET XACT_ABORT ON; BEGIN TRAN; "
        "update T_L_STYLE set LBL='名称',Hide=1,WIDTH=120,SEQ=1 where MOD='T_X' and COL='NAME'; "
        "update T_DD_BASEEDIT set LBL='名称' where MOD='T_X' and COL='NAME'; "
        "update T_DD_COL_TABLE set LBL='名称' where MOD='T_X' and COL='NAME'; "
        "update T_L_STYLE set LBL='件数',Hide=0,WIDTH=60,SEQ=0 where MOD='T_XD' and COL='QTY'; "
        "update T_DD_BASEEDIT set LBL='件数' where MOD='T_XD' and COL='QTY'; "
        "update T_DD_COL_TABLE set LBL='件数' where MOD='T_XD' and COL='QTY'; COMMIT");
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(boxes.last().text, "样式保存成功！");
}

TEST_F(F_SetStyleTest, DetailWidthMustBeAWholeNumber)
{
    TfrmF_SetStyle form;
    sql.clearTexts();
    // The width goes into the update without quotes, so text that is not wholly a number has to
    // stop the save before a statement is built.
    for (const char *width : {"", "6a", "60;drop table T_L_STYLE"}) {
        SCOPED_TRACE(width);
        edit(form.dxmD, 0, "WIDTH", QString(width));
        form.btnOKClick();
        EXPECT_TRUE(sql.plainTexts().isEmpty());
        EXPECT_EQ(boxes.last().text, "“QTY”的宽度必须是整数！");
    }
}

TEST_F(F_SetStyleTest, FailedSaveKeepsTheDialogOpenAndNoDetailStylesHideTheirPage)
{
    Params->Insert("ModName", DictionaryFixture::PlainModule);
    sql.on("select * from T_L_STYLE where mod='T_L_AREA' order by seq")
        .rows({{"COL", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0}, {"WIDTH", FieldType::Integer, 0},
                  {"HIDE", FieldType::Integer, 0}, {"SEQ", FieldType::Integer, 0}},
            {{"CODE", "编码", 80, 0, 0}});
    sql.onPattern("^SET XACT_ABORT ON; BEGIN TRAN; update T_L_STYLE").error("拒绝");
    TfrmF_SetStyle form;
    // Only master styles are scripted for this module, so the detail page has nothing to show.
    EXPECT_FALSE(form.pgcStyle->isTabVisible(1));
    edit(form.dxmM, 0, "SEQ", 4);
    form.btnOKClick();
    EXPECT_EQ(boxes.last().text, "保存失败，请联系管理员！");
    EXPECT_NE(form.result(), 1);
}
