/*
 * Tests the card return dialog from the member shown on screen to the statement that saves the
 * return. The member comes in through a parameter or through the card dialog, and his balance and
 * deposit fill the refund boxes. OK then checks the card state, asks for confirmation, runs the
 * saving procedure, writes the log and closes the form. The tests stop that chain at different
 * points and check that nothing after that point was done.
 */
#include "controls/NumberEdit.h"
#include "members/F_T_L_BACK.h"
#include "tests/members/CardOpsFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using platform::MessageButton;
using platform::MessageKind;

namespace {

// The two texts tell the shared fixture which parameter hands in the client's id and under which
// key the card state is asked.
class T_L_BACKTest : public CardOpsTest<TfrmF_T_L_BACK>
{
protected:
    T_L_BACKTest()
        : CardOpsTest("BackClientID", "BACKCARD")
    { }
    // Selecting the old content first makes the typed text replace it; otherwise it would be added
    // to the amount already shown.
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        TypeText(box, text);
    }
    // The pattern is anchored at the start, so a statement that merely mentions the procedure in
    // its text is not counted.
    QStringList execs() const { return sentMatching("^exec PRO_SAVERETURNCARD"); }
};

TEST_F(T_L_BACKTest, ShowsBalanceCountsAndTheDepositByOption)
{
    struct Case
    {
        const char *why;
        int option;
        bool ticked;
        QString deposit;
    };
    const QList<Case> cases {
        {"BACKYAJIN 1 ticks the box and shows the deposit at once", 1, true, "30"},
        {"otherwise the deposit stays 0 until the box is ticked", 0, false, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The option has to be set before the form opens, since the box is already ticked or clear
        // straight after opening.
        AccOpt->Insert(QStringLiteral("BACKYAJIN"), c.option);
        open();
        EXPECT_EQ(form->member.edtCODE->text(), "8001");
        EXPECT_EQ(form->edtBACK->text(), "350.5");
        EXPECT_EQ(form->chkYAJIN->isChecked(), c.ticked);
        EXPECT_EQ(form->edtYAJIN->text(), c.deposit);
        // Flips the box against its opening state, so the two cases together check both
        // directions, from 30 to 0 and from 0 to 30.
        form->chkYAJIN->setChecked(!c.ticked);
        EXPECT_EQ(form->edtYAJIN->text(), c.ticked ? "0" : "30");
        EXPECT_TRUE(sent("select * from VIW_T_L_ALL_LAST_JC where T_L_CLIENT_ID='C1'"));
        close();
    }
}

TEST_F(T_L_BACKTest, SavesRefundAndWholeDepositThenLogsAndCloses)
{
    open();
    type(form->edtBACK, "12.5");
    form->chkYAJIN->setChecked(true);
    // The deposit typed as 20.5 is sent as 20, while the refund keeps its fraction as 12.5.
    type(form->edtYAJIN, "20.5");
    type(form->edtREMARK, "O'Neil");
    form->btnOK->click();
    ASSERT_EQ(execs().size(), 1);
    // The record's id is new on each run, so it is matched by its form of 36 characters. The quote
    // in O'Neil has to arrive doubled.
    const QRegularExpression text("^exec PRO_SAVERETURNCARD '[0-9A-F-]{36}','C1','S1','0001',12.5,20,'O''Neil'$");
    EXPECT_TRUE(text.match(execs().first()).hasMatch()) << qPrintable(execs().first());
    EXPECT_EQ(messageTexts(), QStringList({"确定执行退卡操作？", "恭喜，退卡成功！"}));
    EXPECT_EQ(boxes.messages().first().kind, MessageKind::Warning);
    EXPECT_TRUE(sentLike("insert into T_L_LOG"));
    EXPECT_EQ(sentMatching("T_L_LOG").first().count("用户进行了[会员退卡]操作，会员卡号为：[8001]"), 1);
    // With the button disabled after the save, a further click cannot return the same card twice.
    EXPECT_FALSE(form->btnOK->isEnabled());
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_TRUE(Params->GetString("BackClientID").isEmpty()) << "a later menu opening asks for a card";
}

TEST_F(T_L_BACKTest, RefusalsAndFailuresSaveNothing)
{
    struct Case
    {
        const char *why;
        QString cardMsg;
        MessageButton answer;
        bool execFails;
        QString last;
        MessageKind kind;
    };
    // The cases follow the order of the steps. A refusal by the card state ends before the
    // question, Cancel ends before the procedure, and just the third case reaches the procedure.
    // That case stands last because its scripted error stays in place.
    const QList<Case> cases {
        {"the card state refuses", "卡已挂失！", MessageButton::Ok, false, "卡已挂失！", MessageKind::Warning},
        {"the question is cancelled", "", MessageButton::Cancel, false, "确定执行退卡操作？", MessageKind::Warning},
        {"the procedure fails", "", MessageButton::Ok, true, "退卡失败，请联系管理员！", MessageKind::Error},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        cardStateAnswers("C1", "BACKCARD", c.cardMsg);
        if (c.execFails)
            session.sql.onPattern("^exec PRO_SAVERETURNCARD").error("余额表被锁定");
        open();
        boxes.clear();
        // The other cases script no answer, and the third one shows that the default lets the
        // return go on.
        if (c.answer != MessageButton::Ok)
            boxes.script({c.answer});
        form->btnOK->click();
        EXPECT_EQ(boxes.last().text, c.last);
        EXPECT_EQ(boxes.last().kind, c.kind);
        EXPECT_EQ(execs().size(), c.execFails ? 1 : 0);
        EXPECT_FALSE(sentLike("insert into T_L_LOG"));
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->btnOK->isEnabled());
        close();
    }
}

TEST_F(T_L_BACKTest, CancelledCardDialogLeavesAnEmptyFormAndReadCardFillsIt)
{
    // The dialog runs its own event loop inside open(), so its answer has to be arranged
    // beforehand; afterwards the call would already be blocked.
    RunOnNextModal([](QWidget *dialog) { static_cast<TfrmBaseFormStyle *>(dialog)->setModalResult(mrCancel); });
    open(false);
    EXPECT_TRUE(form->member.edtCODE->text().isEmpty());
    EXPECT_EQ(form->edtYAJIN->text(), "0");
    form->btnOK->click();
    EXPECT_EQ(boxes.last().text, "请先读卡！");
    EXPECT_TRUE(execs().isEmpty());

    FormRecorder forms({"TfrmF_CardInput"});
    // Plays the part of the card dialog: while it is open, the chosen client's id is put into the
    // parameter from which the form reads it afterwards.
    forms.whileOpen("TfrmF_CardInput", [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1")); });
    form->btnReadCard->click();
    EXPECT_EQ(form->member.edtCODE->text(), "8001");
    EXPECT_EQ(form->edtBACK->text(), "350.5");
}

// After the card dialog's OK the member's read may end without a member: the refund, the
// deposit and the balances of the member before leave the screen. A cancelled dialog keeps them.
TEST_F(T_L_BACKTest, CardReadWithoutAMemberEmptiesTheRefund)
{
    const struct
    {
        const char *why;
        bool fails;
    } cases[] = {{"the member's select fails", true}, {"the member's select finds no row", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        AccOpt->Insert(QStringLiteral("BACKYAJIN"), 1);
        // The two cases differ in kind: one select ends in an error, the other succeeds without a
        // row. Both have to leave the same empty screen.
        if (c.fails)
            session.sql.on(MemberRow::selectSql("C2")).error("连接中断");
        else
            session.sql.on(MemberRow::selectSql("C2")).rows({{"ID", platform::FieldType::String}});
        // Gives C1 one count balance, so that the grid going from 1 row to 0 proves it was
        // emptied.
        session.sql.on("select * from VIW_T_L_ALL_LAST_JC where T_L_CLIENT_ID='C1'")
            .rows({{"T_L_GOODS_JC_ID", platform::FieldType::String}, {"TIMES", platform::FieldType::Integer}},
                {{"G1", 3}});
        open();
        ASSERT_EQ(form->edtBACK->text(), "350.5");
        ASSERT_EQ(form->pDataJC->GetDS()->recordCount(), 1);
        readCardThroughDialog(form->btnReadCard, "8002", "C2");
        EXPECT_EQ(form->edtBACK->text(), "");
        // The deposit falls from 30 to 0 even though the option ticks the box.
        EXPECT_EQ(form->edtYAJIN->text(), "0");
        EXPECT_EQ(form->pDataJC->GetDS()->recordCount(), 0);
        boxes.clear();
        // OK must not act on C1, whose figures stood on the screen before.
        form->btnOK->click();
        EXPECT_EQ(boxes.last().text, "请先读卡！");
        EXPECT_TRUE(execs().isEmpty());
        close();
    }
    // The option is still 1 from the loop, so the form opens with the deposit of 30 that the
    // cancelled dialog has to leave alone.
    open();
    RunOnNextModal([](QWidget *dialog) { static_cast<TfrmBaseFormStyle *>(dialog)->setModalResult(mrCancel); });
    form->btnReadCard->click();
    EXPECT_EQ(form->edtBACK->text(), "350.5");
    EXPECT_EQ(form->edtYAJIN->text(), "30");
}

} // namespace
