/*
 * Tests the coupon types and their sending at three depths: the rule functions alone, the forms on
 * the SQL double, and the sender over a real link that loses or delays answers. A send takes the
 * ticked members one by one through the limit rule, the code function, the insert and the SMS, and
 * ends in a box that sums up the run. The double lets the rule added last answer first, so general
 * answers are registered before the special ones that override them. Answers to message boxes have
 * to be scripted before the click that raises them. Params carries the chosen type into a form,
 * and AccOpt holds the SMS options.
 */
#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "payments/CouponRules.h"
#include "payments/F_CouponList.h"
#include "payments/F_SendCoupon.h"
#include "payments/F_T_L_COUPON_TYPE.h"
#include "payments/PaymentsForms.h"
#include "platform/FormRegistry.h"
#include "platform/GbkCodec.h"
#include "tests/support/CutOffCall.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/TestText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using platform::FieldType;
using platform::MessageButton;
using platform::Value;

namespace {

// Values that pass every check, so a case that spoils one of them shows that check alone. The
// dates and the day count are left unset because Forever does not need them.
CouponTypeValues GoodType()
{
    CouponTypeValues v;
    v.name = QStringLiteral("五元券");
    v.amt = 5;
    v.qty = 10000000;
    v.amtLimit = 50;
    v.validity = CouponValidity::Forever;
    v.msg = QStringLiteral("券号{券号}，{有效期}");
    return v;
}

// ---- texts and checks without a window -------------------------------------------

TEST(CouponRulesTest, TypeChecksInTheirOrderWithTheirControls)
{
    // The control is the name of the form's field that the message belongs to; both are empty when
    // the values pass. The minimum spend has its limit at the amount itself: with an amount of 5,
    // a minimum of 4 is refused and 5 passes.
    const struct
    {
        const char *name;
        std::function<void(CouponTypeValues &)> change;
        const char *message;
        const char *control;
    } cases[] = {
        {"blank name", [](CouponTypeValues &v) { v.name = " "; }, "请输入电子券名称！", "edtNAME"},
        {"no amount", [](CouponTypeValues &v) { v.amt = 0; }, "请输入电子券金额！", "edtAMT"},
        {"no quantity", [](CouponTypeValues &v) { v.qty = 0; }, "请输入预发数量！", "edtQTY"},
        {"no validity", [](CouponTypeValues &v) { v.validity = CouponValidity::None; }, "请选择到期日期！", "rdb1"},
        {"range without start",
            [](CouponTypeValues &v) {
                // The mode is switched and one date filled, so the other date is the one reported
                // as missing.
                v.validity = CouponValidity::DateRange;
                v.endDate = QDate(2026, 12, 31);
            },
            "请输入开始日期！", "edtBEGINDATE"},
        {"range without end",
            [](CouponTypeValues &v) {
                v.validity = CouponValidity::DateRange;
                v.beginDate = QDate(2026, 1, 1);
            },
            "请输入结束日期！", "edtENDDATE"},
        {"no days", [](CouponTypeValues &v) { v.validity = CouponValidity::DaysFromIssue; },
            "下发日期天数控制必须大于0！", "edtINCDAY"},
        {"minimum below the amount", [](CouponTypeValues &v) { v.amtLimit = 4; }, "最低消费额必须大于券金额！",
            "edtAMTLIMIT"},
        {"minimum equal to the amount passes", [](CouponTypeValues &v) { v.amtLimit = 5; }, "", ""},
        {"blank text", [](CouponTypeValues &v) { v.msg = "\n"; }, "请输入发送内容！", "mmoMSG"},
    };
    for (const auto &c : cases) {
        // Starts from good values again, or one case's damage would carry over into the next.
        CouponTypeValues v = GoodType();
        c.change(v);
        const CouponTypeCheck check = CheckCouponType(v);
        EXPECT_EQ(s(check.message), c.message) << c.name;
        EXPECT_EQ(s(check.control), c.control) << c.name;
    }
}

TEST(CouponRulesTest, StatementsTakeWholeNumbersUpAndDatesOnlyInTheirMode)
{
    CouponTypeValues v = GoodType();
    v.name = QStringLiteral("O'券");
    v.amt = 5;
    // Fractions go up to the next whole number: 1.2 is written as 2.
    v.dayGetLimit = 1.2;
    v.validity = CouponValidity::DateRange;
    v.beginDate = QDate(2026, 3, 1);
    v.endDate = QDate(2026, 3, 31);
    // Left over from another mode on purpose. The update in range mode has to write INCDAY=0 and
    // not this 9.
    v.incDay = 9;
    // Quotes are doubled in the name and in the ID, O'券 to O''券 and C'1 to C''1. TIMELIMIT carries
    // the mode: 2 for a range here, 3 for days in the insert below, 1 for a type that stays valid.
    EXPECT_EQ(s(CouponTypeUpdateSQL(v, "C'1")),
        "update T_L_COUPON_TYPE set NAME='O''券',QTY=10000000,DAYGETLIMIT=2,DAYUSELIMIT=0,AMTLIMIT=50,TIMELIMIT=2,"
        "BEGINDATE='2026-03-01',ENDDATE='2026-03-31',INCDAY=0,GETLIMIT=0,MSG='券号{券号}，{有效期}',AMT=5 where "
        "ID='C''1'");
    // The same values, with both dates still set. Now the 9 days are written and the dates become
    // NULL, so the mode alone decides which of them count.
    v.validity = CouponValidity::DaysFromIssue;
    EXPECT_EQ(s(CouponTypeInsertSQL(v, "0001")),
        "insert into T_L_COUPON_TYPE(NAME, QTY, DAYGETLIMIT, DAYUSELIMIT, AMTLIMIT, TIMELIMIT, BEGINDATE, ENDDATE, "
        "INCDAY, GETLIMIT, CREATEUSER, MSG, AMT) values('O''券',10000000,2,0,50,3,NULL,NULL,9,0,'0001','券号{券号}，{"
        "有效期}',5)");
}

TEST(CouponRulesTest, SmsTextReplacesEveryPlaceholderExactlyAsWritten)
{
    // Both places of {有效期} are filled. { 券号} has a blank after the brace, is therefore no
    // placeholder, and stays as it was typed.
    EXPECT_EQ(s(CouponSmsText("券{券号}，{有效期}，再次：{有效期}，{ 券号}", "A1", "永久有效")),
        "券A1，永久有效，再次：永久有效，{ 券号}");
    // The arguments are coupons issued, SMS sent, SMS failed and the cards left without a coupon.
    // The third line appears when there are such cards and counts them itself: K1 and K2 give 2.
    EXPECT_EQ(s(CouponSendResultText(3, 2, 1, {})), "成功发送电子券3张！\r\n短信发送2条成功，失败1条！");
    EXPECT_EQ(s(CouponSendResultText(0, 0, 0, {"K1", "K2"})),
        "成功发送电子券0张！\r\n短信发送0条成功，失败0条！\r\n2位会员的电子券未能生成（读取失败或未取得券号），卡号：K1"
        "、K2");
}

// ---- the forms on the SQL double ----------------------------------------------------

class CouponTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPaymentsForms();
        DictionaryFixture::setDictionaryNames(AppInfo);
        DictionaryFixture::load(session.sql);
        const auto fields = DictionaryFixture::TextFields(
            {"ID", "NAME", "MSG", "TIMELIMIT", "SENDCOUNT", "USECOUNT", "AMT", "AMTLIMIT", "CREATEDATE"});
        // The list's statement, newest first: record 0 is C2 and record 1 is C1. The sender's
        // statement below has them the other way round, and the tests' row numbers rest on this
        // order.
        sql()
            .on("select * from VIW_T_L_COUPON_TYPE order by CREATEDATE desc")
            .rows(fields,
                {{"C2", "十元券", "券{券号}", "2026-01-01至2026-12-31", "3", "1", "10", "100", "2026-02-01"},
                    {"C1", "五元券", "您的券号{券号}，{有效期}", "永久有效", "7", "2", "5", "50", "2026-01-01"}});
        sql()
            .on("select * from VIW_T_L_COUPON_TYPE")
            .rows(fields,
                {{"C1", "五元券", "您的券号{券号}，{有效期}", "永久有效", "7", "2", "5", "50", "2026-01-01"},
                    {"C2", "十元券", "券{券号}", "2026-01-01至2026-12-31", "3", "1", "10", "100", "2026-02-01"}});
        sql()
            .on("select ID,NAME from T_L_COUPON_TYPE")
            .rows(DictionaryFixture::TextFields({"ID", "NAME"}), {{"C1", "五元券"}, {"C2", "十元券"}});
        // Drops the statements sent while loading, so that a test sees its own.
        sql().clearTexts();
    }
    void TearDown() override
    {
        // A step still waiting for a window that did not open must not run on a window of the next
        // test.
        CancelModalWatchers();
        // The options are global, so COUPONSMS and the SMS account would otherwise reach the tests
        // that follow.
        AccOpt->Clear();
    }
    SqlDouble &sql() { return session.sql; }
    // Finds statements by how they begin. Leading blanks are allowed because the coupon insert
    // starts with one. A batch that begins with SET XACT_ABORT, such as the type's delete, is not
    // found here and is checked through plainTexts.
    QStringList writes() const
    {
        return session.sql.plainTexts().filter(QRegularExpression("^\\s*(insert|update|delete|INSERT)"));
    }

    DirectSession session;
    MessageRecorder boxes;
};

// Two presses of OK on the same values: the first finds the name taken and writes nothing, the
// second finds it free and inserts.
TEST_F(CouponTest, NewTypeIsCheckedForItsNameAndInserted)
{
    auto form = std::make_unique<TfrmF_T_L_COUPON_TYPE>();
    EXPECT_EQ(s(form->windowTitle()), "制作电子券");
    EXPECT_TRUE(form->rdb1->isChecked());
    // The quantity is not offered to the user, but its 10000000 is still written by the insert
    // below.
    EXPECT_TRUE(form->edtQTY->isHidden());
    EXPECT_EQ(form->edtQTY->value().toDouble(), 10000000.0);
    EXPECT_EQ(
        s(form->mmoMSG->toPlainText()), "尊敬的会员:恭喜您获得电子抵用券1张，券号{券号}，{有效期}。详情咨询电话：");
    // Validity modes enable their own boxes and clear the others.
    form->rdb3->setChecked(true);
    EXPECT_TRUE(form->edtINCDAY->isEnabled());
    EXPECT_FALSE(form->edtBEGINDATE->isEnabled());
    // The 30 is entered so that the switch to rdb2 has something to clear. A value left in a
    // disabled box would be invisible to the user.
    form->edtINCDAY->setValue(Value(30));
    form->rdb2->setChecked(true);
    EXPECT_FALSE(form->edtINCDAY->value().hasValue());
    EXPECT_TRUE(form->edtENDDATE->isEnabled());
    form->rdb1->setChecked(true);

    form->edtNAME->setText("五元券");
    form->edtAMT->setValue(Value(5));
    // Equal to the amount, the lowest minimum spend that passes.
    form->edtAMTLIMIT->setValue(Value(5));
    // A row means that the name is in use.
    sql().on("select 1 from T_L_COUPON_TYPE where NAME='五元券'").rows({{"X", FieldType::Integer}}, {{1}});
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "该电子券名称已存在！");
    EXPECT_TRUE(writes().isEmpty());

    // The same select, now answered without a row. Being added later it replaces the answer above.
    sql().on("select 1 from T_L_COUPON_TYPE where NAME='五元券'").rows({{"X", FieldType::Integer}});
    form->btnOK->click();
    // One statement in all, so the refused press left none. The type that stays valid is written
    // as TIMELIMIT 1 with NULL dates and 0 days.
    EXPECT_EQ(writes(),
        QStringList {"insert into T_L_COUPON_TYPE(NAME, QTY, DAYGETLIMIT, DAYUSELIMIT, AMTLIMIT, TIMELIMIT, BEGINDATE, "
                     "ENDDATE, INCDAY, GETLIMIT, CREATEUSER, MSG, AMT) values('五元券',10000000,0,0,5,1,NULL,NULL,0,0,"
                     "'0001','尊敬的会员:恭喜您获得电子抵用券1张，券号{券号}，{有效期}。详情咨询电话：',5)"});
    EXPECT_EQ(s(boxes.last().text), "电子券创建成功！");
    EXPECT_EQ(form->result(), int(mrOk));
}

// An edited type may keep its own name, and its quantity may not fall below what has been issued.
// The loaded row has 100 against 120 issued, so the first OK is refused.
TEST_F(CouponTest, EditedTypeKeepsItsNameAndNoFewerThanIssued)
{
    sql()
        .on("select * from T_L_COUPON_TYPE where ID='C2'")
        .rows({{"ID", FieldType::WideString}, {"NAME", FieldType::WideString}, {"AMT", FieldType::Float},
                  {"QTY", FieldType::Float}, {"DAYGETLIMIT", FieldType::Float}, {"DAYUSELIMIT", FieldType::Float},
                  {"GETLIMIT", FieldType::Float}, {"AMTLIMIT", FieldType::Float}, {"TIMELIMIT", FieldType::Integer},
                  {"BEGINDATE", FieldType::DateTime}, {"ENDDATE", FieldType::DateTime}, {"INCDAY", FieldType::Float},
                  {"MSG", FieldType::WideString}},
            {{"C2", "十元券", 10.0, 100.0, 1.0, 1.0, 3.0, 100.0, 2, QDateTime(QDate(2026, 1, 1), QTime()),
                QDateTime(QDate(2026, 12, 31), QTime()), Value::null(), "券{券号}"}});
    sql()
        .on("select SENDCOUNT from VIW_T_L_COUPON_TYPE where ID='C2'")
        .rows({{"SENDCOUNT", FieldType::Integer}}, {{120}});
    // The form takes the type to edit from Params when it is created, so this has to come first.
    Params->Insert("SelID", "C2");
    // Shown, as the list opens it: a confirmed window frees itself.
    QPointer<TfrmF_T_L_COUPON_TYPE> form = new TfrmF_T_L_COUPON_TYPE;
    form->show();
    EXPECT_EQ(s(form->edtNAME->text()), "十元券");
    // TIMELIMIT 2 in the row selects the date range.
    EXPECT_TRUE(form->rdb2->isChecked());
    EXPECT_EQ(form->edtENDDATE->value().toDate(), QDate(2026, 12, 31));
    form->btnOK->click();
    // The type's own row is left out of the search; otherwise the unchanged name would count as
    // taken.
    EXPECT_TRUE(sql().plainTexts().contains("select 1 from T_L_COUPON_TYPE where NAME='十元券' AND ID<>'C2'"));
    EXPECT_EQ(s(boxes.last().text), "当前数量不能小于已发数量，已发数量：120！");
    EXPECT_TRUE(writes().isEmpty());

    // Exactly the number issued, which is the lowest quantity accepted.
    form->edtQTY->setValue(Value(120));
    form->btnOK->click();
    ASSERT_EQ(writes().size(), 1);
    // INCDAY was NULL in the row and is written back as 0.
    EXPECT_EQ(s(writes()[0]),
        "update T_L_COUPON_TYPE set NAME='十元券',QTY=120,DAYGETLIMIT=1,DAYUSELIMIT=1,AMTLIMIT=100,TIMELIMIT=2,"
        "BEGINDATE='2026-01-01',ENDDATE='2026-12-31',INCDAY=0,GETLIMIT=3,MSG='券{券号}',AMT=10 where ID='C2'");
    EXPECT_EQ(s(boxes.last().text), "电子券修改成功！");
    EXPECT_EQ(s(Params->GetString("SelID")), "") << "closing forgets the type";
}

TEST_F(CouponTest, ListCountsEnablesStopsDeletesAndSendsTheFocusedType)
{
    TfrmF_CouponList list;
    list.show();
    EXPECT_EQ(s(list.windowTitle()), "电子券管理");
    ASSERT_EQ(list.pData->qry->recordCount(), 2);
    // C1, the second row of the list's answer.
    list.pData->qry->setRecNo(1);

    sql().clearTexts();
    // The question is answered with Cancel first, to show that nothing is written without consent.
    boxes.script({MessageButton::Cancel});
    list.btnStop->click();
    EXPECT_EQ(s(boxes.last().text), "确定要停用电子券[五元券]");
    EXPECT_TRUE(writes().isEmpty());
    boxes.script({MessageButton::Ok});
    list.btnStop->click();
    boxes.script({MessageButton::Ok});
    // The stop has read the list again, so the row is focused anew before the start.
    list.pData->qry->setRecNo(1);
    list.btnStart->click();
    EXPECT_EQ(writes(),
        QStringList({"update T_L_COUPON_TYPE SET ISSTOP=1 where ID='C1'",
            "update T_L_COUPON_TYPE SET ISSTOP=0 where ID='C1'"}));
    EXPECT_EQ(s(boxes.last().text), "操作成功！");
    // One reload for the stop and one for the start. The cancelled stop caused none.
    EXPECT_EQ(sql().plainTexts().count("select * from VIW_T_L_COUPON_TYPE order by CREATEDATE desc"), 2);

    // Deleting takes the coupons issued of the type with it, in one transaction: the second
    // statement removes every coupon left without a type, of this type or of any gone before.
    sql().clearTexts();
    // C2 this time, the first row.
    list.pData->qry->setRecNo(0);
    boxes.script({MessageButton::Ok});
    list.btnDelete->click();
    // The last box reports the deletion, so the question with the warning caption is the one
    // before it.
    EXPECT_EQ(boxes.messages()[boxes.count() - 2].caption, "警告");
    // Both deletes come back as a single text, which shows that they went to the server in one
    // batch.
    EXPECT_EQ(sql().plainTexts().filter("delete from"),
        QStringList {"SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_COUPON_TYPE where ID='C2'; delete from T_L_COUPON "
                     "where T_L_COUPON_TYPE_ID not in (select ID from T_L_COUPON_TYPE); COMMIT"});
    EXPECT_EQ(s(boxes.last().text), "电子券删除成功！");
    EXPECT_EQ(sql().plainTexts().count("select * from VIW_T_L_COUPON_TYPE order by CREATEDATE desc"), 1);
    // The coupons' delete fails: the batch undoes the type's delete and the list stays as it was.
    sql().clearTexts();
    // Matches the second delete in the batch: the first one reads T_L_COUPON_TYPE where, so it
    // does not contain this text.
    sql().onPattern("delete from T_L_COUPON where").error("锁请求超时");
    boxes.script({MessageButton::Ok});
    list.btnDelete->click();
    EXPECT_EQ(s(boxes.last().text), "数据读取失败，请联系管理员！");
    EXPECT_EQ(sql().plainTexts().count("select * from VIW_T_L_COUPON_TYPE order by CREATEDATE desc"), 0);

    // New and edit open the type form; the list is not reloaded after them.
    QStringList seen;
    for (QToolButton *b : {list.btnNew, list.btnEdit}) {
        // Set anew for each button, as one step serves one window.
        RunOnNextModal([&seen](QWidget *d) {
            seen << static_cast<TfrmF_T_L_COUPON_TYPE *>(d)->SelID;
            d->close();
        });
        // C1 is focused for both buttons. New must still open without an ID, while Edit passes C1,
        // so seen ends as an empty text and C1.
        list.pData->qry->setRecNo(1);
        sql().clearTexts();
        b->click();
        EXPECT_TRUE(sql().plainTexts().filter("VIW_T_L_COUPON_TYPE order by").isEmpty());
    }
    EXPECT_EQ(seen, QStringList({"", "C1"}));

    // Send: the sender opens with the type chosen.
    QString chosen;
    RunOnNextModal([&chosen](QWidget *d) {
        auto *send = qobject_cast<TfrmF_SendCoupon *>(d);
        ASSERT_TRUE(send);
        chosen = send->cbxCoupon->currentText();
        // SENDCOUNT and USECOUNT of C1's row, read by the sender with its own statement.
        EXPECT_EQ(s(send->lblInfo2->text()), "已发：7，已用：2");
        EXPECT_EQ(s(send->lblInfo1->text()), "券金额：5，最低消费额：50，时间：永久有效");
        d->close();
    });
    list.pData->qry->setRecNo(1);
    list.btnSend->click();
    EXPECT_EQ(s(chosen), "五元券");
    // Params outlives the sender, so a type left here would be preselected when it is next opened
    // from the menu.
    EXPECT_EQ(s(Params->GetString("CouponID")), "");

    // Export and style need their rights.
    sql()
        .on("select * from T_L_PRI where PRI='VIW_T_L_COUPON_TYPE_EXPORT'")
        .rows({{"PRI", FieldType::String}}, {{"x"}});
    // With the T_L_PRI row registered above, the export is refused.
    list.btnExport->click();
    EXPECT_EQ(s(boxes.last().text), "您无权限执行此操作！");
}

// Adds the SMS side and the members. An HTTP peer takes the messages in place of the SMS service,
// and the peer's requests show what was sent and in what order.
class CouponSendTest : public CouponTest
{
protected:
    void SetUp() override
    {
        CouponTest::SetUp();
        // The sender's SMS address points to the peer, so the messages stay inside the test.
        session.dir.writeFile(QStringLiteral("Config.ini"),
            ("[MsgConfig]\r\nSendMsgURL=" + peer.url(QStringLiteral("/tx/")) + "\r\n").toLatin1());
        AccOpt->Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop1"));
        AccOpt->Insert(QStringLiteral("SmsPassword"), QStringLiteral("pw"));
        AccOpt->Insert(QStringLiteral("COUPONSMS"), 1);
        // The answer 100 counts as a message sent, as the totals in the closing box show.
        peer.setDefaultAnswer(HttpPeerAnswer::text("100"));
        // Six members, five ticked: M2 is refused by the type's rule, M4's code select fails.
        QList<QList<Value>> rows;
        // The values follow the field list below, beginning with SEL. M1 to M5 get 1; M6 gets 0
        // and is listed but not ticked, so it must be left out of every send.
        for (int i = 1; i <= 6; ++i)
            rows.append({i == 6 ? 0 : 1, QStringLiteral("M%1").arg(i), QStringLiteral("K%1").arg(i),
                QStringLiteral("会员%1").arg(i), QStringLiteral("1380000000%1").arg(i), "S1"});
        sql()
            .onPattern("^select \\* from VIW_T_L_CLIENT_SMS ")
            .rows({{"SEL", FieldType::Integer}, {"ID", FieldType::WideString}, {"CODE", FieldType::WideString},
                      {"NAME", FieldType::WideString}, {"MOBILE", FieldType::WideString},
                      {"T_L_SHOP_ID", FieldType::WideString}},
                rows);
        // 0 lets the member have a coupon. The bracket in the pattern keeps it off
        // FUN_GETCOUPONCODE, whose name begins the same way.
        sql().onPattern("^select dbo.FUN_GETCOUPON\\(").rows({{"R", FieldType::Integer}}, {{0}});
        // Added after the general rule, so it wins for M2, and the 1 refuses him.
        sql().on("select dbo.FUN_GETCOUPON('C1','M2')").rows({{"R", FieldType::Integer}}, {{1}});
    }
    QStringList smsTexts() const
    {
        QStringList out;
        for (const HttpPeerRequest &r : peer.requests())
            for (const auto &p : r.params)
                if (p.first == "content")
                    out << platform::FromGbk(p.second);
        // Texts in the order the peer received them, decoded from GBK, the encoding in which the
        // sender passes them.
        return out;
    }
    HttpPeer peer;
};

TEST_F(CouponSendTest, FiveTickedOneRefusedOneWithoutCodeGivesThreeCouponsAndTheFailureLine)
{
    Params->Insert("CouponID", "C1");
    TfrmF_SendCoupon form;
    form.show();
    EXPECT_EQ(s(form.cbxCoupon->currentText()), "五元券");
    // The type's text with its placeholders still in it; they are filled for each member during
    // the send.
    EXPECT_EQ(s(form.SmsContent), "您的券号{券号}，{有效期}");
    form.members.btnFind->click();
    ASSERT_EQ(form.pData->qry->recordCount(), 6);

    // The codes in the order asked (the rule added last answers first): M1 Q1, M3 Q3, M4 none, M5 Q5.
    sql().clearTexts();
    // Four codes serve five ticked members, since M2 is refused by the rule before a code is asked
    // for him. times(1) uses each answer up, so the next request falls to the one registered
    // before it.
    sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{"Q5"}}).times(1);
    sql().on("SELECT DBO.FUN_GETCOUPONCODE()").error("连接中断").times(1);
    sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{"Q3"}}).times(1);
    sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{"Q1"}}).times(1);
    boxes.script({MessageButton::Ok});
    form.btnOK->click();
    EXPECT_EQ(s(boxes.messages()[0].text), "即将发送券名称为[五元券]，发送条数为：5，确认发送？");
    EXPECT_EQ(writes().filter("T_L_COUPON(").size(), 3);
    // The first insert is M1's, with the first code given out.
    EXPECT_EQ(writes().filter("T_L_COUPON(")[0],
        " INSERT INTO T_L_COUPON(T_L_COUPON_TYPE_ID,CODE,ISSEND,T_L_CLIENT_ID) values('C1','Q1',1,'M1') ");
    EXPECT_EQ(smsTexts(), QStringList({"您的券号Q1，永久有效", "您的券号Q3，永久有效", "您的券号Q5，永久有效"}));
    EXPECT_EQ(writes().filter("T_L_SMSLOG").size(), 3);
    // M4 is counted by his card number, K4. M2 is not mentioned: a refusal by the type's rule is
    // an expected outcome, not a failure.
    EXPECT_EQ(s(boxes.last().text),
        "成功发送电子券3张！\r\n短信发送3条成功，失败0条！\r\n1位会员的电子券未能生成（读取失败或未取得券号），卡号：K"
        "4");
    // The rule is asked once for each of the five ticked members and not for M6. The bracket keeps
    // the requests for codes out of the count.
    EXPECT_EQ(sql().plainTexts().filter("FUN_GETCOUPON(").size(), 5);
    // After the run the form can be used again and its progress bar is back at the start.
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.pro1->value(), 0);
}

} // namespace

namespace {

// After a run with failures only the members who got no coupon stay ticked, so that
// sending again issues no second coupon (and SMS) to a member already served.
TEST_F(CouponSendTest, SendingAgainReachesOnlyTheMembersWhoGotNone)
{
    // M1 and M5 get one; M2 is refused by the rule, M3's row is refused, M4's code select fails.
    sql().onPattern("INSERT INTO T_L_COUPON\\(.*'M3'\\)").error("重复的券号").times(1);
    // Registered from last to first: M1 gets Q1, M3 Q3, M4 the error and M5 Q5. M3's insert is
    // refused once, so his Q3 is not stored.
    sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{"Q5"}}).times(1);
    sql().on("SELECT DBO.FUN_GETCOUPONCODE()").error("连接中断").times(1);
    sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{"Q3"}}).times(1);
    sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{"Q1"}}).times(1);
    // Returns the cards of the rows still ticked, so the results read K2 and K3 where the
    // statements have M2 and M3.
    const auto ticked = [](TfrmF_SendCoupon *form) {
        platform::MemDataSet *ds = form->pData->qry;
        QStringList cards;
        for (int row = 0; row < ds->recordCount(); ++row)
            if (ds->valueAt(row, ds->findField("SEL")).toInt() == 1)
                cards << ds->valueAt(row, ds->findField("CODE")).toString();
        return cards;
    };
    Params->Insert("CouponID", "C1");
    QStringList afterFirst, afterSecond, secondChecks, secondInserts;
    // Both sends take place inside this step, on the same open window. The ticks live in its data
    // set, and a new window would read the members afresh.
    RunOnNextModal([&](QWidget *d) {
        auto *form = qobject_cast<TfrmF_SendCoupon *>(d);
        ASSERT_TRUE(form);
        form->members.btnFind->click();
        boxes.script({MessageButton::Ok});
        form->btnOK->click();
        // Taken before the second send, which changes the ticks.
        afterFirst = ticked(form);
        sql().clearTexts();
        peer.clearRequests();
        // The single answers are used up by now. This one serves any number of requests, so M4
        // gets a code on the second run.
        sql().onPattern("^SELECT DBO.FUN_GETCOUPONCODE\\(\\)").rows({{"C", FieldType::WideString}}, {{"QX"}});
        boxes.script({MessageButton::Ok});
        form->btnOK->click();
        afterSecond = ticked(form);
        secondChecks = sql().plainTexts().filter("FUN_GETCOUPON(");
        secondInserts = writes().filter("T_L_COUPON(");
        d->close();
    });
    ShowModalByName("TfrmF_SendCoupon");
    // K1 and K5 were served and have lost their tick. The refused K2 keeps his, along with the two
    // failures.
    EXPECT_EQ(afterFirst, QStringList({"K2", "K3", "K4"}));
    const QList<platform::MessageRequest> shown = boxes.messages();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const platform::MessageRequest &m) {
        return m.text == QStringLiteral("即将发送券名称为[五元券]，发送条数为：3，确认发送？");
    })) << "the second run asks for the three left";
    // The rule is asked again for the three left and not for M1 or M5.
    EXPECT_EQ(secondChecks,
        QStringList({"select dbo.FUN_GETCOUPON('C1','M2')", "select dbo.FUN_GETCOUPON('C1','M3')",
            "select dbo.FUN_GETCOUPON('C1','M4')"}));
    // The inserts are read by index below, so the count has to hold first.
    ASSERT_EQ(secondInserts.size(), 2);
    EXPECT_TRUE(secondInserts[0].contains("'M3'") && secondInserts[1].contains("'M4'")) << s(secondInserts.join('\n'));
    // The peer was cleared between the runs, so these are the second run's messages, for M3 and
    // M4.
    EXPECT_EQ(smsTexts(), QStringList({"您的券号QX，永久有效", "您的券号QX，永久有效"}));
    EXPECT_EQ(afterSecond, QStringList({"K2"})) << "the rule still refuses M2";
}

// Varies M2's answer from the limit rule while the other four ticked members keep their 0: five
// coupons when he may have one, otherwise four. The fraction matters because 0.5 cut to a whole
// number would be 0 and let him through.
TEST_F(CouponSendTest, OnlyAnAnswerOfExactlyZeroIssuesACoupon)
{
    const struct
    {
        const char *why;
        platform::FieldDef field;
        QList<QList<Value>> answer; // M2's answer of the type's limit rule
        int issued;
    } rows[] = {
        {"0: the member may have one", {"R", FieldType::Integer}, {{0}}, 5},
        {"NULL", {"R", FieldType::Integer}, {{Value::null()}}, 4},
        {"no row", {"R", FieldType::Integer}, {}, 4},
        {"2: a limit reached", {"R", FieldType::Integer}, {{2}}, 4},
        {"a fraction is no 0", {"R", FieldType::Float}, {{0.5}}, 4},
    };
    sql().onPattern("^SELECT DBO.FUN_GETCOUPONCODE\\(\\)").rows({{"C", FieldType::WideString}}, {{"QX"}});
    for (const auto &row : rows) {
        // Added last in its round, so it overrides both the fixture's refusal of M2 and the
        // previous round's answer.
        sql().on("select dbo.FUN_GETCOUPON('C1','M2')").rows({row.field}, row.answer);
        Params->Insert("CouponID", "C1");
        TfrmF_SendCoupon form;
        form.show();
        form.members.btnFind->click();
        sql().clearTexts();
        peer.clearRequests();
        boxes.script({MessageButton::Ok});
        form.btnOK->click();
        EXPECT_EQ(writes().filter("T_L_COUPON(").size(), row.issued) << row.why;
        // The insert ends with the member's ID, a bracket and a blank, which picks out the coupon
        // written for M2.
        EXPECT_EQ(writes().filter("'M2') ").size(), row.issued == 5 ? 1 : 0) << row.why;
        EXPECT_EQ(peer.requestCount(), row.issued) << row.why << ": an SMS for each coupon only";
        // arg replaces both places of %1, so the coupons and the SMS must show the same number.
        // The text has no third line, even when M2 was refused.
        EXPECT_EQ(s(boxes.last().text),
            s(QStringLiteral("成功发送电子券%1张！\r\n短信发送%1条成功，失败0条！").arg(row.issued)))
            << row.why << ": a refusal is no failure to report";
    }
}

TEST_F(CouponSendTest, WithoutTheSmsOptionNoSmsGoesAndAFailedInsertIsShownAndSkipped)
{
    // Overrides the 1 from SetUp; the rest of the SMS settings stay in place, so this switch alone
    // keeps the messages back.
    AccOpt->Insert(QStringLiteral("COUPONSMS"), 0);
    sql().onPattern("^SELECT DBO.FUN_GETCOUPONCODE\\(\\)").rows({{"C", FieldType::WideString}}, {{"QX"}});
    sql().onPattern("INSERT INTO T_L_COUPON\\(.*'M3'\\)").error("重复的券号");
    // No type is passed in Params, so the sender opens with nothing chosen.
    TfrmF_SendCoupon form;
    form.show();
    EXPECT_EQ(form.cbxCoupon->currentIndex(), -1);
    EXPECT_EQ(s(form.lblInfo1->text()), "") << "no type chosen shows no type's figures";
    EXPECT_EQ(s(form.lblInfo2->text()), "");
    // OK checks the type first and the members after it: this press stops at the missing type, the
    // next one at the empty list.
    form.btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "请选择优惠券类别！");
    form.cbxCoupon->setCurrentIndex(0);
    form.btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "没有待发送会员信息！");
    form.members.btnFind->click();
    boxes.script({MessageButton::Ok});
    form.btnOK->click();
    EXPECT_EQ(peer.requestCount(), 0);
    const QList<platform::MessageRequest> shown = boxes.messages();
    ASSERT_GE(shown.size(), 2);
    // The box for M3's insert comes up during the run, just before the closing one.
    EXPECT_EQ(s(shown[shown.size() - 2].text), "保存券号失败，原因是：重复的券号");
    // Three coupons for M1, M4 and M5. M2 was refused, and M3 did get a code, so he is not counted
    // among those for whom none was generated; his own box has reported him.
    EXPECT_EQ(s(shown.last().text), "成功发送电子券3张！\r\n短信发送0条成功，失败0条！");
}

} // namespace

namespace {

// A code function that answers NULL or an empty text has made no code: nothing is issued
// for that member, no SMS goes, and the member is counted as not generated.
TEST_F(CouponSendTest, ANullOrEmptyCodeIssuesNoCoupon)
{
    // NULL, an empty text and blanks must have the same effect, so a code is looked at without its
    // surrounding blanks.
    const struct
    {
        const char *why;
        Value code;
    } rows[] = {
        {"NULL", Value::null()},
        {"empty", QString()},
        {"blanks", QStringLiteral("  ")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        Params->Insert("CouponID", "C1");
        TfrmF_SendCoupon form;
        form.show();
        form.members.btnFind->click();
        sql().clearTexts();
        peer.clearRequests();
        // M1 Q1, M3 without a code, M4 Q4, M5 Q5 (the rule added last answers first).
        sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{"Q5"}}).times(1);
        sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{"Q4"}}).times(1);
        // The second request for a code is M3's, as M2 is refused before one is made.
        sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{row.code}}).times(1);
        sql().on("SELECT DBO.FUN_GETCOUPONCODE()").rows({{"C", FieldType::WideString}}, {{"Q1"}}).times(1);
        boxes.script({MessageButton::Ok});
        form.btnOK->click();
        const QStringList inserts = writes().filter("T_L_COUPON(");
        EXPECT_EQ(inserts.size(), 3);
        EXPECT_TRUE(inserts.filter("'M3'").isEmpty()) << s(inserts.join('\n'));
        // An empty code would stand in the insert as two quotes between commas.
        EXPECT_TRUE(inserts.filter(",'',").isEmpty()) << s(inserts.join('\n'));
        EXPECT_EQ(smsTexts(), QStringList({"您的券号Q1，永久有效", "您的券号Q4，永久有效", "您的券号Q5，永久有效"}));
        // M3's card is named in all three cases, the same way as a member whose code could not be
        // read.
        EXPECT_EQ(s(boxes.last().text),
            "成功发送电子券3张！\r\n短信发送3条成功，失败0条！\r\n1位会员的电子券未能生成（读取失败或未取得券号），卡号"
            "："
            "K3");
    }
}

} // namespace

namespace {

// The coupon rows sent over a link that loses the answer of M3's insert after the server
// stored it, on the TDS peer through the real FreeTDS driver and on the application-server
// peer. Every code is QX, so M3's second row would carry the same text as his first.
class CouponLostAnswerTest : public CouponSendTest, public ::testing::WithParamInterface<Route>
{
protected:
    void SetUp() override
    {
        // Leaves before the base SetUp when the route cannot be opened here. The test is then
        // reported as skipped, not failed.
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        CouponSendTest::SetUp();
        QString error;
        // From here the forms' statements travel over the link and its relay, and are still
        // answered by the same SQL double.
        ASSERT_TRUE(link.open(GetParam(), sql(), &error)) << qPrintable(error);
        sql().onPattern("^SELECT DBO.FUN_GETCOUPONCODE\\(\\)").rows({{"C", FieldType::WideString}}, {{"QX"}});
        sql().clearTexts();
    }
    void TearDown() override
    {
        CouponSendTest::TearDown();
        // TearDown also runs after a SetUp that was skipped or failed, so there may be no
        // connection. It is closed here while link still exists, since members are destroyed after
        // TearDown.
        if (SQLConn)
            SQLConn->close();
    }
    QStringList ticked(TfrmF_SendCoupon &form) const
    {
        platform::MemDataSet *ds = form.pData->qry;
        QStringList cards;
        for (int row = 0; row < ds->recordCount(); ++row)
            if (ds->valueAt(row, ds->findField("SEL")).toInt() == 1)
                cards << ds->valueAt(row, ds->findField("CODE")).toString();
        return cards;
    }
    // Counts the inserts that reached the server, including one whose answer was lost on the way
    // back.
    QStringList rowsFor(const char *client) const
    {
        return writes().filter(QStringLiteral("T_L_COUPON(")).filter(QLatin1String(client));
    }
    // Sends to the ticked members and answers the question; the closing box's text.
    QString send(TfrmF_SendCoupon &form)
    {
        boxes.script({MessageButton::Ok});
        form.btnOK->click();
        return boxes.last().text;
    }
    // Looks for the code together with the member. The sender must have kept the code of the lost
    // insert, as asking for a new one could not find that row.
    static QString lookUp()
    {
        return QStringLiteral("select 1 from T_L_COUPON where CODE='QX' and T_L_CLIENT_ID='M3'");
    }

    RelayedConnection link;
};

// M3's row stored, its answer lost: no box of a failed save, M3 named as not known and left
// ticked; the next send looks his row up before anything else goes to him.
TEST_P(CouponLostAnswerTest, ALostRowIsLookedUpBeforeTheMemberIsSentAnother)
{
    const struct
    {
        const char *name;
        bool onePerMember; // the type's rule refuses M3 once he holds one
        int stored; // the look-up's rows: 1 stored, 0 not stored, -1 the look-up fails
        QStringList tickedAfter;
        int rowsOfM3; // inserts for M3 in the second send
        QString result;
    } rows[] = {
        {"stored, many per member", false, 1, {"K2"}, 0, "成功发送电子券1张！\r\n短信发送1条成功，失败0条！"},
        {"stored, one per member", true, 1, {"K2"}, 0, "成功发送电子券1张！\r\n短信发送1条成功，失败0条！"},
        {"not stored", false, 0, {"K2"}, 1, "成功发送电子券1张！\r\n短信发送1条成功，失败0条！"},
        {"look-up fails", false, -1, {"K2", "K3"}, 0,
            "成功发送电子券0张！\r\n短信发送0条成功，失败0条！\r\n发券结果未知：K3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TfrmF_SendCoupon form;
        form.show();
        form.cbxCoupon->setCurrentIndex(0);
        form.members.btnFind->click();
        const int resets = link.relay().resets();
        // The end of M3's insert, ISSEND and his ID, so the link is cut after this statement and
        // not after another member's.
        link.relay().resetAfter(",1,'M3')");
        const QString first = send(form);
        // The relay's count goes on from round to round, so the difference is what shows that this
        // round lost one answer.
        EXPECT_EQ(link.relay().resets(), resets + 1);
        ASSERT_EQ(rowsFor("'M3'").size(), 1) << "the server has his row";
        // The run goes on after the lost answer: M1, M4 and M5 are served. M3 is counted neither
        // as issued nor as failed.
        EXPECT_EQ(s(first), "成功发送电子券3张！\r\n短信发送3条成功，失败0条！\r\n发券结果未知：K3");
        for (const platform::MessageRequest &m : boxes.messages())
            EXPECT_FALSE(m.text.startsWith(QStringLiteral("保存券号失败"))) << s(m.text);
        EXPECT_EQ(ticked(form), QStringList({"K2", "K3"}));

        // With one coupon per member, the row already stored would make the rule refuse M3.
        // Looking his row up first recognises him as served, and he still gets the SMS he missed.
        if (row.onePerMember)
            sql().on("select dbo.FUN_GETCOUPON('C1','M3')").rows({{"R", FieldType::Integer}}, {{1}});
        // Three outcomes for the second send: a row found counts as his coupon without an insert,
        // no row leads to one new insert, and a failed look-up leaves him unknown and ticked.
        if (row.stored < 0)
            sql().on(lookUp()).error(QStringLiteral("事务死锁")).times(1);
        else
            sql().on(lookUp()).rows(
                {{"X", FieldType::Integer}}, row.stored ? QList<QList<Value>> {{1}} : QList<QList<Value>> {});
        sql().clearTexts();
        peer.clearRequests();
        boxes.clear();
        const QString second = send(form);
        const QStringList texts = sql().plainTexts();
        EXPECT_TRUE(texts.contains(lookUp()));
        EXPECT_EQ(rowsFor("'M3'").size(), row.rowsOfM3);
        // The rule is needed when a new coupon is to be issued, which here is the case where no
        // row was found.
        if (row.rowsOfM3 == 0) {
            EXPECT_FALSE(texts.contains(QStringLiteral("select dbo.FUN_GETCOUPON('C1','M3')")))
                << "a stored or unknown coupon asks the rule nothing";
        }
        EXPECT_EQ(s(second), s(row.result));
        // No SMS while his coupon is unknown, for a message about a coupon that may not exist
        // could not be taken back.
        EXPECT_EQ(smsTexts().size(), row.stored < 0 ? 0 : 1) << "his SMS, once";
        EXPECT_EQ(ticked(form), row.tickedAfter);
        form.close();
        sql().clearTexts();
        // Puts the fixture's rules back for the next round. The general one now stands above M2's
        // old refusal, so that has to be added again after it.
        sql().onPattern("^select dbo.FUN_GETCOUPON\\(").rows({{"R", FieldType::Integer}}, {{0}});
        sql().on("select dbo.FUN_GETCOUPON('C1','M2')").rows({{"R", FieldType::Integer}}, {{1}});
        peer.clearRequests();
        boxes.clear();
    }
}

// A row the server refused is not in doubt: the box as before, and the next send asks the
// rule again without a look-up.
TEST_P(CouponLostAnswerTest, ARefusedRowShowsItsBoxAndIsNotLookedUp)
{
    // Refused once with a real answer from the server, so the sender knows that no row was stored.
    sql().onPattern("INSERT INTO T_L_COUPON\\(.*'M3'\\)").error("重复的券号").times(1);
    TfrmF_SendCoupon form;
    form.show();
    form.cbxCoupon->setCurrentIndex(0);
    form.members.btnFind->click();
    send(form);
    EXPECT_TRUE(std::any_of(boxes.messages().cbegin(), boxes.messages().cend(), [](const platform::MessageRequest &m) {
        return m.text == QStringLiteral("保存券号失败，原因是：重复的券号");
    }));
    sql().clearTexts();
    send(form);
    EXPECT_FALSE(sql().plainTexts().contains(lookUp()));
    // The refusal is used up, so the second send inserts M3's row and takes his tick away. M2
    // alone stays ticked.
    EXPECT_EQ(rowsFor("'M3'").size(), 1);
    EXPECT_EQ(ticked(form), QStringList({"K2"}));
}

// The coupon windows' reads cut off at the command time-out by a server that is alive but slow on
// them: the box that shows the database's text says in Chinese how long the database was waited for,
// and ErrorLog.txt keeps the driver's words.
TEST_P(CouponLostAnswerTest, ACutOffReadSaysTheDatabaseDidNotAnswerInChinese)
{
    const struct
    {
        const char *why;
        const char *words; // of the select cut off
        const char *formClass;
        std::function<void(QWidget *)> act; // after the window is shown; none: its showing reads
    } rows[] = {
        {"the coupon list's load", "from VIW_T_L_COUPON_TYPE order by", "TfrmF_CouponList", {}},
        {"the coupon sender's member query", "from VIW_T_L_CLIENT_SMS", "TfrmF_SendCoupon",
            [](QWidget *w) { static_cast<TfrmF_SendCoupon *>(w)->members.btnFind->click(); }},
        {"the coupon type's name check", "from T_L_COUPON_TYPE where NAME=", "TfrmF_T_L_COUPON_TYPE",
            [](QWidget *w) {
                // The form checks its fields before it asks the database, so they are filled with
                // values that pass; otherwise OK would stop before the select that is to be held.
                auto *form = static_cast<TfrmF_T_L_COUPON_TYPE *>(w);
                form->edtNAME->setText(QStringLiteral("五元券"));
                form->edtAMT->setValue(Value(5));
                form->edtAMTLIMIT->setValue(Value(5));
                form->btnOK->click();
            }},
    };
    // One second keeps the test short, and the message below names the same figure.
    SQLConn->setCommandTimeout(1);
    const QString shown = QStringLiteral("数据库在1秒内没有应答，请稍后重试。");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        Params->Insert("CouponID", "C1");
        // A window that reads while opening needs the hold before it is created. For the others it
        // is set after showing, so that their opening reads are answered as usual.
        if (!row.act)
            cut_off::holdNext(link, sql(), QString::fromUtf8(row.words));
        boxes.clear();
        // ErrorLog.txt keeps the lines of earlier rounds, so the new one is found by comparing the
        // count.
        const qsizetype logged = cut_off::loggedBeside(session.dir, shown).size();
        std::unique_ptr<QWidget> form(platform::CreateFormByName(QString::fromLatin1(row.formClass), nullptr));
        ASSERT_TRUE(form);
        form->show();
        if (row.act) {
            cut_off::holdNext(link, sql(), QString::fromUtf8(row.words));
            row.act(form.get());
        }
        // The whole list is compared: one box with this text and no second one about the same
        // failure.
        EXPECT_EQ(cut_off::shownTexts(boxes), QStringList {shown});
        EXPECT_EQ(cut_off::englishBoxes(boxes), QStringList());
        const QStringList words = cut_off::loggedBeside(session.dir, shown);
        ASSERT_EQ(words.size(), logged + 1);
        // The driver's words differ between the two routes, so the expected beginning depends on
        // the parameter.
        EXPECT_TRUE(words.last().startsWith(cut_off::driverWords(GetParam()))) << s(words.last());
    }
}

// The coupon types' read at the opening loses its answer: the SMS would have no text. With
// SMS on, OK reads the types again, refuses with the link's text while that read fails too
// (nothing issued, nothing sent), and once it answers sends the coupons with their SMS.
TEST_P(CouponLostAnswerTest, UnreadCouponTypesAreReadAgainBeforeAnSmsGoes)
{
    // The server route asks a select once more on a fresh connection: both answers lost.
    const int lostReads = GetParam() == Route::Tds ? 1 : 2;
    // Matches reads of the view alone. The combo fills from the table T_L_COUPON_TYPE, so its
    // select passes and a type can still be chosen.
    const auto loseTheTypesRead = [&] {
        for (int i = 0; i < lostReads; ++i)
            link.relay().resetAfter("from VIW_T_L_COUPON_TYPE");
    };
    // Every reconnect due at once: the combo's read after the lost ones opens the link again.
    qint64 nowMs = 1000000;
    // The clock jumps by a full spacing each time it is asked, so a reconnect is due without real
    // waiting.
    SQLConn->setMsClock([&nowMs] { return nowMs += platform::SqlConnection::ReconnectSpacingMs; });
    Params->Insert("CouponID", "C1");
    // Before the form is created, as its opening does the read that is to be lost.
    loseTheTypesRead();
    QString error;
    QPointer<TfrmF_SendCoupon> form = qobject_cast<TfrmF_SendCoupon *>(
        platform::CreateFormByName(QStringLiteral("TfrmF_SendCoupon"), nullptr, &error));
    ASSERT_TRUE(form) << s(error);
    form->show();
    // The planned losses are used up at the opening, so the member query further down is not cut.
    EXPECT_EQ(link.relay().resets(), lostReads);
    form->cbxCoupon->setCurrentIndex(0);
    ASSERT_EQ(s(form->cbxCoupon->currentText()), "五元券");
    form->members.btnFind->click();
    ASSERT_EQ(form->pData->qry->recordCount(), 6);
    sql().onPattern("^SELECT DBO.FUN_GETCOUPONCODE\\(\\)").rows({{"C", FieldType::WideString}}, {{"Q1"}});

    // Twice: the second read lost as well, then the types' read answers.
    loseTheTypesRead();
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press == 0 ? "the read again lost" : "the read again answered");
        sql().clearTexts();
        peer.clearRequests();
        boxes.clear();
        boxes.script({MessageButton::Ok});
        form->btnOK->click();
        // The direct route sends the lost read once and the server route twice; when the answer
        // arrives, one read is enough.
        EXPECT_EQ(sql().plainTexts().filter(QStringLiteral("select * from VIW_T_L_COUPON_TYPE")).size(),
            press == 0 ? lostReads : 1)
            << "read again";
        if (press == 0) {
            // The opening's losses and this press's together: 2 on the direct route, 4 on the
            // server route.
            EXPECT_EQ(link.relay().resets(), 2 * lostReads);
            // The link's text is the one box, so the send is refused before the question whether
            // to send is even asked.
            ASSERT_EQ(boxes.count(), 1) << "one box for the press";
            EXPECT_TRUE(LostLinkTexts(GetParam()).contains(boxes.last().text)) << s(boxes.last().text);
            EXPECT_TRUE(writes().isEmpty()) << s(writes().join('\n'));
            EXPECT_TRUE(smsTexts().isEmpty());
            continue;
        }
        EXPECT_EQ(s(boxes.messages().first().text), "即将发送券名称为[五元券]，发送条数为：5，确认发送？");
        // The read that succeeded also fills in the type's figures, which the opening could not
        // show.
        EXPECT_EQ(s(form->lblInfo1->text()), "券金额：5，最低消费额：50，时间：永久有效");
        // Five ticked without M2. M4 gets a code in this test, as the code function answers every
        // request with Q1.
        EXPECT_EQ(writes().filter("T_L_COUPON(").size(), 4);
        EXPECT_EQ(smsTexts(), QStringList(4, QStringLiteral("您的券号Q1，永久有效")));
    }
    delete form.data();
    // The clock refers to the local nowMs, so the connection has to drop it before the test
    // returns.
    SQLConn->setMsClock({});
}

// Runs the TEST_P cases above once for each route, with Tds or AppServer at the end of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Routes, CouponLostAnswerTest, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });

// The member list's select whose connection is reset on the direct route: the box says the
// link is gone, in Chinese, where the driver's own text would say "Unknown error"; ErrorLog.txt
// keeps the driver's text beside it, and the next find lists the members on the link opened again.
TEST_F(CouponSendTest, ABrokenDirectLinkReadsAsOneInChinese)
{
    if (RelayedConnection::unavailable(Route::Tds))
        GTEST_SKIP() << "tdsodbc is not installed";
    // A link of its own, since this fixture works on the double directly and the case concerns a
    // single route.
    RelayedConnection link;
    QString error;
    ASSERT_TRUE(link.open(Route::Tds, sql(), &error)) << error.toStdString();
    Params->Insert("CouponID", "C1");
    TfrmF_SendCoupon form;
    form.show();
    // Set after the form is shown, so the find below is the read that loses its connection.
    link.relay().resetAfter("from VIW_T_L_CLIENT_SMS");
    form.members.btnFind->click();
    EXPECT_EQ(link.relay().resets(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(s(boxes.last().text), "与数据库的连接已断开，请检查网络后重试！");
    // The log is written in GBK, so it is decoded before it is split into lines.
    const QStringList log = platform::FromGbk(session.dir.readFile(QStringLiteral("ErrorLog.txt")))
                                .split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
    const QStringList lines = log.filter(QStringLiteral("\t与数据库的连接已断开，请检查网络后重试！ "));
    ASSERT_EQ(lines.size(), 1) << log.join('\n').toStdString();
    // What follows the Chinese sentence and its blank is the driver's text. Its wording is left
    // open, but it must not be empty.
    EXPECT_FALSE(lines.first().section(QStringLiteral("！ "), 1).trimmed().isEmpty())
        << "the driver's text follows: " << lines.first().toStdString();
    // The same window and button again: the reset was for one answer, and this find has to open
    // the link anew by itself.
    form.members.btnFind->click();
    EXPECT_EQ(form.pData->qry->recordCount(), 6);
}

} // namespace
