#include "dictionary/DictionaryForms.h"
#include "dictionary/F_PrintSet.h"
#include "dictionary/F_PrintSetEdit.h"
#include "reports/FieldVarItem.h"
#include "reports/ParvelReport.h"
#include "reports/ParvelReportStyle.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/VoucherDesign.h"
#include "tests/reports/ReportTestTable.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/dictionary/DictionaryTestBase.h"
#include "tests/support/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using platform::FieldType;
using platform::Value;

namespace {

const QList<platform::FieldDef> printFields
    = {{"ID", FieldType::WideString, 0}, {"MOD", FieldType::WideString, 0}, {"CODE", FieldType::WideString, 0},
        {"NAME", FieldType::WideString, 0}, {"BDEFAULT", FieldType::Integer, 0}, {"data", FieldType::Blob, 0}};

class PrintSetTest : public DictionaryTestBase
{
protected:
    void SetUp() override
    {
        DictionaryTestBase::SetUp();
        RegisterDictionaryForms();
        sql.on("select * from T_F_PRINTMOD")
            .rows({{"NAME", FieldType::WideString, 0}, {"MOD", FieldType::WideString, 0}},
                {{"出库单", "T_B_S_BILL"}, {"消费单", "VIW_PRINT_COST"}});
        sql.on("select ID,MOD,CODE,NAME,BDEFAULT from T_F_PRINT order by CODE")
            .rows(printFields.mid(0, 5),
                {{"P1", "T_B_S_BILL", "出库单", "小票", 1}, {"P2", "PRO_BILL", "系统", "系统样式", 0}});
        sql.on("select ID,CODE,NAME,BDEFAULT,MOD from T_F_PRINT where ID='P1'")
            .rows(printFields.mid(0, 5), {{"P1", "T_B_S_BILL", "出库单", "小票", 1}});
    }

    bool sent(const QString &text) const { return sql.plainTexts().contains(text); }
    QStringList statements() const
    {
        return sql.plainTexts().filter(QRegularExpression("^(SET|delete|insert|update)"));
    }
};

TEST_F(PrintSetTest, NewTemplateGoesInOneTransactionWithQuotesDoubled)
{
    Params->Insert("PrintSetID", "");
    TfrmF_PrintSetEdit dialog;
    EXPECT_EQ(dialog.windowTitle(), "打印样式-新增");
    ASSERT_EQ(dialog.cbxMod->count(), 2);
    EXPECT_TRUE(dialog.cbxMod->isEnabled());

    dialog.btnOKClick();
    EXPECT_EQ(boxes.last().text, "请选择打印模版名称！");
    dialog.edtName->setText("O'Neil 小票");
    dialog.btnOKClick();
    EXPECT_EQ(boxes.last().text, "请选择打印模块！");
    EXPECT_TRUE(statements().isEmpty());

    dialog.cbxMod->setCurrentIndex(0);
    dialog.chkBDEFAULT->setChecked(true);
    sql.clearTexts();
    dialog.btnOKClick();
    const QStringList sent = sql.plainTexts();
    ASSERT_EQ(sent.size(), 2) << sent.join("\n").toStdString();
    const QRegularExpressionMatch m
        = QRegularExpression("^SET XACT_ABORT ON; BEGIN TRAN; update T_F_PRINT set BDEFAULT=0 where MOD='T_B_S_BILL'; "
                             "insert into T_F_PRINT\\(ID,CODE,NAME,BDEFAULT,MOD\\) values\\('([0-9A-F-]{36})','出库单',"
                             "'O''Neil 小票',1,'T_B_S_BILL'\\); COMMIT TRAN;$")
              .match(sent[0]);
    EXPECT_TRUE(m.hasMatch()) << sent[0].toStdString();
    // The operation log follows the stored change.
    EXPECT_TRUE(sent[1].startsWith("insert into T_L_LOG")) << sent[1].toStdString();
    EXPECT_TRUE(sent[1].contains("新增打印样式[O''Neil 小票]")) << sent[1].toStdString();
    EXPECT_EQ(boxes.last().text, "保存成功！");
    EXPECT_EQ(dialog.result(), 1);
}

TEST_F(PrintSetTest, FailedSaveKeepsTheOldDefaultAndTheDialog)
{
    Params->Insert("PrintSetID", "P1");
    TfrmF_PrintSetEdit dialog;
    EXPECT_EQ(dialog.windowTitle(), "打印样式-编辑");
    EXPECT_FALSE(dialog.cbxMod->isEnabled());
    EXPECT_EQ(dialog.edtName->text(), "小票");
    EXPECT_EQ(dialog.cbxMod->currentData().toString(), "T_B_S_BILL");
    EXPECT_TRUE(dialog.chkBDEFAULT->isChecked());

    sql.onPattern("^SET XACT_ABORT").error("deadlock");
    sql.clearTexts();
    dialog.show();
    dialog.btnOKClick();
    // One text: the server runs the clearing and the update together or not at all.
    ASSERT_EQ(sql.plainTexts().size(), 1);
    EXPECT_EQ(sql.lastText(),
        "SET XACT_ABORT ON; BEGIN TRAN; update T_F_PRINT set BDEFAULT=0 where MOD='T_B_S_BILL'; "
        "update T_F_PRINT set Name='小票',BDEFAULT=1 where ID='P1'; COMMIT TRAN;");
    EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
    EXPECT_EQ(boxes.last().text, "数据保存失败，请联系管理员！");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), 1);
}

TEST_F(PrintSetTest, UnmarkingTheDefaultClearsNothingElse)
{
    EXPECT_EQ(PrintTemplateSaveBatch("P1", "", "出库单", "T_B_S_BILL", "小票", false),
        "SET XACT_ABORT ON; BEGIN TRAN; update T_F_PRINT set Name='小票',BDEFAULT=0 where ID='P1'; COMMIT TRAN;");
}

TEST_F(PrintSetTest, SystemTemplatesAreNeitherDeletedNorPreviewed)
{
    TfrmF_PrintSet form;
    ASSERT_EQ(form.pData->qry->recordCount(), 2);
    form.pData->qry->setRecNo(1);
    sql.clearTexts();
    form.btnDeleteClick();
    EXPECT_EQ(boxes.last().text, "系统样式，不允许删除！");
    form.btnPreviewClick();
    EXPECT_EQ(boxes.last().text, "该样式此处无法预览！");
    EXPECT_TRUE(sql.plainTexts().isEmpty());
}

TEST_F(PrintSetTest, DeleteAsksThenDeletesAndLogs)
{
    TfrmF_PrintSet form;
    form.pData->qry->setRecNo(0);
    sql.clearTexts();
    form.btnDeleteClick(); // the default answer
    EXPECT_EQ(boxes.last().text, "确定要执行此操作？");
    EXPECT_EQ(boxes.last().caption, "警告");
    EXPECT_EQ(boxes.last().defaultButton, platform::MessageButton::Cancel);
    EXPECT_TRUE(statements().isEmpty());

    boxes.script({platform::MessageButton::Ok});
    form.btnDeleteClick();
    const QStringList sent = statements();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], "delete from T_F_PRINT where ID='P1'");
    EXPECT_TRUE(sent[1].contains("删除了打印样式[小票]"));

    sql.on("delete from T_F_PRINT where ID='P1'").error("locked");
    boxes.script({platform::MessageButton::Ok});
    form.btnDeleteClick();
    EXPECT_EQ(boxes.last().text, "删除数据失败，请联系管理员！");
}

TEST_F(PrintSetTest, PreviewOfATemplateNeverDesignedWarns)
{
    sql.on("select * from T_F_PRINT where ID='P1'")
        .rows(printFields, {{"P1", "T_B_S_BILL", "出库单", "小票", 1, Value::null()}});
    sql.on("select 1 from sysobjects where name='T_B_S_BILLD'").rows({{"X", FieldType::Integer, 0}}, {{1}});
    TfrmF_PrintSet form;
    form.pData->qry->setRecNo(0);
    sql.clearTexts();
    form.btnPreviewClick();
    EXPECT_EQ(boxes.last().text, "打印样式数据为空，请先设计！");
    EXPECT_TRUE(sent("select TOP 1 * from T_B_S_BILL"));
    EXPECT_TRUE(sent("select TOP 5 * from T_B_S_BILLD"));
}

TEST_F(PrintSetTest, PreviewShowsTheStoredTemplateWithCompanyVariables)
{
    FakeReportPrinter printer;
    QByteArray bytes;
    {
        TParvelReport surface(nullptr, &printer);
        BuildTable(surface, 2, {{"[公司名称]", "[单号]"}});
        surface.LineList().first()->Cells().at(0)->SetCellContain(
            CellBinding::Variable, "CORPNAME", "[公司名称]", QString(), &surface);
        surface.LineList().first()->Cells().at(1)->SetCellContain(
            CellBinding::Master, "BILLCODE", "[单号]", QString(), &surface);
        bytes = surface.SaveToStream()->data();
    }
    sql.on("select * from T_F_PRINT where ID='P1'")
        .rows(printFields, {{"P1", "T_B_S_BILL", "出库单", "小票", 1, bytes}});
    sql.on("select TOP 1 * from T_B_S_BILL").rows({{"BILLCODE", FieldType::WideString, 0}}, {{"B001"}});
    sql.on("select GETDATE()").rows({{"NOW", FieldType::DateTime, 0}}, {{QDateTime(QDate(2026, 3, 1), QTime(9, 0))}});
    sql.on("select * from T_F_CORP")
        .rows({{"NAME", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0},
                  {"VALUE", FieldType::WideString, 0}},
            {{"corpname", "公司名称", "某店"}});
    TfrmF_PrintSet form;
    form.pData->qry->setRecNo(0);
    QString caption;
    RunOnNextModal([&](QWidget *preview) {
        caption = preview->windowTitle();
        preview->close();
    });
    form.btnPreviewClick();
    EXPECT_EQ(caption, "打印预览");
    EXPECT_FALSE(form.rptPrint->allprint);
    ASSERT_EQ(form.rptPrint->VarList().size(), 1);
    EXPECT_EQ(form.rptPrint->VarList().first().strVarName, "CORPNAME");
    EXPECT_TRUE(sent("select GETDATE()"));
}

TEST_F(PrintSetTest, PreviewRefusesAViewNameThatIsNotAName)
{
    sql.on("select ID,MOD,CODE,NAME,BDEFAULT from T_F_PRINT order by CODE")
        .rows(printFields.mid(0, 5), {{"P3", "T_X;drop table T_F_PRINT", "坏", "坏", 0}});
    TfrmF_PrintSet form;
    sql.clearTexts();
    form.btnPreviewClick();
    EXPECT_TRUE(sql.plainTexts().isEmpty()) << sql.plainTexts().join("\n").toStdString();
}

TEST_F(PrintSetTest, DesignerGetsTheDictionaryFieldsAndCompanyVariables)
{
    sql.on("select * from T_F_PRINT where [ID]='P1'")
        .rows(printFields, {{"P1", "T_B_S_BILL", "出库单", "小票", 1, Value::null()}});
    sql.on("select * from T_F_CORP")
        .rows({{"NAME", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0},
                  {"VALUE", FieldType::WideString, 0}},
            {{"corpname", "公司名称", "某店"}});
    TfrmF_PrintSet form;
    form.pData->qry->setRecNo(0);
    QStringList fields, vars;
    RunOnNextModal([&](QWidget *w) {
        auto *designer = static_cast<TVoucherDesignfrm *>(w);
        for (const TFieldVarItem *f : designer->ParvelReport1->FieldList)
            fields << f->Display + "=" + f->Name;
        for (const TFieldVarItem *v : designer->ParvelReport1->VarList)
            vars << v->Display + "=" + v->Name;
        designer->reject();
    });
    form.btnDesignClick();
    EXPECT_EQ(Params->GetString("PrintID"), "P1");
    // ISSYS rows (the keys) are not offered.
    EXPECT_EQ(fields,
        QStringList({"主表|单号=M.BILLCODE", "主表|区域=M.T_L_AREA_ID", "主表|金额=M.AMT", "主表|日期=M.CREATEDATE",
            "明细|商品=D.T_L_GOODS_ID", "明细|数量=D.QTY", "明细|单价=D.PRICE", "明细|金额=D.AMT"}));
    EXPECT_EQ(vars, QStringList({"公司名称=CORPNAME"}));
}

TEST_F(PrintSetTest, DesignStopsWhenTheTemplateCannotBeRead)
{
    sql.on("select * from T_F_PRINT where [ID]='P1'").error("gone");
    TfrmF_PrintSet form;
    form.pData->qry->setRecNo(0);
    form.btnDesignClick();
    EXPECT_EQ(boxes.last().text, "读取打印样式失败，请联系管理员！");
    EXPECT_EQ(boxes.last().caption, "错误");
}

TEST_F(PrintSetTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    TfrmF_PrintSet form;
    form.show();
    QTest::qWait(200);
    EXPECT_TRUE(form.grab().save(target));
}

} // namespace
