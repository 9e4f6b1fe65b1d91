/*
 * Checks charging many members in one go: first the texts and list query that plain functions
 * build, then the form itself against scripted SQL answers. The fixture offers twenty members
 * without a shop limit and five with it, so the row count tells which query ran. A test opens the
 * form, searches, ticks rows, fills in payment and amount and presses OK, then compares the
 * message boxes and the charge statements sent. Scripts for a special case are added after the
 * fixture's general answer to the charge call.
 */
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "members/BatchChargeText.h"
#include "members/F_BatchCharge.h"
#include "platform/MemDataSet.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using platform::FieldType;
using platform::MessageKind;

namespace {

TEST(BatchChargeTextTest, QuestionRoundsUpAndSummaryNamesTheRefusedAndTheUnknown)
{
    // Amounts go in as hundredths: 5000 is 50, and 20 members make 1000.
    EXPECT_EQ(s(BatchChargeQuestion(20, "现金", 5000)),
        "充值信息为 会员数：[20]，充值方式：[现金]，充值金额：[50]，合计充值金额：[1000] 确定执行充值操作？");
    // Both figures are rounded up to whole units, the total from the exact product: 1001 is 10.01
    // and shows as 11, while 3 x 1001 = 3003 is 30.03 and shows as 31, not 3 x 11 = 33.
    EXPECT_EQ(s(BatchChargeQuestion(3, "微信", 1001)),
        "充值信息为 会员数：[3]，充值方式：[微信]，充值金额：[11]，合计充值金额：[31] 确定执行充值操作？");
    EXPECT_EQ(s(BatchChargeSummary({19, {"8010"}, {}})),
        "操作完成！\r\n成功充值会员数：19，未能充值会员数：1，未能确认是否充值会员数：0\r\n未能充值的会员卡号：8010");
    // With both lists empty the counts still appear as 0, but no line of card numbers follows.
    EXPECT_EQ(s(BatchChargeSummary({2, {}, {}})),
        "操作完成！\r\n成功充值会员数：2，未能充值会员数：0，未能确认是否充值会员数：0");
    EXPECT_EQ(s(BatchChargeSummary({1, {}, {"8002", "8003"}})),
        "操作完成！\r\n成功充值会员数：1，未能充值会员数：0，未能确认是否充值会员数：2\r\n"
        "未能确认是否充值的会员卡号：8002，8003");
    // An empty level gives '%%', which also lets through members without a level, since ISNULL
    // turns null into an empty string.
    EXPECT_EQ(s(BatchChargeListSql("", false, "")),
        "SELECT * FROM VIW_T_L_CLIENT_BATCH_CHARGE WHERE ISNULL(T_L_CLIENTLEVEL_ID,'') like '%%'");
    EXPECT_EQ(s(BatchChargeListSql("L'1", true, "S1")),
        "SELECT * FROM VIW_T_L_CLIENT_BATCH_CHARGE WHERE ISNULL(T_L_CLIENTLEVEL_ID,'') like '%L''1%' and "
        "T_L_SHOP_ID='S1' ");
}

// Twenty members M1..M20 (cards 8001..8020) of level L1 at shop S1; the catalogue knows
// PRO_USR_BATCH_CHARGE with its four parameters.
class BatchChargeTest : public MembersTest
{
protected:
    BatchChargeTest()
    {
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        session.sql.on("select * from T_L_CLIENTLEVEL")
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"L1", "金卡"}, {"L2", "银卡"}});
        QList<QList<platform::Value>> rows;
        // Card numbers are padded to two digits: i = 1 gives M1 with 8001, i = 20 gives M20 with
        // 8020.
        for (int i = 1; i <= 20; ++i)
            rows.append({QString("M%1").arg(i), 0, QString("80%1").arg(i, 2, 10, QChar('0')), QString("会员%1").arg(i),
                "L1", "S1"});
        const QList<platform::FieldDef> fields {{"ID", FieldType::String}, {"SEL", FieldType::Integer},
            {"CODE", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_CLIENTLEVEL_ID", FieldType::String},
            {"T_L_SHOP_ID", FieldType::String}};
        session.sql.on(BatchChargeListSql("", false, "")).rows(fields, rows);
        session.sql.on(BatchChargeListSql("", true, "S1")).rows(fields, rows.mid(0, 5));
        session.sql.on("select * from VIW_TBL_SYS_SQL")
            .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
                {{"PRO_USR_BATCH_CHARGE", "P", ""}});
        session.sql.on("EXEC PRO_SYS_GetProcInfo 'PRO_USR_BATCH_CHARGE'")
            .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::String}},
                {{"@PAYTYPE", "nvarchar"}, {"@AMT", "int"}, {"@REMARK", "nvarchar"}, {"@T_L_CLIENT_ID", "nvarchar"}});
        // The catalogue is read from the two answers above, so they have to be scripted before
        // this call.
        QString error;
        EXPECT_TRUE(LoadSysSQLCatalog(error)) << qPrintable(error);
        // The general answer, a charge that succeeds; a test that wants a refusal or a lost call
        // scripts a narrower pattern for one member.
        session.sql.onPattern("^exec PRO_USR_BATCH_CHARGE")
            .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}}, {{0, ""}});
        // Drops the catalogue's own reads, so the tests see just what the form sends.
        session.sql.clearTexts();
    }
    // If the form has already gone, the QPointer is null and the delete does nothing.
    ~BatchChargeTest() override { delete form.data(); }

    TfrmF_BatchCharge *open()
    {
        form = new TfrmF_BatchCharge;
        form->setReleasedByCaller(true);
        form->show();
        QApplication::setActiveWindow(form);
        // The focus checks need an active window, so wait for it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    void fill(const QString &payType, const QString &amount)
    {
        form->cbxPAYTYPE->setCurrentText(payType);
        form->edtAMT->setFocus();
        // Typing replaces the selected old amount instead of adding to it.
        form->edtAMT->selectAll();
        if (amount.isEmpty())
            form->edtAMT->clear();
        else
            TypeText(form->edtAMT, amount);
    }
    QStringList calls() const
    {
        return session.sql.plainTexts().filter(QRegularExpression("^exec PRO_USR_BATCH_CHARGE"));
    }

    QPointer<TfrmF_BatchCharge> form;
};

// The cases go one step further at a time, which pins the order of the checks: payment type,
// amount, then ticked members. An amount of 0 is refused like an empty one.
TEST_F(BatchChargeTest, RefusalsInTheirOrder)
{
    open();
    struct Case
    {
        QString payType;
        QString amount;
        bool tick;
        const char *message;
        const char *focus;
    };
    const Case cases[] = {
        {"", "", false, "请选择支付方式！", "cbxPAYTYPE"},
        {"现金", "", false, "请输入正确的充值金额！", "edtAMT"},
        {"现金", "0", false, "请输入正确的充值金额！", "edtAMT"},
        {"现金", "50", false, "未选中任何会员！", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        fill(c.payType, c.amount);
        form->btnOK->click();
        EXPECT_EQ(s(boxes.last().text), c.message);
        if (c.focus) {
            EXPECT_EQ(s(QApplication::focusWidget()->objectName()), c.focus);
        }
    }
    // A search alone ticks nobody, as the rows come with SEL 0.
    form->btnFind->click();
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "未选中任何会员！");
    EXPECT_TRUE(calls().isEmpty());
}

// M10 is refused by the procedure; M12's call fails on the way (the server may have
// charged him): he is counted and named apart, never as not charged.
TEST_F(BatchChargeTest, TwentyTickedOneRefusedOneUnknownEighteenCharged)
{
    session.sql.onPattern("^exec PRO_USR_BATCH_CHARGE.*'M10'")
        .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}},
            {{1, QStringLiteral("该会员卡已挂失！")}});
    session.sql.onPattern("^exec PRO_USR_BATCH_CHARGE.*'M12'").error("Communication link failure");
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    open();
    form->btnFind->click();
    ASSERT_EQ(form->pData->qry->recordCount(), 20);
    form->btnSelAll->click();
    fill("现金", "50");
    form->edtREMARK->setText("店庆'赠送");
    boxes.clear();
    form->btnOK->click();
    const QStringList sent = calls();
    // The refusal of M10 and the failure of M12 do not stop the run: the members after them are
    // still charged.
    ASSERT_EQ(sent.size(), 20);
    for (int i = 0; i < 20; ++i) {
        // The quotes around the ID keep M1 from matching the calls for M10 to M19.
        EXPECT_TRUE(sent[i].contains(QString("'M%1'").arg(i + 1))) << s(sent[i]);
        EXPECT_TRUE(sent[i].contains("'现金'")) << s(sent[i]);
        EXPECT_TRUE(sent[i].contains("50")) << s(sent[i]);
        EXPECT_TRUE(sent[i].contains("'店庆''赠送'")) << s(sent[i]);
    }
    const auto &m = boxes.messages();
    // Six boxes: the question, M10's refusal, three errors and the summary.
    ASSERT_EQ(m.size(), 6);
    EXPECT_EQ(s(m[0].text),
        "充值信息为 会员数：[20]，充值方式：[现金]，充值金额：[50]，合计充值金额：[1000] 确定执行充值操作？");
    EXPECT_EQ(s(m[1].text), "该会员卡已挂失！");
    EXPECT_EQ(m[1].kind, MessageKind::Warning);
    // Each member not charged, or not known to be, is followed by the run's failure box.
    for (int i : {2, 3, 4}) {
        EXPECT_EQ(s(m[i].text), "数据读取失败，请联系管理员！");
        EXPECT_EQ(m[i].kind, MessageKind::Error);
    }
    EXPECT_EQ(s(m[5].text),
        "操作完成！\r\n成功充值会员数：18，未能充值会员数：1，未能确认是否充值会员数：1\r\n"
        "未能充值的会员卡号：8010\r\n未能确认是否充值的会员卡号：8012");
    // The list is read again: the ticks are gone.
    EXPECT_EQ(session.sql.plainTexts().count(BatchChargeListSql("", false, "")), 2);
    EXPECT_EQ(form->proCharge->maximum(), 20);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(BatchChargeTest, AUserOfOneShopSeesOnlyItsMembersWithoutShopRights)
{
    open();
    form->btnFind->click();
    EXPECT_EQ(form->pData->qry->recordCount(), 5);
    // UserID -1 lifts the shop limit, and the same search goes from 5 rows to 20.
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    form->btnFind->click();
    EXPECT_EQ(form->pData->qry->recordCount(), 20);
    // Entry 2 is L2, the second level, so one entry stands before the levels.
    form->cbxTYPE->setCurrentIndex(2);
    form->btnFind->click();
    EXPECT_TRUE(session.sql.plainTexts().contains(BatchChargeListSql("L2", false, "")));
}

// A shop-rights probe without an answer lists no one, rather than the operator's own shop's
// members as though they were the whole level; the next search probes again.
TEST_F(BatchChargeTest, AShopRightsProbeWithoutAnAnswerListsNoOne)
{
    open();
    form->btnFind->click();
    ASSERT_EQ(form->pData->qry->recordCount(), 5);
    const QString probe = "select 1 from [sysobjects] where name='FUN_GETSHOPPRI'";
    ForgetProbes(); // as a new link would
    session.sql.on(probe).error("连接中断").times(1);
    boxes.clear();
    form->btnFind->click();
    EXPECT_EQ(form->pData->qry->recordCount(), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(s(boxes.last().text), "数据读取失败，请联系管理员！");
    form->btnSelAll->click();
    fill("现金", "50");
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "未选中任何会员！");
    EXPECT_TRUE(calls().isEmpty());

    // The probe now finds the function, so the list is no longer cut down to the shop, though the
    // user is the same.
    session.sql.on(probe).rows({{"X", FieldType::Integer}}, {{1}});
    form->btnFind->click();
    EXPECT_EQ(form->pData->qry->recordCount(), 20) << "the shop rights decide";
}

} // namespace

// The largest amount for 101 members: the question's total is the true figure, not one
// wrapped at 64 bits ("[-91311383164862339]"); answered No, nothing is charged.
TEST_F(BatchChargeTest, TheTotalOfTheLargestAmountForManyMembersIsTheTrueFigure)
{
    QList<QList<platform::Value>> rows;
    for (int i = 1; i <= 101; ++i)
        rows.append(
            {QString("M%1").arg(i), 0, QString("8%1").arg(i, 3, 10, QChar('0')), QString("会员%1").arg(i), "L1", "S1"});
    session.sql.on(BatchChargeListSql("", false, ""))
        .rows({{"ID", FieldType::String}, {"SEL", FieldType::Integer}, {"CODE", FieldType::String},
                  {"NAME", FieldType::WideString}, {"T_L_CLIENTLEVEL_ID", FieldType::String},
                  {"T_L_SHOP_ID", FieldType::String}},
            rows);
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    open();
    form->btnFind->click();
    ASSERT_EQ(form->pData->qry->recordCount(), 101);
    form->btnSelAll->click();
    // In hundredths one amount is 92233720368547700. A hundred of them still fit in 64 signed bits
    // (9223372036854770000), but 101 make 9315605757223317700, above the limit of
    // 9223372036854775807, so the total cannot be a plain 64-bit product.
    fill("现金", "922337203685477");
    boxes.clear();
    boxes.script({platform::MessageButton::No});
    form->btnOK->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(s(boxes.last().text),
        "充值信息为 会员数：[101]，充值方式：[现金]，充值金额：[922337203685477]，合计充值金额：[93156057572233177] "
        "确定执行充值操作？");
    EXPECT_TRUE(calls().isEmpty());
}
