#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "members/MembersForms.h"
#include "payments/F_CostCash_Sale.h"
#include "platform/FormRegistry.h"
#include "sales/F_FastCost.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"
#include "tests/support/ColumnProbe.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// Query by which the code under test asks whether a database object exists. A scripted answer with
// a row means it does, an answer without rows means it does not.
QString objectSql(const QString &name)
{
    return QStringLiteral("select 1 from [sysobjects] where name='%1'").arg(name);
}

class FastCostTest : public ::testing::Test
{
protected:
    // Scripts the path on which the sale succeeds: a known member, a card check with an empty MSG,
    // and a checkout that pays the whole amount by card. A test that needs another outcome
    // replaces an answer or the checkout afterwards.
    FastCostTest()
    {
        RegisterMembersForms();
        RegisterSalesForms();
        AccOpt->Clear();
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        member.script(session.sql);
        session.sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','FASTCOST'"))
            .rows({{"MSG", FieldType::WideString}}, {{QString()}});
        forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [this] {
            // The form's input is copied out before writeTo() puts the result into the same
            // Params.
            costAmt = Params->GetValue("CostAmt").toDouble();
            title = Params->GetString("Title");
            CheckoutResult r;
            r.ACTUALAMT = YuanToFen(costAmt);
            r.CARDCOST = r.ACTUALAMT;
            r.TRADENO = "T1";
            r.COUPONCODE = "Q1";
            r.writeTo(*Params);
        });
    }
    ~FastCostTest() override
    {
        // The form goes first, while the session and the recorders it uses still exist; members
        // are destroyed after this body. If a test has already deleted it, the QPointer is null
        // and the delete does nothing.
        delete form.data();
        AccOpt->Clear();
    }

    // Shows the form for member C1 and waits until it is active, because the amount box depends on
    // real focus changes. The test keeps ownership, and a loop must delete the old form before
    // calling this again, since the pointer is overwritten.
    TfrmF_FastCost *open()
    {
        Params->Insert(QStringLiteral("FastCostClientID"), QStringLiteral("C1"));
        form = new TfrmF_FastCost;
        form->setReleasedByCaller(true);
        form->show();
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    // Selecting all first makes the typed text replace what the box holds instead of being added
    // to it.
    void typeAmount(const QString &text)
    {
        form->edtCOSTAMT->setFocus();
        form->edtCOSTAMT->selectAll();
        TypeText(form->edtCOSTAMT, text);
    }
    // The pattern is anchored at the start, so a query that merely mentions the procedure is not
    // counted as a save.
    QStringList execs() const { return session.sql.plainTexts().filter(QRegularExpression("^exec PRO_SAVECOSTAMT")); }
    // Position of the first sent statement that contains the part, or -1 if none does. Comparing
    // two positions gives the order of sending, provided the log holds no earlier match from
    // opening the form.
    int indexOf(const QString &part) const
    {
        const QStringList texts = session.sql.plainTexts();
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].contains(part))
                return i;
        return -1;
    }

    DirectSession session;
    MessageRecorder boxes;
    FormRecorder forms;
    MemberRow member;
    double costAmt = 0;
    QString title;
    QPointer<TfrmF_FastCost> form;
};

TEST_F(FastCostTest, ProbesDecideTheTailsOfTheExec)
{
    // Money is held in fen and written in yuan: 10050 becomes 100.5 and JFCOST 50 becomes 0.5,
    // while COSTJF 500 is written unchanged. The quote in the remark is doubled.
    FastCostBill bill {"B1", "C1", "S1", "U1", "Y1", 10050, "O'Neil"};
    CheckoutResult r;
    r.ACTUALAMT = 10050;
    r.CARDCOST = 5000;
    r.JFCOST = 50;
    r.COSTJF = 500;
    r.CASHCOST = 5000;
    r.TRADENO = "T9";
    r.COUPONCODE = "Q1";
    r.COUPONCOST = 1000;
    r.OSKELCOST = 3;
    const QString base
        = "exec PRO_SAVECOSTAMT 'B1','C1','S1','U1','Y1',100.5,'O''Neil',100.5,50,0.5,500,50,0,'',0,'',0";
    struct Case
    {
        bool trade, coupon, relay;
        QString tail;
    };
    // Each probe adds its own tail, in the fixed order trade number, coupon, OSKELCOST. Without a
    // probe its values are dropped, so in the first case T9, Q1, the coupon's 1000 fen and the 3
    // fen appear nowhere; with all three they end the call as 'T9',0,0,'Q1',10,0.03.
    const QList<Case> cases {
        {false, false, false, ""},
        {true, false, false, ",'T9',0,0"},
        {false, true, false, ",'Q1',10"},
        {false, false, true, ",0.03"},
        {true, true, true, ",'T9',0,0,'Q1',10,0.03"},
    };
    for (const Case &c : cases) {
        // The form of the answer is the same either way; only the presence of a row tells the
        // probe that the object exists.
        const auto present = [&](SqlDouble::Rule &rule, bool on) {
            if (on)
                rule.rows({{"COLUMN1", FieldType::Integer}}, {{1}});
            else
                rule.rows({{"COLUMN1", FieldType::Integer}}, {});
        };
        // Another database's structure each time.
        ForgetProbes();
        // Two probes look for a parameter of the saving procedure, the coupon probe for a table.
        present(session.sql.on(probeSql("PRO_SAVECOSTAMT", "@TRADENO")), c.trade);
        present(session.sql.on(objectSql("T_L_COUPON")), c.coupon);
        present(session.sql.on(probeSql("PRO_SAVECOSTAMT", "@OSKELCOST")), c.relay);
        QString text;
        ASSERT_TRUE(FastCostExecText(bill, r, &text, LastErrMsg));
        EXPECT_EQ(text, base + c.tail);
        if (c.tail.isEmpty()) {
            EXPECT_EQ(text.count(','), 16); // the 17 arguments of the base list
        }
    }
}

TEST_F(FastCostTest, DiscountAppliesToTheCheckoutOnly)
{
    for (const int fastZk : {0, 1}) {
        SCOPED_TRACE(fastZk);
        AccOpt->Insert(QStringLiteral("FastZK"), fastZk);
        session.sql.clearTexts();
        open();
        // The rate is put into the label in both rounds; FastZK decides only whether it is shown.
        EXPECT_EQ(form->lblInfo->isVisibleTo(form), fastZk == 1);
        EXPECT_EQ(form->lblInfo->text(), "折扣率：0.85");
        typeAmount("100");
        form->btnOKClick();
        EXPECT_DOUBLE_EQ(costAmt, fastZk ? 85 : 100);
        ASSERT_EQ(execs().size(), 1);
        // The amount booked is the one typed; ACTUALAMT is what the checkout collected.
        const QString expected = fastZk ? ",100,'',85,85," : ",100,'',100,100,";
        EXPECT_TRUE(execs().first().contains(expected)) << qPrintable(execs().first());
        delete form.data();
    }
}

// The amount booked and collected is the one the box shows ("0.##"), whatever was typed;
// with FastZK the discounted product of the shown amount stays unrounded.
TEST_F(FastCostTest, AmountShownIsTheAmountChargedAndBooked)
{
    struct Case
    {
        const char *typed;
        int fastZk;
        const char *shown;
        double collected;
        const char *booked; // amount and ACTUALAMT in the exec
    };
    // 1.005 and 2.675 lie just below the half as binary doubles, so rounding the double itself
    // could give 1 and 2.67 where the box shows 1.01 and 2.68. In the discounted case 12.35 * 0.85
    // = 10.4975 reaches the checkout unrounded, and the conversion to fen makes it 1050, booked as
    // 10.5.
    const Case cases[] = {
        {"12.345", 0, "12.35", 12.35, ",12.35,'',12.35,"},
        {"1.005", 0, "1.01", 1.01, ",1.01,'',1.01,"},
        {"2.675", 0, "2.68", 2.68, ",2.68,'',2.68,"},
        {"12.344", 0, "12.34", 12.34, ",12.34,'',12.34,"},
        {"12.345", 1, "12.35", 12.35 * 0.85, ",12.35,'',10.5,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.fastZk ? " discounted" : ""));
        AccOpt->Insert(QStringLiteral("FastZK"), c.fastZk);
        session.sql.clearTexts();
        open();
        typeAmount(QString::fromLatin1(c.typed));
        // Leaving the amount box turns the typed text into the shown one, so the focus moves
        // before the text is compared.
        form->mmoCOSTREMARK->setFocus();
        EXPECT_EQ(form->edtCOSTAMT->text(), QString::fromLatin1(c.shown));
        form->btnOKClick();
        EXPECT_DOUBLE_EQ(costAmt, c.collected);
        ASSERT_EQ(execs().size(), 1);
        EXPECT_TRUE(execs().first().contains(QString::fromLatin1(c.booked))) << qPrintable(execs().first());
        delete form.data();
    }
}

TEST_F(FastCostTest, RateComesFromTheDatabaseFunctionWhenItExists)
{
    // Both answers are needed: the first says that the function exists, the second gives its rate,
    // which then takes the place of the 0.85 used in the other tests. 100 * 0.7 gives 70.
    session.sql.on(objectSql("FUN_GETDISCRATE")).rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    session.sql.on("SELECT DBO.FUN_GETDISCRATE('C1','S1')").rows({{"COLUMN1", FieldType::Float}}, {{0.7}});
    AccOpt->Insert(QStringLiteral("FastZK"), 1);
    open();
    EXPECT_EQ(form->lblInfo->text(), "折扣率：0.7");
    typeAmount("100");
    form->btnOKClick();
    EXPECT_DOUBLE_EQ(costAmt, 70);
}

TEST_F(FastCostTest, EmployeeQuotaFixesTheAmountAndMarksTheCaption)
{
    // The option alone fixes nothing; the amount comes from AMT in the employee's row. With 30
    // there the box is filled and locked, and the changed caption also reaches the checkout title
    // and the log text.
    AccOpt->Insert(QStringLiteral("QUOTAAMT"), 1);
    session.sql.on("select * from T_L_EMPLOY where ID='0001'")
        .rows({{"ID", FieldType::String}, {"AMT", FieldType::Float}}, {{QStringLiteral("0001"), 30.0}});
    open();
    EXPECT_FALSE(form->edtCOSTAMT->isEnabled());
    EXPECT_EQ(form->edtCOSTAMT->text(), "30");
    EXPECT_EQ(form->windowTitle(), "快速消费-定额消费");
    form->btnOKClick();
    EXPECT_EQ(title, "【业务：快速消费-定额消费 | 会员：王小明】");
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(execs().first().contains("'',30,''")) << qPrintable(execs().first());
    EXPECT_GE(indexOf("用户进行了[快速消费-定额消费]操作，会员卡号为：[8001]"), 0);
}

TEST_F(FastCostTest, QuotaOfZeroOrNoColumnLeavesTheAmountFree)
{
    AccOpt->Insert(QStringLiteral("QUOTAAMT"), 1);
    session.sql.on("select * from T_L_EMPLOY where ID='0001'")
        .rows({{"ID", FieldType::String}, {"AMT", FieldType::Float}}, {{QStringLiteral("0001"), 0.0}});
    // An AMT of 0 counts as no quota even with the option on, so the box stays open for typing and
    // the caption keeps its plain form.
    open();
    EXPECT_TRUE(form->edtCOSTAMT->isEnabled());
    EXPECT_EQ(form->windowTitle(), "快速消费");
}

TEST_F(FastCostTest, AmountNotAboveZeroIsRefusedBeforeTheCardState)
{
    open();
    // Emptied after opening, so the search below sees only what the confirmation sends.
    session.sql.clearTexts();
    typeAmount("0");
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, "金额必须大于0！");
    EXPECT_EQ(indexOf("PRO_CHECKCARDID"), -1);
    EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 0);
}

TEST_F(FastCostTest, CancelledCheckoutSavesNothing)
{
    platform::RegisterFormClass<TfrmF_CostCash_Sale>(QStringLiteral("TfrmF_CostCash_Sale"));
    open();
    typeAmount("100");
    // Armed before btnOKClick(), which does not return until the checkout has closed. Afterwards
    // the form is still open with its button enabled, so the operator can try again.
    RunOnNextModal([](QWidget *dialog) {
        ASSERT_TRUE(qobject_cast<TfrmF_CostCash_Sale *>(dialog));
        static_cast<TfrmF_CostCash_Sale *>(dialog)->btnCancel->click();
    });
    form->btnOKClick();
    EXPECT_TRUE(execs().isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->btnOK->isEnabled());
    EXPECT_EQ(indexOf("T_L_LOG"), -1);
}

TEST_F(FastCostTest, SuccessRunsTheServicesInOrder)
{
    AccOpt->Insert(QStringLiteral("VIW_PRINT_FASTCOST"), 1);
    AccOpt->Insert(QStringLiteral("SMSCOST"), 1);
    open();
    typeAmount("100");
    // Statements and boxes from opening the form would shift the first matches, so both logs start
    // empty at the confirmation.
    session.sql.clearTexts();
    boxes.clear();
    form->btnOKClick();
    EXPECT_EQ(boxes.messages().first().text, "恭喜，消费成功！");
    const int saved = indexOf("exec PRO_SAVECOSTAMT");
    const int logged = indexOf("T_L_LOG");
    const int printed = indexOf("T_F_PRINT");
    const int sms = indexOf("T_L_SMSTEMPLATE");
    ASSERT_GE(saved, 0);
    // The save comes before the log row, then the receipt, then the text message, so nothing is
    // logged or printed for a sale that was not saved.
    EXPECT_LT(saved, logged);
    EXPECT_LT(logged, printed);
    EXPECT_LT(printed, sms);
    EXPECT_FALSE(form->btnOK->isEnabled());
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_TRUE(Params->GetString("FastCostClientID").isEmpty());
}

TEST_F(FastCostTest, FailedSaveShowsItsOwnTextAndWritesNoLog)
{
    // The server's own error text must not reach the operator: the box shows the form's fixed
    // message, and the form stays open.
    session.sql.onPattern("^exec PRO_SAVECOSTAMT").error("死锁");
    open();
    typeAmount("100");
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, "消费失败，请联系管理员！");
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_EQ(indexOf("T_L_LOG"), -1);
    EXPECT_TRUE(form->isVisible());
}

} // namespace

// The form with a member and an amount as the operator sees it; run on request under a
// real display: TESMAR_SCREENSHOT=/tmp/fastcost.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(FastCostTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    // Without a window manager the window is shown but never made active.
    Params->Insert(QStringLiteral("FastCostClientID"), QStringLiteral("C1"));
    // Built by hand because open() expects the window to become active; being exposed is enough to
    // paint it.
    form = new TfrmF_FastCost;
    form->setReleasedByCaller(true);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->edtCOSTAMT->setFocus();
    TypeText(form->edtCOSTAMT, QStringLiteral("128.5"));
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(target));
}
