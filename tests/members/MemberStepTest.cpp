/*
 * Puts a member step through its whole round: reading the member, choosing a salesman, asking the
 * card state, running the checkout and closing. The step and its dialogs talk through the global
 * Params: a preset under ChargeClientID replaces the card dialog, otherwise the dialog leaves
 * T_L_CLIENT_ID there, and the picker and checkout use the same map. SQL answers are scripted by
 * exact statement text before the call that sends them. Dialogs are either recorded forms, with a
 * script run while they are open, or real ones ended by RunOnNextModal. Results are read from the
 * step, the statements sent and the last message box.
 */
#include "controls/LineEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "members/MemberStep.h"
#include "platform/FormRegistry.h"
#include "tests/members/MemberRows.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ModalDriver.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using platform::MessageButton;

namespace {

// The double matches whole statement texts, so the scripted answer is found only when the step
// asks for member C1 under the operation CHARGE.
const QString kCardState = QStringLiteral("EXEC PRO_CHECKCARDID 'C1','CHARGE'");

// A form with the member step as the charge uses it: its own salesman label and button.
class MemberStepTest : public MembersTest
{
protected:
    // GoogleTest runs this before SetUp, which clears AccOpt. Account options therefore belong in
    // the test bodies; widgets and SQL answers can be set here.
    MemberStepTest()
    {
        host.setObjectName(QStringLiteral("frmF_Charge"));
        // The host is a member of the fixture and is destroyed with it, so closing must not
        // release it.
        host.setReleasedByCaller(true);
        lbl = new QLabel(QStringLiteral("业务员："), &host);
        btn = new QPushButton(QStringLiteral("选择业务员"), &host);
        step.lblYEWUYUAN = lbl;
        step.btnSelYeWuYuan = btn;
        // The member's select has to be answerable before a test calls Begin.
        member.script(session.sql);
        MemberRow::scriptLabels(session.sql);
    }

    // Declared before the step, which is given its address: members are destroyed in reverse
    // order, so the step goes first and the host, with the label and button it owns as children,
    // after it.
    TfrmBaseFormStyle host;
    // The first text becomes ModalType and the operation in the card state statement; the second
    // is the Params key a caller presets the member under.
    MemberStep step {&host, {QStringLiteral("CHARGE"), QStringLiteral("ChargeClientID")}};
    QLabel *lbl = nullptr;
    QPushButton *btn = nullptr;
    MemberRow member;
    FormRecorder forms;
};

TEST_F(MemberStepTest, PresetMemberIsReadWithoutCardAndFillsThePanel)
{
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    // Registered although it must not open: an opening would then be recorded, which gives the
    // empty list below its meaning.
    forms.add(QStringLiteral("TfrmF_CardInput"));
    EXPECT_TRUE(step.Begin());
    EXPECT_TRUE(forms.opened().isEmpty());
    // The operation code is set on the preset path too, where no card dialog needs it.
    EXPECT_EQ(Params->GetString("ModalType"), "CHARGE");
    EXPECT_TRUE(sent(MemberRow::selectSql("C1")));
    EXPECT_EQ(step.edtNAME->text(), "王小明");
    EXPECT_EQ(step.edtCODE->text(), "8001");
    EXPECT_EQ(step.print.PrintMod, "VIW_PRINT_CHARGE");
    // The dictionary's captions stand left of their boxes.
    auto *caption = step.pnlClient->findChild<QLabel *>(QStringLiteral("lblNAME"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "姓名：");
    // QRect::right() is left + width - 1: a caption at 0 with width 50 ends at 49 and passes
    // against a box that starts at 50.
    EXPECT_LE(caption->geometry().right(), step.edtNAME->geometry().left());
}

TEST_F(MemberStepTest, WithoutPresetTheCardDialogChoosesTheMember)
{
    forms.add(QStringLiteral("TfrmF_CardInput"));
    // The script runs inside Begin, while the dialog is open, so ModalType must be set before the
    // opening and T_L_CLIENT_ID read after it.
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"), [] {
        EXPECT_EQ(Params->GetString("ModalType"), "CHARGE");
        Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
    });
    EXPECT_TRUE(step.Begin());
    EXPECT_EQ(forms.opened(), QStringList {"TfrmF_CardInput"});
    EXPECT_TRUE(step.HasClient());
    EXPECT_EQ(step.ClientID(), "C1");
}

TEST_F(MemberStepTest, CancelledCardLeavesAnEmptyPanelThatConfirmRefuses)
{
    // Armed before Begin, because a modal dialog blocks the call until something ends it. The cast
    // relies on the dialog being a TfrmBaseFormStyle.
    RunOnNextModal([](QWidget *dialog) { static_cast<TfrmBaseFormStyle *>(dialog)->setModalResult(mrCancel); });
    EXPECT_FALSE(step.Begin());
    EXPECT_FALSE(step.HasClient());
    EXPECT_TRUE(step.edtNAME->text().isEmpty());
    EXPECT_FALSE(step.RequireClient());
    EXPECT_EQ(boxes.last().text, "请先读卡！");
    EXPECT_EQ(boxes.last().caption, "提示");
}

TEST_F(MemberStepTest, FailedMemberSelectLeavesNoMember)
{
    // Replaces the good answer the constructor scripted for the same text. No member was read
    // before, so this covers the failure from an empty start.
    session.sql.on(MemberRow::selectSql("C1")).error("timeout");
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    EXPECT_FALSE(step.Begin());
    EXPECT_FALSE(step.RequireClient());
}

// Signed in directly, a failed select keeps the data set's last rows: the member of the
// card before must not stay on the panel and take the next operation.
TEST_F(MemberStepTest, NewCardWhoseSelectFailsLeavesNoMemberOfTheCardBefore)
{
    ASSERT_TRUE(session.connected);
    // Rows left over from the read before are the point here, and they stay only on this back end;
    // on the other route the case would prove nothing.
    ASSERT_NE(SQLConn->tag(), 0) << "the direct back end";
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    ASSERT_TRUE(step.Begin());
    ASSERT_EQ(step.edtNAME->text(), "王小明");

    // Only the second member's select fails; the first one's answer still stands, so a step that
    // fell back to C1 would be caught.
    session.sql.on(MemberRow::selectSql("C2")).error("timeout");
    forms.add(QStringLiteral("TfrmF_CardInput"));
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
        [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C2")); });
    EXPECT_FALSE(step.ReadCard());
    // Shows that the id from the card reached the server, so the false above comes from the failed
    // select and not from a dialog that gave no member.
    EXPECT_TRUE(sent(MemberRow::selectSql("C2")));
    EXPECT_FALSE(step.HasClient());
    EXPECT_TRUE(step.ClientID().isEmpty());
    EXPECT_TRUE(step.edtNAME->text().isEmpty());
    EXPECT_TRUE(step.edtCODE->text().isEmpty());
    EXPECT_FALSE(step.RequireClient());
    EXPECT_EQ(boxes.last().text, "请先读卡！");
}

// The member on screen read again while the server cannot be reached stays on screen as last
// read, and a confirm says the link's failure; a new card read then still leaves no member.
TEST_F(MemberStepTest, ReadAgainThatCannotReachTheServerKeepsTheMember)
{
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    ASSERT_TRUE(step.Begin());
    SQLConn->markLost(QStringLiteral("Communication link failure"));
    EXPECT_EQ(step.ReadAgain(), MemberStep::ReadAgainResult::LinkDown);
    // The id and code answer from what the last good read gave, while HasClient further down asks
    // for a row to act on. The two part ways once the link is lost.
    EXPECT_EQ(step.ClientID(), "C1");
    EXPECT_EQ(step.ClientCode(), "8001");
    EXPECT_EQ(step.edtNAME->text(), "王小明");
    EXPECT_FALSE(step.HasClient()) << "his row is not there to act on";
    EXPECT_FALSE(step.RequireClient());
    EXPECT_EQ(boxes.last().text, "与数据库的连接已断开，请检查网络后重试！");

    forms.add(QStringLiteral("TfrmF_CardInput"));
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
        [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C2")); });
    // Unlike ReadAgain, this read is for another card. Keeping C1 would leave one member's name on
    // screen while the operator holds the card of another.
    EXPECT_FALSE(step.ReadCard());
    EXPECT_TRUE(step.ClientID().isEmpty());
    EXPECT_FALSE(step.RequireClient());
    EXPECT_EQ(boxes.last().text, "请先读卡！");
}

// How the read again of the member on screen failed decides whether he stays: a read that
// got no answer leaves him (its row not to act on), a server's own error leaves no member.
TEST_F(MemberStepTest, ReadAgainKeepsTheMemberOnlyWhenTheServerGaveNoAnswer)
{
    // Both cases fail with the same error text, so the differing results can come only from the
    // kind of failure.
    const struct
    {
        const char *why;
        platform::CallFailure failure;
        MemberStep::ReadAgainResult result;
        const char *clientId;
        const char *box;
    } cases[] = {
        {"the link broke during the read", platform::CallFailure::LinkBroken, MemberStep::ReadAgainResult::LinkDown,
            "C1", "与数据库的连接已断开，请检查网络后重试！"},
        {"the server refused the read", platform::CallFailure::ServerError, MemberStep::ReadAgainResult::Failed, "",
            "请先读卡！"},
    };
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    ASSERT_TRUE(step.Begin());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        member.script(session.sql);
        // Puts C1 back with a readable row, since the round before may have left no member or one
        // without a row.
        ASSERT_TRUE(step.SelectClient(QStringLiteral("C1")));
        // Limited to one call, the select that ReadAgain sends.
        session.sql.on(MemberRow::selectSql("C1")).error(QStringLiteral("failed")).failure(c.failure).times(1);
        EXPECT_EQ(step.ReadAgain(), c.result);
        EXPECT_EQ(step.ClientID(), QLatin1String(c.clientId));
        EXPECT_FALSE(step.RequireClient());
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.box));
        // The connection is shared by the rounds; the next one has to start on a sound link, or
        // its SelectClient would not get through.
        SQLConn->setLink(platform::SqlConnection::Link::Sound);
    }
}

// A connection closed after a failed reconnect reads no member: the member on screen stays
// with his figures, and a confirm says the link's failure, not "请先读卡！", until the
// reconnect is due; then the confirm opens the link again and goes on.
TEST_F(MemberStepTest, ClosedConnectionKeepsTheMemberAndSaysTheLinksFailure)
{
    // The clock reads this local, so the test alone decides when a reconnect is due.
    qint64 nowMs = 1000000;
    SQLConn->setMsClock([&nowMs] { return nowMs; });
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    ASSERT_TRUE(step.Begin());
    SQLConn->close();
    SQLConn->markLost(QStringLiteral("Communication link failure"));
    EXPECT_EQ(step.ClientID(), "C1");
    EXPECT_EQ(step.Face().cardNo, "8001") << "a kept bill's face reads the member kept apart";
    EXPECT_DOUBLE_EQ(step.RowFloat(QStringLiteral("AMT")), 350.5) << "his figures as his read gave them";
    EXPECT_EQ(step.RowStr(QStringLiteral("NAME")), "王小明");
    // The clock has not moved since the loss, so no reconnect is tried yet and the confirm can
    // only refuse.
    EXPECT_FALSE(step.RequireClient());
    EXPECT_EQ(boxes.last().text, "与数据库的连接已断开，请检查网络后重试！");

    // Exactly one spacing on, with nothing added: the reconnect already counts as due at the
    // boundary.
    nowMs += platform::SqlConnection::ReconnectSpacingMs;
    boxes.clear();
    EXPECT_TRUE(step.RequireClient());
    // One confirm reconnects and gets the member's row back without a message; the operator does
    // not have to read the card again.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(SQLConn->connected());
    // The clock holds a reference to nowMs, so it must be taken off before that local goes out of
    // scope.
    SQLConn->setMsClock({});
}

// TICHENG decides both whether the member's own salesman is taken and whether the
// salesman can be picked at all; the label keeps its caption either way.
TEST_F(MemberStepTest, TichengTakesTheMembersSalesmanAndShowsTheButton)
{
    // 0 comes first, so the empty salesman is a real result and not one left to be cleared after
    // the round with 1.
    for (const int ticheng : {0, 1}) {
        SCOPED_TRACE(ticheng);
        AccOpt->Insert(QStringLiteral("TICHENG"), ticheng);
        Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
        step.Begin();
        EXPECT_EQ(step.T_L_YEWUYUAN_ID, ticheng ? "Y9" : "");
        // The host is never shown, so isVisible() would be false in both rounds. isVisibleTo tells
        // whether the button would show if its host did.
        EXPECT_EQ(btn->isVisibleTo(&host), ticheng == 1);
        EXPECT_EQ(lbl->text(), "业务员：");
    }
}

TEST_F(MemberStepTest, StepWithoutSalesmanNeverTakesTheMembersOne)
{
    // The option is on, which leaves the false in the settings below as the only reason for the
    // salesman to stay empty.
    AccOpt->Insert(QStringLiteral("TICHENG"), 1);
    // The third setting turns the salesman off for this step. It shares the host but has its own
    // operation code and preset key.
    MemberStep points(&host, {QStringLiteral("JFDH"), QStringLiteral("JFDHClientID"), false});
    Params->Insert(QStringLiteral("JFDHClientID"), QStringLiteral("C1"));
    EXPECT_TRUE(points.Begin());
    EXPECT_TRUE(points.T_L_YEWUYUAN_ID.isEmpty());
}

TEST_F(MemberStepTest, SalesmanPickerTakesSeveralOrClears)
{
    forms.add(QStringLiteral("TfrmBEFindList_Muti"));
    forms.whileOpen(QStringLiteral("TfrmBEFindList_Muti"), [this] {
        EXPECT_EQ(Params->GetString("SelModName"), "T_L_YEWUYUAN");
        EXPECT_EQ(Params->GetString("SelID"), "Y9");
        // The picker opens at the button's lower left corner in screen coordinates: a button at
        // (100, 50) that is 25 high gives left 100 and top 75.
        EXPECT_EQ(Params->GetInteger("SelFormLeft"), btn->mapToGlobal(QPoint(0, 0)).x());
        EXPECT_EQ(Params->GetInteger("SelFormTop"), btn->mapToGlobal(QPoint(0, 0)).y() + btn->height());
        Params->Insert(QStringLiteral("bClear"), false);
        // Several choices come back as comma-joined lists, so T_L_YEWUYUAN_ID may hold more than
        // one id.
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("Y1,Y2"));
        Params->Insert(QStringLiteral("SelName"), QStringLiteral("张三,李四"));
    });
    step.PickSalesman(QStringLiteral("Y9"));
    EXPECT_EQ(step.T_L_YEWUYUAN_ID, "Y1,Y2");
    EXPECT_EQ(lbl->text(), "业务员：张三,李四");

    // Takes the place of the first script, whose check for Y9 would fail now. bClear alone has to
    // empty both the ids and the names in the label.
    forms.whileOpen(QStringLiteral("TfrmBEFindList_Muti"), [] { Params->Insert(QStringLiteral("bClear"), true); });
    step.PickSalesman(QString());
    EXPECT_TRUE(step.T_L_YEWUYUAN_ID.isEmpty());
    EXPECT_EQ(lbl->text(), "业务员：");
}

TEST_F(MemberStepTest, PickerNotConfirmedKeepsTheSalesman)
{
    // No lookup form is registered here (a case run before may have registered the program's
    // forms): the opening fails and ModalResult stays 2.
    platform::UnregisterFormClass(QStringLiteral("TfrmBEFindList_Muti"));
    // Id and label are filled by hand, so that taking over an empty choice or falling back to the
    // bare caption would show.
    step.T_L_YEWUYUAN_ID = QStringLiteral("Y9");
    lbl->setText(QStringLiteral("业务员：老王"));
    step.PickSalesman(QStringLiteral("Y9"));
    EXPECT_EQ(step.T_L_YEWUYUAN_ID, "Y9");
    EXPECT_EQ(lbl->text(), "业务员：老王");
}

// A dialog opened in between (the card dialog of another form) may have changed
// ModalType; the card state is asked under this form's own code.
TEST_F(MemberStepTest, CardStateUsesTheFormsOwnOperation)
{
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    step.Begin();
    session.sql.on(kCardState).rows({{"MSG", platform::FieldType::WideString}}, {{QStringLiteral("卡已挂失！")}});
    // Changed after Begin, which sets ModalType to CHARGE itself. If the step read Params here, it
    // would send another statement and miss the scripted answer.
    Params->Insert(QStringLiteral("ModalType"), QStringLiteral("FASTCOST"));
    EXPECT_FALSE(step.CheckState());
    EXPECT_TRUE(sent(kCardState));
    EXPECT_EQ(boxes.last().text, "卡已挂失！");

    // The same question now gets an empty MSG, which lets the member pass; a filled one is shown
    // and refuses him.
    session.sql.on(kCardState).rows({{"MSG", platform::FieldType::WideString}}, {{QString()}});
    EXPECT_TRUE(step.CheckState());
}

TEST_F(MemberStepTest, NoSalesmanQuestionOnlyWhenItsOptionIsOn)
{
    // SetUp cleared the options, so a missing option counts as off and the answer is yes without
    // asking.
    EXPECT_TRUE(step.AcceptNoSalesman(QStringLiteral("CZCZ_YWY_HINT")));
    EXPECT_EQ(boxes.count(), 0);
    AccOpt->Insert(QStringLiteral("CZCZ_YWY_HINT"), 1);
    // Used up in order: the first question is cancelled and refuses, the second is confirmed and
    // accepts.
    boxes.script({MessageButton::Cancel, MessageButton::Ok});
    EXPECT_FALSE(step.AcceptNoSalesman(QStringLiteral("CZCZ_YWY_HINT")));
    EXPECT_EQ(boxes.last().text, "当前未选择业务员，是否确定不选择业务员？");
    EXPECT_TRUE(step.AcceptNoSalesman(QStringLiteral("CZCZ_YWY_HINT")));
    // With a salesman chosen there is nothing to ask, even though the option is still on.
    step.T_L_YEWUYUAN_ID = QStringLiteral("Y1");
    boxes.clear();
    EXPECT_TRUE(step.AcceptNoSalesman(QStringLiteral("CZCZ_YWY_HINT")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MemberStepTest, CheckoutGetsTheMemberKeysAndThePasswordLeavesAfterwards)
{
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    step.Begin();
    forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
    // The keys are checked while the dialog is open, because the password is gone from Params once
    // RunCheckout returns.
    forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] {
        EXPECT_EQ(Params->GetString("ClientID"), "C1");
        EXPECT_EQ(Params->GetString("ClientCode"), "8001");
        EXPECT_EQ(Params->GetString("ClientName"), "王小明");
        EXPECT_EQ(Params->GetValue("JF").toInt(), 120);
        EXPECT_DOUBLE_EQ(Params->GetValue("AMT").toDouble(), 350.5);
        EXPECT_EQ(Params->GetString("ClientPassword"), "pw1");
        EXPECT_EQ(Params->GetString("CallType"), "CZCZ");
        EXPECT_DOUBLE_EQ(Params->GetValue("CostAmt").toDouble(), 100);
        EXPECT_EQ(Params->GetString("Title"), "【业务：会员储值充值 | 会员：王小明】");
        Params->Insert(QStringLiteral("ACTUALAMT"), 100.0);
        Params->Insert(QStringLiteral("CASHCOST"), 100.0);
    });
    CheckoutResult r;
    EXPECT_TRUE(step.RunCheckout(QStringLiteral("CZCZ"), 100, QStringLiteral("会员储值充值"), r));
    // The dialog answers in yuan and the result holds fen: 100.0 * 100 = 10000. The amount passed
    // in above is in yuan as well, as CostAmt shows.
    EXPECT_EQ(r.ACTUALAMT, 10000);
    EXPECT_EQ(r.CASHCOST, 10000);
    // An invalid value means the key itself is gone, not merely emptied.
    EXPECT_FALSE(Params->GetValue("ClientPassword").isValid());
}

TEST_F(MemberStepTest, CancelledCheckoutAnswersFalseAndDropsThePassword)
{
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    step.Begin();
    // The cancel path must drop the password too, since Params outlives the dialog and other forms
    // read it.
    RunOnNextModal([](QWidget *dialog) { static_cast<TfrmBaseFormStyle *>(dialog)->setModalResult(mrCancel); });
    CheckoutResult r;
    EXPECT_FALSE(step.RunCheckout(QStringLiteral("CZCZ"), 100, QStringLiteral("会员储值充值"), r));
    EXPECT_FALSE(Params->GetValue("ClientPassword").isValid());
}

TEST_F(MemberStepTest, ClosingForgetsThePresetMember)
{
    Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
    step.Begin();
    // A preset left behind would make the next opening take C1 without asking for a card.
    step.FormClose();
    EXPECT_TRUE(Params->GetString("ChargeClientID").isEmpty());
}

} // namespace
