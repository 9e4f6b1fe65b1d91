/*
 * Covers a money charge from its arithmetic up to its window. The plain tests exercise
 * ChargeAmounts, which keeps paid, gift and credited in step, and ChargeExecText, which writes the
 * save, without any form. The ChargeTest cases type into a real form, with scripted SQL answers
 * and a checkout handler that pays everything in cash, and then compare boxes, sent texts and
 * Params. Amounts are fen in the rules and yuan in the boxes, in Params and in the exec. Scripted
 * answers must stand before the form asks for them, and remembered probes must be forgotten when a
 * test changes the database's shape.
 */
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "members/F_Charge.h"
#include "payments/F_CostCash_Sale.h"
#include "platform/FormRegistry.h"
#include "members/F_ChargeRules.h"
#include "tests/members/MemberRows.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"
#include "tests/support/ColumnProbe.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// The charge rules as the shops set them: 100 paid earns 20, 500 earns 150.
ChargeAmounts::RuleAnswer rules(Fen paid)
{
    // A rule fits its exact amount only: 10001 fen would find none.
    if (paid == 10000)
        return {ChargeAmounts::RuleAnswer::Found, 2000};
    if (paid == 50000)
        return {ChargeAmounts::RuleAnswer::Found, 15000};
    // No rule is an answer of its own, not a failure: the gift becomes 0 and counts as read.
    return {};
}

// One entry by the operator and what the other figures must be right after it. In every step
// credited is paid plus gift.
struct Step
{
    char box; // 'p' paid, 'g' gift, 'c' credited
    Fen value;
    Fen gift;
    Fen credited;
};

TEST(ChargeAmountsTest, BoxesFollowEachOther)
{
    struct Case
    {
        const char *why;
        QList<Step> steps;
    };
    // The values are fen, so 100, 1000, 10000 and 100000 are the amounts passed while 1000 yuan is
    // typed key by key. Whose gift it is decides what the next paid amount does: the operator's
    // 3000 survives 100, 1500 and 15000, but once the rule of 50000 has put 15000 in its place,
    // 60000 finds no rule and the gift falls to 0.
    const QList<Case> cases {
        {"typing 1000 passes the rule of 100 but credits no gift",
            {{'p', 100, 0, 100}, {'p', 1000, 0, 1000}, {'p', 10000, 2000, 12000}, {'p', 100000, 0, 100000}}},
        {"a paid amount without a rule drops the rule's gift", {{'p', 10000, 2000, 12000}, {'p', 15000, 0, 15000}}},
        {"credited typed over makes the gift", {{'p', 10000, 2000, 12000}, {'c', 13000, 3000, 13000}}},
        {"the operator's gift stays while the paid amount is retyped",
            {{'p', 10000, 2000, 12000}, {'g', 3000, 3000, 13000}, {'p', 100, 3000, 3100}, {'p', 1500, 3000, 4500},
                {'p', 15000, 3000, 18000}}},
        {"a rule overrides the operator's gift, and a later paid amount without one drops it",
            {{'g', 500, 500, 500}, {'p', 50000, 15000, 65000}, {'p', 60000, 0, 60000}}},
        {"a refund: negative paid", {{'p', -5000, 0, -5000}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // One object lives through all steps of a case, because the outcome depends on the entries
        // before, not on the last value alone.
        ChargeAmounts a;
        for (const Step &s : c.steps) {
            if (s.box == 'p')
                a.setPaid(s.value, rules);
            else if (s.box == 'g')
                a.setGift(s.value);
            else
                a.setCredited(s.value);
            EXPECT_EQ(a.gift(), s.gift);
            EXPECT_EQ(a.credited(), s.credited);
        }
    }
}

TEST(ChargeAmountsTest, SameValueChangesNothing)
{
    ChargeAmounts a;
    int lookups = 0;
    // Counts the lookups, each of which is a select in the real form.
    const auto counting = [&](Fen paid) {
        ++lookups;
        return rules(paid);
    };
    EXPECT_TRUE(a.setPaid(10000, counting));
    // An unchanged paid amount returns before the lookup, which is why the count stays at 1. The
    // gift of 2000 and the credited 12000 already follow from the rule, so entering them again is
    // no change and does not turn the gift into the operator's own.
    EXPECT_FALSE(a.setPaid(10000, counting));
    EXPECT_FALSE(a.setGift(2000));
    EXPECT_FALSE(a.setCredited(12000));
    EXPECT_EQ(lookups, 1);
}

// A rule whose select failed leaves the gift unread, never the gift of the amount before; the
// operator's own gift stays his, and the rule read again for the paid amount gives it.
TEST(ChargeAmountsTest, FailedLookupLeavesTheGiftUnreadUntilReadAgain)
{
    const auto failing = [](Fen) { return ChargeAmounts::RuleAnswer {ChargeAmounts::RuleAnswer::Failed, 0}; };
    ChargeAmounts a;
    a.setPaid(10000, rules);
    // The failure drops the 2000 of the rule before, so credited is the bare 50000 until the gift
    // can be read.
    a.setPaid(50000, failing);
    EXPECT_TRUE(a.giftUnread());
    EXPECT_EQ(a.gift(), 0) << "not the 100 rule's 20";
    EXPECT_EQ(a.credited(), 50000);
    EXPECT_FALSE(a.readGiftAgain(failing));
    EXPECT_TRUE(a.giftUnread());
    // No amount is passed in: the paid 50000 is still held, its rule gives 15000, and credited
    // becomes 65000.
    EXPECT_TRUE(a.readGiftAgain(rules));
    EXPECT_FALSE(a.giftUnread());
    EXPECT_EQ(a.gift(), 15000);
    EXPECT_EQ(a.credited(), 65000);

    ChargeAmounts typed;
    typed.setPaid(10000, rules);
    typed.setGift(3000);
    // With a gift of the operator's there is nothing left to read, so the failed lookup does no
    // harm: 50000 and his 3000 make 53000.
    typed.setPaid(50000, failing);
    EXPECT_FALSE(typed.giftUnread()) << "the operator's gift";
    EXPECT_EQ(typed.gift(), 3000);
    EXPECT_EQ(typed.credited(), 53000);

    // While unread, the operator's figure is his even when it is the one held beneath.
    ChargeAmounts zero;
    // The gift held while unread is 0. Entering 0 would otherwise be no change, yet here it must
    // return true, since it settles the gift.
    zero.setPaid(50000, failing);
    EXPECT_TRUE(zero.setGift(0));
    EXPECT_FALSE(zero.giftUnread());
    ChargeAmounts same;
    same.setPaid(50000, failing);
    // The same by way of the credited box: 50000 credited on 50000 paid states a gift of 0.
    EXPECT_TRUE(same.setCredited(50000));
    EXPECT_FALSE(same.giftUnread());
    EXPECT_EQ(same.gift(), 0);
}

TEST(ChargeExecTextTest, ProbesAddTheirArgumentsInOrder)
{
    // The three amounts are credited, gift and paid, in that order, and leave as 120,20,100.
    ChargeBill bill {"B1", "C1", "S1", "U1", 12000, 2000, 10000, "O'Neil", "Y1"};
    CheckoutResult r;
    r.ACTUALAMT = 10000;
    r.CASHCOST = 5050;
    r.BANKCOST = 4950;
    r.BANKNO = "6222";
    r.OTHERREMARK = "券";
    r.TRADENO = "T9";
    // One, two and three fen differ from each other, so a swapped place in the tail would show as
    // 0.01, 0.02 or 0.03 out of order.
    r.ALIPAYCOST = 1;
    r.WXPAYCOST = 2;
    r.OSKELCOST = 3;
    r.CARDCOST = 777; // a charge never passes these
    r.JFCOST = 888;
    r.COUPONCOST = 999;
    const QString base
        = "exec PRO_SAVECHARGEAMT 'B1','C1','S1','U1',120,20,100,'O''Neil',100,50.5,49.5,'6222',0,'券',0";
    struct Case
    {
        ChargeProbes probes;
        QString tail;
        int arguments;
    };
    // Each flag adds its own arguments to the fixed 15: the first adds three, the others one each,
    // so all together make 20. The order stays the same whichever are missing, because the
    // procedure takes them by place.
    const QList<Case> cases {
        {{false, false, false}, "", 15},
        {{true, false, false}, ",'T9',0.01,0.02", 18},
        {{false, true, false}, ",'Y1'", 16},
        {{false, false, true}, ",0.03", 16},
        {{true, true, true}, ",'T9',0.01,0.02,'Y1',0.03", 20},
    };
    for (const Case &c : cases) {
        const QString text = ChargeExecText(bill, r, c.probes);
        EXPECT_EQ(text, base + c.tail);
        // Holds only because no text in the bill contains a comma.
        EXPECT_EQ(text.count(','), c.arguments - 1) << qPrintable(text);
    }
}

class ChargeTest : public MembersTest
{
protected:
    ChargeTest()
    {
        // Everything is scripted here, before a test opens its form. Of the charge rules only the
        // one for 100 yuan gets a row, so other amounts earn nothing, and the empty MSG lets the
        // card pass.
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        member.script(session.sql);
        session.sql.on(ChargeRuleSql(10000))
            .rows({{"AMT", FieldType::Float}, {"GIFTAMT", FieldType::Float}}, {{100.0, 20.0}});
        session.sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','CHARGE'"))
            .rows({{"MSG", FieldType::WideString}}, {{QString()}});
        forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
        // Notes what the checkout was asked to collect, then answers with the same amount in cash,
        // converted to fen.
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [this] {
            costAmt = Params->GetValue("CostAmt").toDouble();
            CheckoutResult r;
            r.ACTUALAMT = YuanToFen(costAmt);
            r.CASHCOST = r.ACTUALAMT;
            r.TRADENO = "T1";
            r.writeTo(*Params);
        });
    }
    // The QPointer turns null when a test has deleted the form itself, and deleting null does
    // nothing.
    ~ChargeTest() override { delete form.data(); }

    void probes(bool present)
    {
        // A probe scripted without rows answers that the parameter is not there, which differs
        // from a probe that fails.
        for (const char *name : {"@TRADENO", "@T_L_YEWUYUAN_ID", "@OSKELCOST"}) {
            auto &rule = session.sql.on(probeSql("PRO_SAVECHARGEAMT", name));
            if (present)
                rule.rows({{"COLUMN1", FieldType::Integer}}, {{1}});
        }
    }
    void notChargeColumn()
    {
        session.sql.on(probeSql("VIW_T_L_CLIENT", "NOTCHARGE")).rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    }

    // Waits until the window is active, since focus and typed keys depend on it. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    TfrmF_Charge *open()
    {
        Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
        form = new TfrmF_Charge;
        form->setReleasedByCaller(true);
        form->show();
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    // The operator enters the box, selects what it holds and types the amount key by key.
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        TypeText(box, text);
    }
    // The anchor keeps out the probes, which name the same procedure but do not start with exec.
    QStringList execs() const { return session.sql.plainTexts().filter(QRegularExpression("^exec PRO_SAVECHARGEAMT")); }

    MemberRow member;
    FormRecorder forms;
    double costAmt = 0;
    QPointer<TfrmF_Charge> form;
};

TEST_F(ChargeTest, GiftRuleRunsOnEveryKeystroke)
{
    open();
    EXPECT_EQ(form->edtGiftAMT->text(), "0");
    // Emptied first and the texts cleared after it, so that the list compared below starts with
    // the first key.
    form->edtActualAmt->clear();
    session.sql.clearTexts();
    struct Expect
    {
        QString typed;
        QString gift;
        QString credited;
    };
    const QList<Expect> expected {{"1", "0", "1"}, {"10", "0", "10"}, {"100", "20", "120"}, {"1000", "0", "1000"}};
    for (const Expect &e : expected) {
        // Only the last character is typed each time, growing the box from 1 to 1000.
        TypeText(form->edtActualAmt, e.typed.right(1));
        SCOPED_TRACE(qPrintable(e.typed));
        EXPECT_EQ(form->edtActualAmt->text(), e.typed);
        EXPECT_EQ(form->edtGiftAMT->text(), e.gift);
        EXPECT_EQ(form->edtChargeAMT->text(), e.credited);
    }
    // One select for each key, in fen. The amounts passed on the way are looked up too, which is
    // how the 20 comes at 100 and goes at 1000.
    EXPECT_EQ(session.sql.plainTexts().filter("T_L_CHARGE_RULE"),
        QStringList({ChargeRuleSql(100), ChargeRuleSql(1000), ChargeRuleSql(10000), ChargeRuleSql(100000)}));

    // 100 earns its gift; 150 has no rule, so the gift goes again.
    type(form->edtActualAmt, "100");
    EXPECT_EQ(form->edtGiftAMT->text(), "20");
    type(form->edtActualAmt, "150");
    EXPECT_EQ(form->edtGiftAMT->text(), "0");
    EXPECT_EQ(form->edtChargeAMT->text(), "150");
}

TEST_F(ChargeTest, EnteringABoxHoldingZeroEmptiesIt)
{
    open();
    // The paid box has the focus from the start, and its 0 has already been emptied.
    EXPECT_TRUE(form->edtActualAmt->hasFocus());
    EXPECT_TRUE(form->edtActualAmt->text().isEmpty());
    TypeText(form->edtActualAmt, "100");
    form->edtGiftAMT->setFocus();
    EXPECT_EQ(form->edtGiftAMT->text(), "20");
    form->edtActualAmt->setFocus();
    type(form->edtActualAmt, "150");
    form->edtGiftAMT->setFocus();
    // Emptying on entry is not an entry of the operator's: credited still stands at 150. The gift
    // of 20 above was not zero and so stayed in its box.
    EXPECT_TRUE(form->edtGiftAMT->text().isEmpty());
    EXPECT_EQ(form->edtChargeAMT->text(), "150");
}

TEST_F(ChargeTest, SavesCreditedGiftAndPaidWithTheCheckoutsTenders)
{
    probes(false);
    open();
    type(form->edtActualAmt, "100");
    type(form->edtRemark, "O'Neil");
    form->btnOKClick();
    EXPECT_DOUBLE_EQ(costAmt, 100); // the checkout collects the paid amount, not the credited one
    ASSERT_EQ(execs().size(), 1);
    // The closing anchor matters: with no optional parameter found, nothing may follow the
    // fifteenth argument. The first argument is a fresh identifier, so only its form is checked.
    const QRegularExpression text(
        "^exec PRO_SAVECHARGEAMT '[0-9A-F-]{36}','C1','S1','0001',120,20,100,'O''Neil',100,100,0,'',0,'',0$");
    EXPECT_TRUE(text.match(execs().first()).hasMatch()) << qPrintable(execs().first());
    EXPECT_EQ(boxes.messages().first().text, "恭喜，充值成功！");
    EXPECT_FALSE(form->btnOK->isEnabled());
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_TRUE(Params->GetString("ChargeClientID").isEmpty());
}

TEST_F(ChargeTest, ProcedureWithEveryParameterGetsTwentyArguments)
{
    probes(true);
    // With this option on, the exec carries the salesman Y9 though the test picks nobody.
    AccOpt->Insert(QStringLiteral("TICHENG"), 1);
    open();
    type(form->edtActualAmt, "100");
    form->btnOKClick();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(execs().first().endsWith(",0,'T1',0,0,'Y9',0")) << qPrintable(execs().first());
    EXPECT_EQ(execs().first().count(','), 19);
}

TEST_F(ChargeTest, RefusalsComeInOrderAndSaveNothing)
{
    struct Case
    {
        const char *why;
        int notCharge;
        bool column;
        int chargeFuZhi;
        QString paid;
        QString cardMsg;
        QString warning;
    };
    // The first two cases share a forbidding level and a lost card and differ only in the
    // NOTCHARGE column, so the change of warning shows both the order of the checks and that the
    // level is skipped without the column.
    const QList<Case> cases {
        {"the level forbids charging, before the card state", 1, true, 0, "100", "卡已挂失！",
            "该会员级别设置不允许进行充值操作！"},
        {"no NOTCHARGE column: no level check", 1, false, 0, "100", "卡已挂失！", "卡已挂失！"},
        {"nothing credited", 0, true, 0, "0", "", "充值金额不允许小于0！"},
        {"nothing credited, refunds not allowed", 0, true, 0, "-50", "", "充值金额不允许小于0！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        member.notCharge = c.notCharge;
        // Scripted again because the rows answered before still hold the earlier notCharge.
        member.script(session.sql);
        ForgetProbes(); // another database each time
        if (c.column)
            notChargeColumn();
        else
            session.sql.on(probeSql("VIW_T_L_CLIENT", "NOTCHARGE"));
        session.sql.on(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','CHARGE'"))
            .rows({{"MSG", FieldType::WideString}}, {{c.cardMsg}});
        AccOpt->Insert(QStringLiteral("CHARGEFUZHI"), c.chargeFuZhi);
        open();
        type(form->edtActualAmt, c.paid);
        boxes.clear();
        form->btnOKClick();
        EXPECT_EQ(boxes.last().text, c.warning);
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 0);
        EXPECT_TRUE(execs().isEmpty());
        // Deleted here so that the next case opens its form alone; open() would only overwrite the
        // pointer.
        delete form.data();
    }
}

TEST_F(ChargeTest, RefundPassesWhenAllowed)
{
    // The option that lets a negative amount through. No rule fits -50, so it goes out as credited
    // -50, gift 0 and paid -50.
    AccOpt->Insert(QStringLiteral("CHARGEFUZHI"), 1);
    open();
    type(form->edtActualAmt, "-50");
    form->btnOKClick();
    EXPECT_DOUBLE_EQ(costAmt, -50);
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(execs().first().contains("'0001',-50,0,-50,''")) << qPrintable(execs().first());
}

TEST_F(ChargeTest, NoSalesmanQuestionCancelledStopsBeforeTheCheckout)
{
    AccOpt->Insert(QStringLiteral("CZCZ_YWY_HINT"), 1);
    open();
    type(form->edtActualAmt, "100");
    // The answer has to be waiting before the press, since the question is asked within it.
    boxes.script({MessageButton::Cancel});
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, "当前未选择业务员，是否确定不选择业务员？");
    EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 0);
}

TEST_F(ChargeTest, CancelledCheckoutSavesNothingAndKeepsTheValues)
{
    // The real checkout takes the place of the handler here, so that cancelling runs its own code.
    platform::RegisterFormClass<TfrmF_CostCash_Sale>(QStringLiteral("TfrmF_CostCash_Sale"));
    open();
    type(form->edtActualAmt, "100");
    // Set up before the press, which does not return while the checkout is open.
    RunOnNextModal([](QWidget *dialog) {
        ASSERT_TRUE(qobject_cast<TfrmF_CostCash_Sale *>(dialog));
        static_cast<TfrmF_CostCash_Sale *>(dialog)->btnCancel->click();
    });
    form->btnOKClick();
    EXPECT_TRUE(execs().isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->btnOK->isEnabled());
    EXPECT_EQ(form->edtActualAmt->text(), "100");
    EXPECT_EQ(form->edtChargeAMT->text(), "120");
    // A cancelled checkout must leave no member password behind in Params.
    EXPECT_FALSE(Params->GetValue("ClientPassword").isValid());
}

// A probe of the procedure's parameters that gets no answer shapes no save: left out, the
// salesman's place would take the relay's amount. The charge fails as a failed save does and
// is kept; the next press saves it with every argument.
TEST_F(ChargeTest, UnansweredParameterProbeSavesNothingAndTheNextPressSavesEveryArgument)
{
    // Must come before the failing answer below: once its two errors are used up, the probe finds
    // this one again, which is what lets the second press succeed.
    probes(true);
    AccOpt->Insert(QStringLiteral("TICHENG"), 1);
    // No answer before the checkout (no wallet is offered) nor at the save.
    session.sql.on(probeSql("PRO_SAVECHARGEAMT", "@T_L_YEWUYUAN_ID")).error("连接中断").times(2);
    open();
    type(form->edtActualAmt, "100");
    form->btnOKClick();
    EXPECT_TRUE(execs().isEmpty()) << qPrintable(execs().join('\n'));
    EXPECT_EQ(boxes.last().text, "充值失败，请联系管理员！");
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_TRUE(form->isVisible());

    boxes.clear();
    // Nothing is typed again; the form has kept the 100 and its gift.
    form->btnOKClick();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(execs().first().endsWith(",0,'T1',0,0,'Y9',0")) << qPrintable(execs().first());
    EXPECT_EQ(boxes.last().text, "恭喜，充值成功！");
}

TEST_F(ChargeTest, FailedSaveShowsItsOwnTextAndStaysOpen)
{
    // The text raised by the database differs from the one expected, which shows that the operator
    // sees the form's own wording.
    session.sql.onPattern("^exec PRO_SAVECHARGEAMT").error("余额表被锁定");
    open();
    type(form->edtActualAmt, "100");
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, "充值失败，请联系管理员！");
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->btnOK->isEnabled());
}

// A charge whose save failed may be booked: the window does not let the operator close it
// unawares, by any way of closing.
TEST_F(ChargeTest, ClosingAfterAFailedSaveAsksFirst)
{
    session.sql.onPattern("^exec PRO_SAVECHARGEAMT").error("余额表被锁定");
    open();
    type(form->edtActualAmt, "100");
    form->btnOKClick();
    const QString question = "上次结账未能确认是否已保存，关闭窗口后将无法核对，确定关闭？";
    // Closing the window, Escape and reject reach the form by different routes, and each must ask
    // exactly once.
    const std::function<void()> closers[] = {
        [this] { form->close(); },
        [this] { QTest::keyClick(form->edtActualAmt, Qt::Key_Escape); },
        [this] { form->reject(); },
    };
    for (const auto &closeIt : closers) {
        boxes.clear();
        // Cancel keeps the form, and the same form goes on to the next way of closing, so the
        // question must stay due after being declined.
        boxes.script({MessageButton::Cancel});
        closeIt();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, question);
        EXPECT_EQ(boxes.last().caption, "提示");
        EXPECT_TRUE(form->isVisible());
    }
    boxes.clear();
    // Ok is the only answer that lets the window go, and it is not asked a second time.
    boxes.script({MessageButton::Ok});
    form->close();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ChargeTest, ClosingWithNothingKeptAsksNothing)
{
    // No save has been tried, so there is no charge in doubt to warn about.
    open();
    boxes.clear();
    form->close();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ChargeTest, EnterKeys)
{
    open();
    type(form->edtActualAmt, "100");
    form->edtGiftAMT->setFocus();
    // Return in the gift box only moves on to the credited box; Return there acts as OK and opens
    // the checkout.
    QTest::keyClick(form->edtGiftAMT, Qt::Key_Return);
    EXPECT_TRUE(form->edtChargeAMT->hasFocus());
    EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 0);
    QTest::keyClick(form->edtChargeAMT, Qt::Key_Return);
    EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 1);
}

} // namespace

// The form with a member and a paid amount as the operator sees it; run on request under
// a real display: TESMAR_SCREENSHOT=/tmp/charge.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(ChargeTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    // Ordinary runs end here as skipped, without building a form.
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    // Without a window manager the window is shown but never made active.
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    form = new TfrmF_Charge;
    form->setReleasedByCaller(true);
    form->show();
    // Exposed is enough for a picture, so open(), which expects an active window, is not used.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->edtActualAmt->setFocus();
    TypeText(form->edtActualAmt, QStringLiteral("100"));
    // Lets the event loop run for a moment so that the typed figures are painted before the grab.
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(target));
}
