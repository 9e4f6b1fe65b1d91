/*
 * Checks the adjustment and transfer of member balances, from the typed figures to the procedure
 * call. The first tests take the call texts and the arithmetic alone; the others drive real forms
 * through a shared fixture. A form test scripts the SQL answers, opens the form, types into its
 * boxes, clicks OK and then compares the message boxes with the SQL sent. An answer has to be
 * scripted before the step that reads it, which for the member and the goods is the opening of the
 * form. Refusals are proved by the absence of a save call as well as by their message.
 */
#include "controls/NumberEdit.h"
#include "members/AdjustmentRow.h"
#include "members/BalanceChangeText.h"
#include "members/F_AmtChange.h"
#include "members/F_JCChange.h"
#include "members/F_JFChange.h"
#include "members/F_MoveAmt.h"
#include "members/F_MoveJF.h"
#include "tests/members/CardOpsFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// The bill IDs are new every time: the texts are compared with them as <ID>.
TEST(BalanceChangeTextTest, EachProcedureTakesItsArgumentsInItsOwnOrder)
{
    // The remark holds a quote so that each expected text also shows it doubled, as 'O''Neil'.
    const BalanceBill bill {"B1", "C1", "S1", "U1", "O'Neil"};
    struct Case
    {
        const char *why;
        QString text;
        const char *expected;
    };
    // Money is passed in whole fen and written in yuan without trailing zeros: 35079 becomes
    // 350.79 and 1250 becomes 12.5. Points and uses are written unchanged. Change and result are
    // both plain numbers, so a swap would still look like a valid call; comparing the full text
    // catches it.
    const Case cases[] = {
        {"stored value: current, result, change", AmtChangeExecText(bill, 10000, 7000, -3000),
            "exec PRO_SAVECHANGEAMT 'B1','C1','S1','U1',100,70,-30,'O''Neil'"},
        {"fen stay exact", AmtChangeExecText(bill, 35050, 35079, 29),
            "exec PRO_SAVECHANGEAMT 'B1','C1','S1','U1',350.5,350.79,0.29,'O''Neil'"},
        {"points: current, change, result", JFChangeExecText(bill, 50, -50, 0),
            "exec PRO_SAVECHANGEJF 'B1','C1','S1','U1',50,-50,0,'O''Neil'"},
        {"count uses: the good before the member", JCChangeExecText(bill, "G1", 3, 5, 2),
            "exec PRO_SAVECHANGEJC 'B1','G1','C1','S1','U1',3,5,2,'O''Neil'"},
        {"stored-value transfer", MoveAmtExecText(bill, 1250, "C2"),
            "exec PRO_SAVEMOVEAMT 'B1','C1','S1','U1',12.5,'C2','O''Neil'"},
        {"points transfer", MoveJFExecText(bill, 30, "C2"),
            "exec PRO_SAVEMOVEJF 'B1','C1','S1','U1',30,'C2','O''Neil'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(c.text), c.expected) << c.why;
}

TEST(AdjustmentFiguresTest, ChangeAndResultFollowEachOther)
{
    AdjustmentFigures money(AdjustmentFigures::Money);
    // The current figure is the fixed base of both directions: 10000 - 3000 gives the result 7000,
    // and a result of 15000 gives the change 15000 - 10000 = 5000.
    money.setCurrent(10000);
    EXPECT_TRUE(money.setChange(-3000));
    EXPECT_EQ(money.result(), 7000);
    EXPECT_TRUE(money.setResult(15000));
    EXPECT_EQ(money.change(), 5000);
    // False means that the figure already had this value, whether it was set directly or worked
    // out from the other one, so nothing else needs updating.
    EXPECT_FALSE(money.setResult(15000));
    EXPECT_FALSE(money.setChange(5000));
    // A card read brings a new current figure: the change typed stays.
    money.setCurrent(2000);
    // The result is worked out again from the kept change: 2000 + 5000 = 7000.
    EXPECT_EQ(money.result(), 7000);
    EXPECT_EQ(money.parse("12.345"), 1234); // half a fen to the even neighbour
    // Text that is no number counts as 0 and raises no error, so a caller cannot tell it from a
    // typed 0.
    EXPECT_EQ(money.parse("abc"), 0);
    // Whole figures have no factor of 100: "-60" stays -60, where Money would make it -6000.
    AdjustmentFigures points(AdjustmentFigures::Whole);
    EXPECT_EQ(points.parse("-60"), -60);
    EXPECT_EQ(s(points.text(-60)), "-60");
}

// Base of the five form fixtures below. Inherited members are reached through this-> because the
// base class depends on Form, and unqualified names are not looked up there. The transfer helpers
// use edtIN, lblInfo and targetId(), yet the adjustment fixtures still compile, since a template's
// member function is instantiated only when it is used.
template <class Form> class BalanceFormTest : public CardOpsTest<Form>
{
protected:
    BalanceFormTest(const char *presetKey, const char *operationCode)
        : CardOpsTest<Form>(presetKey, operationCode)
    { }
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        // Selecting everything first makes the typed text replace the old figure instead of being
        // inserted into it.
        box->selectAll();
        TypeText(box, text);
    }
    QStringList execs(const char *procedure) const
    {
        // The bill ID differs on every run, so it is masked as <ID>, quotes included, which lets
        // the rest of the call be compared as a whole.
        QStringList texts;
        for (const QString &t : this->sentMatching(QStringLiteral("^exec ") + QLatin1String(procedure)))
            texts << withoutIds(t);
        return texts;
    }
    QStringList logs() const { return this->sentMatching("T_L_LOG"); }

    // Transfers: the target's code typed, then the code box loses the focus.
    void target(const QString &code)
    {
        type(this->form->edtIN, code);
        this->form->edtREMARK->setFocus();
    }
    // The code box may find the member himself under another spelling ("8001 " with a
    // blank): the member found is refused as the code is. After a card read that found no
    // member the balance line shows nothing of the member before.
    void refusesTheMemberHimselfAndForgetsHim(const char *info)
    {
        using platform::FieldType;
        // The answer is "c1" while the form's own member is "C1", and the code has a trailing
        // blank. Neither the code nor the ID is therefore an exact match, and the refusal has to
        // compare the ID without letter case.
        this->session.sql.on(TransferTargetSql("8001 "))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"c1", "王小明"}});
        this->open();
        EXPECT_EQ(s(this->form->lblInfo->text()), info);
        target("8001 ");
        EXPECT_EQ(s(this->form->targetId()), "c1");
        // 10 is a valid amount for money and for points, so the refusal that follows can only
        // concern the target.
        type(this->form->edtAmount, "10");
        this->form->btnOK->click();
        EXPECT_EQ(s(this->boxes.last().text), "转入转出卡号不能相同！");
        // Without this check a missing focus widget would crash the next line instead of failing
        // the test.
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(s(QApplication::focusWidget()->objectName()), "edtIN");
        // The pattern stops before AMT or JF, so it covers the procedures of both transfers.
        EXPECT_TRUE(this->sentMatching("^exec PRO_SAVEMOVE").isEmpty());

        // The dialog now delivers C2, whose row cannot be read. If the form kept C1, the next OK
        // would go on with a member whose card is no longer the one presented.
        this->session.sql.on(MemberRow::selectSql("C2")).error("连接中断");
        this->readCardThroughDialog(this->form->btnReadCard, "8002", "C2");
        EXPECT_EQ(s(this->form->lblInfo->text()), "");
        // Target and amount are still filled in from before, so asking for a card shows that the
        // missing member is checked ahead of them.
        this->form->btnOK->click();
        EXPECT_EQ(s(this->boxes.last().text), "请先读卡！");
        EXPECT_TRUE(this->sentMatching("^exec PRO_SAVEMOVE").isEmpty());
    }
};

class AmtChangeTest : public BalanceFormTest<TfrmF_AmtChange>
{
protected:
    AmtChangeTest()
        : BalanceFormTest("ChangeAmtClientID", "AMTCHANGE")
    {
        // An empty MSG means that the check lets the operation pass; any text in it is a refusal,
        // as the first case of RefusalsSendNothing shows.
        session.sql.on("EXEC PRO_CHECKCARD '8001','AMTCHANGE'").rows({{"MSG", FieldType::WideString}}, {{QString()}});
    }
};

TEST_F(AmtChangeTest, TypedChangeOrResultGoesToTheProcedureInItsOrder)
{
    open();
    EXPECT_EQ(s(form->windowTitle()), "会员余额调整");
    EXPECT_EQ(s(form->edtNOWAMT->text()), "350.5");
    EXPECT_TRUE(form->edtNOWAMT->isReadOnly());
    // The box typed last decides and the other one follows: 350.5 - 30 = 320.5, then 400 - 350.5 =
    // 49.5, and finally -20 - 350.5 = -370.5, which is the pair the procedure receives.
    type(form->edtCHANGEAMT, "-30");
    EXPECT_EQ(s(form->edtLASTAMT->text()), "320.5");
    type(form->edtLASTAMT, "400");
    EXPECT_EQ(s(form->edtCHANGEAMT->text()), "49.5");
    type(form->edtLASTAMT, "-20"); // a balance below 0 is the procedure's to judge
    form->edtREMARK->setText("补录'旧卡");
    form->btnOK->click();
    EXPECT_EQ(sentMatching("^EXEC PRO_CHECKCARD '").size(), 1);
    EXPECT_EQ(execs("PRO_SAVECHANGEAMT"),
        QStringList {"exec PRO_SAVECHANGEAMT <ID>,'C1','S1','0001',350.5,-20,-370.5,'补录''旧卡'"});
    ASSERT_GE(boxes.count(), 2);
    // No answer is scripted for this question, and the save goes on; a test that wants a refusal
    // has to script Cancel.
    EXPECT_EQ(s(boxes.messages()[0].text), "确定执行余额调整操作？");
    EXPECT_EQ(s(boxes.last().text), "恭喜，会员余额调整成功！");
    EXPECT_TRUE(sentLike("insert into T_L_LOG"));
    EXPECT_EQ(logs().size(), 1);
    EXPECT_TRUE(logs().first().contains("用户进行了[会员余额调整]操作，会员卡号为：[8001]")) << s(logs().first());
    EXPECT_EQ(form->result(), mrOk);
    // The preset member is used up, so a later opening does not start with him by accident.
    EXPECT_TRUE(Params->GetString("ChangeAmtClientID").isEmpty());
}

TEST_F(AmtChangeTest, RefusalsSendNothing)
{
    struct Case
    {
        const char *why;
        std::function<void()> setUp;
        // Compared with the last box shown. In the cancelled case that is the question itself,
        // because nothing may follow it.
        const char *message;
    };
    const Case cases[] = {
        {"the card check refuses",
            [this] {
                session.sql.on("EXEC PRO_CHECKCARD '8001','AMTCHANGE'")
                    .rows({{"MSG", FieldType::WideString}}, {{QStringLiteral("该卡已挂失！")}});
            },
            "该卡已挂失！"},
        {"the operator cancels the question", [this] { boxes.script({MessageButton::Cancel}); },
            "确定执行余额调整操作？"},
        {"the procedure fails", [this] { session.sql.onPattern("^exec PRO_SAVECHANGEAMT").error("余额不足").times(1); },
            "会员余额调整失败，请联系管理员！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        // Puts the passing check back, since the first case replaces it with a refusal. It has to
        // run before setUp, or it would overwrite the answer the case has just scripted.
        session.sql.on("EXEC PRO_CHECKCARD '8001','AMTCHANGE'").rows({{"MSG", FieldType::WideString}}, {{QString()}});
        c.setUp();
        open();
        type(form->edtCHANGEAMT, "10");
        form->btnOK->click();
        EXPECT_EQ(s(boxes.last().text), c.message);
        EXPECT_FALSE(sentLike("insert into T_L_LOG"));
        // The form stays open after a refusal, so the operator's entries are not lost.
        EXPECT_TRUE(form->isVisible());
        close();
    }
}

TEST_F(AmtChangeTest, FailedCardCheckIsReportedAndTheAdjustmentGoesOn)
{
    // A check that cannot run is treated differently from one that answers with a refusal: the
    // error is reported and the save still follows.
    session.sql.on("EXEC PRO_CHECKCARD '8001','AMTCHANGE'").error("连接中断");
    open();
    type(form->edtCHANGEAMT, "10");
    form->btnOK->click();
    // At least three boxes are expected: the read error, the question and the message about the
    // outcome.
    ASSERT_GE(boxes.count(), 3);
    EXPECT_EQ(s(boxes.messages()[0].text), "数据读取失败，请联系管理员！");
    EXPECT_EQ(boxes.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(execs("PRO_SAVECHANGEAMT").size(), 1);
}

TEST_F(AmtChangeTest, NoMemberAsksForACard)
{
    // This must be set before open(), because opening without a member brings up a modal dialog
    // and open() would not return until it is closed.
    RunOnNextModal([](QWidget *dialog) { dialog->close(); });
    open(false);
    EXPECT_EQ(s(form->edtNOWAMT->text()), "0");
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "请先读卡！");
    EXPECT_TRUE(sentMatching("^exec").isEmpty());
}

class JFChangeTest : public BalanceFormTest<TfrmF_JFChange>
{
protected:
    JFChangeTest()
        : BalanceFormTest("ChangeJFClientID", "JFCHANGE")
    { }
};

TEST_F(JFChangeTest, PointsNeverFallBelowZeroAndTheNoticesFollowTheSave)
{
    // A cloud account whose WeChat notice of points adjustments is set up.
    AppInfo->Insert("bYun", 1);
    AppInfo->Insert("AccountID", "A1");
    // Only the selects are checked here, so nothing has to answer at the address given.
    session.sql.on("select * from [VI_DAZUDID].dbo.[FUN_T_L_WEIXIN_MSG]('A1') where TYPE='JFTZ'")
        .rows({{"ADDRESS", FieldType::String}}, {{"http://127.0.0.1:9/wx"}});
    open();
    EXPECT_EQ(s(form->edtNOWJF->text()), "120");
    EXPECT_EQ(form->grpClient->objectName(), "grpClient");
    // 120 - 121 = -1 is shown as typed and refused only at OK. The money adjustment differs: there
    // a negative result is sent on to the procedure.
    type(form->edtCHANGEJF, "-121");
    EXPECT_EQ(s(form->edtLASTJF->text()), "-1");
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "调整后积分不能小于0！");
    EXPECT_TRUE(sentMatching("^exec PRO_SAVECHANGEJF").isEmpty());
    // 120 - 120 = 0 is the lowest result allowed, so this tests the limit itself.
    type(form->edtCHANGEJF, "-120");
    form->btnOK->click();
    EXPECT_EQ(execs("PRO_SAVECHANGEJF"), QStringList {"exec PRO_SAVECHANGEJF <ID>,'C1','S1','0001',120,-120,0,''"});
    // The points adjustment saves without this check, although the money and count adjustments ask
    // for it.
    EXPECT_TRUE(sentMatching("^EXEC PRO_CHECKCARD ").isEmpty());
    EXPECT_EQ(s(boxes.last().text), "恭喜，会员积分调整成功！");
    // Star, brackets and parentheses are escaped because the text is a regular expression. It ends
    // at "ID=" since the bill ID after it is new each time.
    const QStringList notice
        = sentMatching("^select \\* from \\[VIW_PRINT_CHARGEJF\\] where ISNULL\\(OPENID,''\\)<>'' and ID=");
    EXPECT_EQ(notice.size(), 1);
    EXPECT_EQ(form->result(), mrOk);
}

class JCChangeTest : public BalanceFormTest<TfrmF_JCChange>
{
protected:
    JCChangeTest()
        : BalanceFormTest("ChangeAmtClientID", "JCCHANGE")
    {
        // G2 has an empty code, so its entry in the list is the bare name, without a pair of empty
        // brackets.
        session.sql.on("select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0")
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
                {{"G1", "X01", "洗车"}, {"G2", "", "打蜡"}});
        // G1 has 3 uses. G2 answers with columns but no row, which means no balance and shows as
        // 0; a failed read is a separate case with its own test.
        session.sql.on(JCLastSql("C1", "G1")).rows({{"TIMES", FieldType::Float}}, {{3.0}});
        session.sql.on(JCLastSql("C1", "G2")).rows({{"TIMES", FieldType::Float}});
        session.sql.on("EXEC PRO_CHECKCARD '8001','JCCHANGE'").rows({{"MSG", FieldType::WideString}}, {{QString()}});
    }
};

TEST_F(JCChangeTest, CurrentUsesFollowTheChosenGood)
{
    open();
    ASSERT_EQ(form->cbxGoods->count(), 2);
    EXPECT_EQ(s(form->cbxGoods->itemText(0)), "[X01]洗车");
    EXPECT_EQ(s(form->cbxGoods->itemText(1)), "打蜡");
    EXPECT_EQ(s(form->edtNOWTIMES->text()), "3");
    type(form->edtCHANGETIMES, "2");
    EXPECT_EQ(s(form->edtLASTTIMES->text()), "5");
    form->btnOK->click();
    EXPECT_EQ(execs("PRO_SAVECHANGEJC"), QStringList {"exec PRO_SAVECHANGEJC <ID>,'G1','C1','S1','0001',3,5,2,''"});
    EXPECT_EQ(s(boxes.last().text), "恭喜，会员计次商品余额调整成功！");
    close();

    // A good the member has no balance of shows 0 uses.
    open();
    form->cbxGoods->setCurrentIndex(1);
    EXPECT_EQ(s(form->edtNOWTIMES->text()), "0");
}

// Uses that could not be read are not 0: they show blank, and so does the change measured
// from them, the adjustment is refused rather than saved over a figure never read, and a
// later read that works lets it go on.
TEST_F(JCChangeTest, UsesThatCouldNotBeReadRefuseTheAdjustment)
{
    // The error answers one read only. After that the 3 uses scripted by the constructor apply
    // again, and the second half of the test relies on this.
    session.sql.on(JCLastSql("C1", "G1")).error("Communication link failure").times(1);
    open();
    EXPECT_EQ(s(form->edtNOWTIMES->text()), "");
    // Had the unread figure been taken as 0, typing 5 here would produce a change of 5.
    type(form->edtLASTTIMES, "5");
    EXPECT_EQ(s(form->edtNOWTIMES->text()), "");
    EXPECT_EQ(s(form->edtCHANGETIMES->text()), "");
    // Cleared so that the count below covers the click alone, whatever the opening has shown.
    boxes.clear();
    form->btnOK->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(s(boxes.last().text), "数据读取失败，请联系管理员！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(s(boxes.last().caption), "错误");
    EXPECT_TRUE(sentMatching("^exec PRO_SAVECHANGEJC").isEmpty());
    EXPECT_TRUE(sentMatching("^EXEC PRO_CHECKCARDID").isEmpty());

    // Selecting the index that is already current emits no change signal in Qt, so the way round
    // through the second good is needed to make the form read G1 again.
    form->cbxGoods->setCurrentIndex(1);
    form->cbxGoods->setCurrentIndex(0);
    EXPECT_EQ(s(form->edtNOWTIMES->text()), "3");
    type(form->edtCHANGETIMES, "2");
    form->btnOK->click();
    EXPECT_EQ(execs("PRO_SAVECHANGEJC"), QStringList {"exec PRO_SAVECHANGEJC <ID>,'G1','C1','S1','0001',3,5,2,''"});
}

TEST_F(JCChangeTest, NoCountGoodIsRefused)
{
    // Replaces the constructor's two goods with an empty list, which leaves the box without a
    // current good.
    session.sql.on("select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0")
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}});
    open();
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "请选择计次商品！");
    EXPECT_TRUE(sentMatching("^EXEC PRO_CHECKCARDID").isEmpty());
}

class MoveAmtTest : public BalanceFormTest<TfrmF_MoveAmt>
{
protected:
    MoveAmtTest()
        : BalanceFormTest("MoveAmtClientID", "MOVEAMT")
    {
        // Three kinds of target are scripted: another member under 8002, the form's own member
        // under 8001, and an empty result for 9999.
        session.sql.on(TransferTargetSql("8002"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"C2", "李四"}});
        session.sql.on(TransferTargetSql("8001"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"C1", "王小明"}});
        session.sql.on(TransferTargetSql("9999")).rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}});
    }
};

TEST_F(MoveAmtTest, RefusesBeforeAnythingIsSent)
{
    open();
    EXPECT_EQ(s(form->lblInfo->text()), "当前会员余额：350.5元");
    // Each row breaks one rule and satisfies the others, and names the box that must get the focus
    // for the correction. An empty amount and 0 are refused alike.
    const struct
    {
        const char *code;
        const char *amount;
        const char *message;
        const char *focus;
    } cases[] = {
        {"8001", "10", "转入转出卡号不能相同！", "edtIN"},
        {"9999", "10", "转入卡号不存在！", "edtIN"},
        {"8002", "0", "转入金额不正确！", "edtINAMT"},
        {"8002", "", "转入金额不正确！", "edtINAMT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        target(QString::fromLatin1(c.code));
        // An empty amount is not typed below, so without clearing the box it would keep the figure
        // of the previous case.
        form->edtINAMT->clear();
        if (*c.amount)
            type(form->edtINAMT, QString::fromLatin1(c.amount));
        form->btnOK->click();
        EXPECT_EQ(s(boxes.last().text), c.message);
        EXPECT_EQ(s(QApplication::focusWidget()->objectName()), c.focus);
    }
    EXPECT_TRUE(sentMatching("^exec PRO_SAVEMOVEAMT").isEmpty());
    EXPECT_TRUE(sentMatching("^EXEC PRO_CHECKCARDID").isEmpty());
}

TEST_F(MoveAmtTest, OwnCodeInLowerCaseIsRefused)
{
    // The own code needs letters for this test, so the member row is scripted again with VIP01 in
    // place of the numeric code.
    session.sql.on(MemberRow::selectSql("C1"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                  {"AMT", FieldType::Float}},
            {{"C1", "VIP01", "王小明", 10.0}});
    session.sql.on(TransferTargetSql("vip01"))
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"C1", "王小明"}});
    open();
    target("vip01");
    type(form->edtINAMT, "5");
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "转入转出卡号不能相同！");
}

TEST_F(MoveAmtTest, MovesToTheMemberWhoseCodeTheBoxShows)
{
    open();
    target("8002");
    EXPECT_EQ(s(form->edtINNAME->text()), "李四");
    type(form->edtINAMT, "12.5");
    form->edtREMARK->setText("转给'家人");
    // The code is changed and OK reached by the keyboard while the code box has the focus.
    type(form->edtIN, "9999");
    // click() does not move the focus, so the code box never reports leaving it. The form has to
    // look the target up again at OK, or the money would go to 李四 while the box shows 9999.
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "转入卡号不存在！");
    // The same path with a valid code; amount and remark must have survived the refusal, as the
    // call below contains both.
    type(form->edtIN, "8002");
    form->btnOK->click();
    EXPECT_EQ(
        execs("PRO_SAVEMOVEAMT"), QStringList {"exec PRO_SAVEMOVEAMT <ID>,'C1','S1','0001',12.5,'C2','转给''家人'"});
    EXPECT_EQ(s(boxes.last().text), "恭喜，会员储值转账成功！");
    EXPECT_EQ(form->result(), mrOk);
}

TEST_F(MoveAmtTest, TheMemberHimselfUnderAnotherSpellingIsRefused)
{
    refusesTheMemberHimselfAndForgetsHim("当前会员余额：350.5元");
}

class MoveJFTest : public BalanceFormTest<TfrmF_MoveJF>
{
protected:
    MoveJFTest()
        : BalanceFormTest("MoveJFClientID", "MOVEAMT")
    {
        session.sql.on(TransferTargetSql("8002"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"C2", "李四"}});
    }
};

TEST_F(MoveJFTest, MovesWholePoints)
{
    open();
    EXPECT_EQ(s(form->lblInfo->text()), "当前会员积分：120");
    // The code box keeps the focus and the amount is still empty. The amount message therefore
    // shows that the target was found at OK.
    type(form->edtIN, "8002");
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "转入积分不正确！");
    type(form->edtINJF, "30");
    form->btnOK->click();
    // Points are sent as typed, 30 for 30, with no conversion to or from fen.
    EXPECT_EQ(execs("PRO_SAVEMOVEJF"), QStringList {"exec PRO_SAVEMOVEJF <ID>,'C1','S1','0001',30,'C2',''"});
    EXPECT_EQ(s(boxes.last().text), "恭喜，会员积分转账成功！");
}

TEST_F(MoveJFTest, TheMemberHimselfUnderAnotherSpellingIsRefused)
{
    refusesTheMemberHimselfAndForgetsHim("当前会员积分：120");
}

} // namespace
