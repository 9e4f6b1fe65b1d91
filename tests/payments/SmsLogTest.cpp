#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "payments/F_SmsLog.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageButton;
using platform::Value;

namespace {

class SmsLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.sql.onPattern("^select \\* from T_L_SMSLOG ")
            .rows({{"ID", FieldType::Integer}, {"MOBILE", FieldType::WideString, 20}},
                {{3, "13800000003"}, {2, "13800000002"}, {1, "13800000001"}});
    }
    QStringList deletes() const { return session.sql.plainTexts().filter(QStringLiteral("delete from T_L_SMSLOG")); }

    DirectSession session;
    MessageRecorder boxes;
};

TEST_F(SmsLog, SearchFollowsTheFilters)
{
    TfrmF_SmsLog form;
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString tomorrow = QDate::currentDate().addDays(1).toString("yyyy-MM-dd");
    EXPECT_EQ(session.sql.plainTexts().filter("from T_L_SMSLOG").value(0).trimmed(),
        "select * from T_L_SMSLOG where 1=1  and CREATEDATE>='" + today + "' and CREATEDATE<'" + tomorrow
            + "' order by CREATEDATE desc")
        << "today's log on opening, every state";
    EXPECT_EQ(form.pData->qry->recordCount(), 3);

    form.edtS->setValue(Value(QDate(2026, 2, 27)));
    form.edtE->setValue(Value(QDate(2026, 2, 28)));
    form.edtNumber->setText("138'0");
    form.cbxState->setCurrentIndex(1);
    EXPECT_EQ(form.SearchSql(),
        "select * from T_L_SMSLOG where 1=1  and CREATEDATE>='2026-02-27' and CREATEDATE<'2026-03-01'"
        " and MOBILE like '%138''0%' and ISNULL(BSEND,0)=1 order by CREATEDATE desc");
    form.cbxState->setCurrentIndex(2);
    form.edtS->clearValue();
    form.edtE->clearValue();
    form.edtNumber->clear();
    EXPECT_EQ(form.SearchSql(), "select * from T_L_SMSLOG where 1=1  and ISNULL(BSEND,0)=0 order by CREATEDATE desc");
}

TEST_F(SmsLog, DeletesTheSelectedRowsAfterAsking)
{
    TfrmF_SmsLog form;
    // The dictionary would give the columns; one is enough to pick rows.
    controls::GridColumn mobile;
    mobile.fieldName = "MOBILE";
    form.grdData->addColumn(mobile);
    form.show();
    form.btnDel->click();
    EXPECT_EQ(boxes.last().text, "未选择任何数据！");

    form.grdData->selectDataRow(2, false);
    form.grdData->selectDataRow(0);
    boxes.script({MessageButton::Cancel});
    form.btnDel->click();
    EXPECT_EQ(boxes.last().text, "确定要删除选中的2行数据？");
    EXPECT_EQ(boxes.last().defaultButton, MessageButton::Cancel);
    EXPECT_TRUE(deletes().isEmpty());

    session.sql.clearTexts();
    boxes.script({MessageButton::Ok});
    form.btnDel->click();
    ASSERT_EQ(deletes().size(), 1);
    EXPECT_EQ(deletes().first().trimmed(), "delete from T_L_SMSLOG where ID in (3,1)") << "table order, bare numbers";
    EXPECT_EQ(session.sql.plainTexts().filter("select * from T_L_SMSLOG").size(), 1) << "searched again";
    EXPECT_EQ(boxes.last().text, "数据删除成功！");

    session.sql.onPattern("^delete from T_L_SMSLOG").error("locked");
    form.grdData->selectDataRow(1, false);
    boxes.script({MessageButton::Ok});
    form.btnDel->click();
    EXPECT_EQ(boxes.last().text, "数据删除失败，请联系管理员！");
    EXPECT_EQ(boxes.last().caption, "错误");
}

TEST_F(SmsLog, SavingTheLayoutNeedsTheStyleRight)
{
    // The right exists and the employee does not hold it.
    session.sql.on("select * from T_L_PRI where PRI='T_L_SMSLOG_STYLE'")
        .rows({{"PRI", FieldType::WideString, 50}}, {{"T_L_SMSLOG_STYLE"}});
    session.sql.onPattern("^select \\* from T_L_USERPRI").rows({{"PRI", FieldType::WideString, 50}});
    TfrmF_SmsLog form;
    session.sql.clearTexts();
    form.btnStyle->click();
    EXPECT_EQ(boxes.last().text, "您无权限执行此操作！");
    EXPECT_TRUE(session.sql.plainTexts().filter("T_L_STYLE").isEmpty());
}

} // namespace
