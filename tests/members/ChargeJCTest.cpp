/*
 * Drives the count-card charge form against scripted SQL answers and a checkout that is only a
 * handler. A test opens the form for member C1, changes its boxes and presses a button, then
 * compares the message boxes, the keys the checkout was given and the exec text that went out.
 * Form and checkout talk through the global Params, so the order of writes there matters: the
 * member goes in before the form is built, and the tenders go in while the checkout counts as
 * open.
 */
#include "controls/DateEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBProbe.h"
#include "members/F_ChargeJC.h"
#include "members/MemberStep.h"
#include "tests/members/CountCardFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using platform::MessageKind;

namespace {

// The form opened for the preset member C1, the checkout stood in for: it confirms with
// 140 paid in cash and notes the keys it was given.
class ChargeJCTest : public CountCardTest
{
protected:
    void SetUp() override
    {
        CountCardTest::SetUp();
        countCardData();
        cardStateAnswers("C1", "JCCHARGE", "");
        AppInfo->Insert("T_L_SHOP_ID", "S1");
        // The tenders are a fixed 140, whatever CostAmt says, so a test that charges another
        // amount and looks at the tenders has to install its own handler.
        checkout.whileOpen("TfrmF_CostCash_Sale", [this] {
            seen = {Params->GetString("CallType"), Params->GetString("CostAmt"), Params->GetString("Title")};
            Params->Insert("ACTUALAMT", 140.0);
            Params->Insert("CASHCOST", 140.0);
        });
    }
    // Safe to call repeatedly within a test: reset destroys the form before, and clearing the sent
    // texts last drops the selects made while opening, so execs() holds only what this form saves.
    // The unique_ptr owns the form, hence setReleasedByCaller.
    TfrmF_ChargeJC *open()
    {
        Params->Insert("ChargeJCClientID", "C1"); // a closed form has cleared it
        form.reset(new TfrmF_ChargeJC);
        form->setReleasedByCaller(true);
        form->show();
        session.sql.clearTexts();
        return form.get();
    }
    QStringList execs() const { return sentStarting({"exec PRO_SAVECHARGEJC"}); }

    FormRecorder checkout {{"TfrmF_CostCash_Sale"}};
    QStringList seen;
    std::unique_ptr<TfrmF_ChargeJC> form;
};

} // namespace

TEST_F(ChargeJCTest, RuleAndQuantityFillDueAndUsesUntilTheNextChange)
{
    auto *f = open();
    EXPECT_EQ(f->cbxGoods->itemText(0), "[01]洗车");
    EXPECT_EQ(f->cbxGoods->itemText(1), "理发") << "no code: the name alone";
    EXPECT_EQ(f->edtChong->text(), "50");
    EXPECT_EQ(f->edtCi->text(), "10");
    EXPECT_EQ(f->lblInfo->text(), "此计次商品剩余次数：7");
    EXPECT_TRUE(f->btnSelYeWuYuan->isVisibleTo(f)) << "always offered, TICHENG or not";

    // Setting the value from code is followed by the signal by hand, since the recalculation hangs
    // on the operator's edit. With the rule of 50 for 10 uses, 3 units give 150 and 30.
    f->edtQTY->setValue(3);
    emit f->edtQTY->valueEdited(); // as the box does when the operator leaves it
    EXPECT_EQ(f->edtYingFu->text(), "150");
    EXPECT_EQ(f->edtCiShu->text(), "30");
    f->edtYingFu->setText("140");
    EXPECT_EQ(f->edtYingFu->text(), "140") << "the operator's figure stays";
    // A typed due lasts only until the quantity changes again: 2 units put 100 over the 140.
    f->edtQTY->setValue(2);
    emit f->edtQTY->valueEdited(); // as the box does when the operator leaves it
    EXPECT_EQ(f->edtYingFu->text(), "100") << "overwritten by the next quantity";
    EXPECT_EQ(f->edtCiShu->text(), "20");

    // The second good has no rules, so the price box empties too and OK stops at the missing rule.
    f->cbxGoods->setCurrentIndex(1);
    EXPECT_EQ(f->cbxRule->count(), 0);
    EXPECT_EQ(f->edtChong->text(), "");
    EXPECT_EQ(f->lblInfo->text(), "此计次商品剩余次数：0");
    f->btnOK->click();
    EXPECT_EQ(boxes.last().text, "请选择计次商品规则！");
}

TEST_F(ChargeJCTest, RefusalsComeBeforeTheCheckoutAndSendNothing)
{
    struct Case
    {
        const char *why;
        std::function<void(TfrmF_ChargeJC *)> change;
        const char *text;
    };
    // The first case breaks two boxes at once to pin the order: the quantity is tested before the
    // goods. The others break a single box and leave the rest as the form opened.
    const Case cases[] = {
        {"quantity 0, before the goods test",
            [](auto *f) {
                f->edtQTY->setValue(0);
                f->cbxGoods->setCurrentIndex(-1);
            },
            "请输入正确的次数！"},
        {"no good", [](auto *f) { f->cbxGoods->setCurrentIndex(-1); }, "请选择计次商品！"},
        {"an amount that is no number", [](auto *f) { f->edtYingFu->setText("12abc"); }, "应付金额不是有效的数字！"},
        {"uses that are no whole number", [](auto *f) { f->edtCiShu->setText("2.5"); }, "冲入次数不是有效的整数！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The recorder outlives each form, so its count has to start from nothing for every case.
        checkout.clear();
        auto *f = open();
        c.change(f);
        f->btnOK->click();
        EXPECT_EQ(boxes.last().text, c.text);
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(checkout.count("TfrmF_CostCash_Sale"), 0);
        EXPECT_EQ(execs(), QStringList());
    }
}

TEST_F(ChargeJCTest, SaveSendsTheExecWithTheEndDateOnlyWhenTheProcedureTakesIt)
{
    // The pass without the parameter must run first, because the answer scripted for @ENDDATE is
    // not taken back within the loop.
    for (bool endDate : {false, true}) {
        SCOPED_TRACE(endDate ? "with @ENDDATE" : "without @ENDDATE");
        // Probe answers are remembered; without this the second pass would go on with the first
        // one's shape of the procedure.
        ForgetProbes(); // another database each time
        if (endDate)
            parameter("PRO_SAVECHARGEJC", "@ENDDATE");
        auto *f = open();
        f->edtQTY->setValue(3);
        // Called directly in place of the signal. It fills 150 and 30, and the 140 set next
        // replaces only the due, so the exec carries 140 with 30 uses.
        f->edtQTYChange();
        f->edtYingFu->setText("140");
        f->edtRemark->setText("春节");
        f->cbxENDTYPE->setCurrentText("天");
        f->edtDATEQTY->setValue(3);
        const QDate end = QDate::currentDate().addDays(3);
        // The date box shows the end date in both passes; only the exec depends on the parameter.
        EXPECT_EQ(f->edtCHAREENDDATE->value().toDate(), end);
        boxes.clear();
        f->btnOK->click();

        EXPECT_EQ(seen, QStringList({"JCCZ", "140", "【业务：会员计次充值 | 会员：王小明】"}));
        // The key differs with each save, so the compared text holds <ID> in its place.
        const QString base = "exec PRO_SAVECHARGEJC '<ID>','C1','S1','0001','G1','R1',140,3,30,'春节',"
                             "140,0,0,140,0,'',0,'',0,'',0,0,'',0";
        ASSERT_EQ(execs().size(), 1);
        EXPECT_EQ(execs()[0], endDate ? base + ",'" + end.toString("yyyy-MM-dd") + "'" : base)
            << execs()[0].toStdString();
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.messages()[0].text, "恭喜，计次充值成功！");
        EXPECT_EQ(f->result(), mrOk);
        EXPECT_FALSE(sentLike("insert into T_L_LOG")) << "a charge writes no operation log";
    }
}

// A due typed with more than two decimals is shown to the fen once the box is left, halves
// away from zero as every amount box rounds, and that figure is what the checkout collects
// and the exec sends.
TEST_F(ChargeJCTest, TypedDueIsShownChargedAndSentToTheFen)
{
    // Pays exactly what was asked for, so the exec shows whether the rounded figure went through
    // the checkout unchanged.
    checkout.whileOpen("TfrmF_CostCash_Sale", [this] {
        seen = {Params->GetString("CallType"), Params->GetString("CostAmt")};
        Params->Insert("ACTUALAMT", Params->GetFloat("CostAmt"));
        Params->Insert("CASHCOST", Params->GetFloat("CostAmt"));
    });
    struct Case
    {
        const char *typed, *due;
    };
    // Amounts such as 2.825 and 12.345 have no exact binary form, so rounding them as plain
    // doubles could fall to either side of the half.
    for (const Case &c : {Case {"140.005", "140.01"}, Case {"140.004", "140"}, Case {"12.345", "12.35"},
             Case {"2.825", "2.83"}, Case {"140", "140"}}) {
        SCOPED_TRACE(c.typed);
        auto *f = open();
        // Focus changes reach the boxes only in an active window, and it is leaving the box that
        // rounds the due.
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        f->edtYingFu->setFocus();
        f->edtYingFu->selectAll();
        TypeText(f->edtYingFu, QString::fromLatin1(c.typed));
        f->edtRemark->setFocus();
        EXPECT_EQ(f->edtYingFu->text(), QString::fromLatin1(c.due)) << "shown once left";
        boxes.clear();
        f->btnOK->click();
        EXPECT_EQ(seen, QStringList({"JCCZ", QString::fromLatin1(c.due)}));
        ASSERT_EQ(execs().size(), 1);
        // Quantity and rule are untouched, so one unit and its 10 uses follow the due.
        EXPECT_TRUE(execs()[0].contains(QStringLiteral("'R1',%1,1,10,").arg(QLatin1String(c.due))))
            << execs()[0].toStdString();
        // The same due comes back twice after the empty remark, as the amount collected and as its
        // cash part.
        EXPECT_TRUE(execs()[0].contains(QStringLiteral("'',%1,0,0,%1,").arg(QLatin1String(c.due))))
            << execs()[0].toStdString();
    }
}

TEST_F(ChargeJCTest, FailedSaveKeepsTheFormOpen)
{
    // Only the save fails; the selects and probes keep their answers. The operator gets the
    // general text, not the database's own.
    session.sql.onPattern("^exec PRO_SAVECHARGEJC").error("余额不足");
    auto *f = open();
    f->btnOK->click();
    EXPECT_EQ(boxes.last().text, "计次充值失败，请联系管理员！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->btnOK->isEnabled());
}

TEST_F(ChargeJCTest, ClosingForgetsThePresetMember)
{
    auto *f = open();
    f->btnCancel->click();
    // This clearing is why open() puts the member into Params before each form.
    EXPECT_EQ(Params->GetString("ChargeJCClientID"), "");
    EXPECT_EQ(Params->GetString("ModalType"), "JCCHARGE");
}
